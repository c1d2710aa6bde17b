/*
 * Reads, writes and deletes one password through QtKeychain jobs whose answers come back from the
 * event loop. The free functions pass each call to the backend in force, the keychain one unless a
 * replacement is set. Stores and erases are wrapped so that a shared count tells how many are
 * unanswered; the wait at exit watches that count, while loads are not counted.
 */
#include "SecretStore.h"

#include "PasswordText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>
#include <utility>

namespace {

bool HaveEventLoop() {
    return QCoreApplication::instance() != nullptr;
}

// Starts a configured job; done runs from the event loop when it finishes. The job
// deletes itself afterwards.
void RunJob(QKeychain::Job* job, std::function<void(QKeychain::Job*)> done) {
    // The job is sender and context alike, so the connection and the callback it holds go when the
    // job deletes itself. Connecting comes before start(), so that no finish is missed.
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [done = std::move(done)](QKeychain::Job* finished) { done(finished); });
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a clear-text copy
    job->start();
}

SecretBackend* g_backend = nullptr;
int g_pendingWrites = 0;

SecretBackend& Backend() {
    static KeychainSecretBackend keychain;
    return g_backend != nullptr ? *g_backend : keychain;
}

// Counts at wrapping, before the backend is called, so one that answers at once still finds the
// count raised. A backend must call the result exactly once, failures included: a store and an
// erase make 2, and if one is never answered the count stays at 1.
SecretBackend::Done CountedWrite(SecretBackend::Done done) {
    ++g_pendingWrites;
    return [done = std::move(done)](bool ok) {
        --g_pendingWrites;
        if (done) {
            done(ok);
        }
    };
}

} // namespace

KeychainSecretBackend::KeychainSecretBackend(QString service, QString key)
    : m_service(std::move(service)), m_key(std::move(key)) {}

void KeychainSecretBackend::Load(LoadDone done) {
    if (!HaveEventLoop()) {
        done(std::nullopt);
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_key);
    RunJob(job, [done = std::move(done)](QKeychain::Job* finished) {
        auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished);
        if (read == nullptr || finished->error() != QKeychain::NoError) {
            done(std::nullopt);
            return;
        }
        done(PasswordBytesFor(read->textData(), std::string::npos));
    });
}

void KeychainSecretBackend::Save(std::string_view password, Done done) {
    if (!HaveEventLoop()) {
        done(false);
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    job->setTextData(PasswordTextFor(password));
    RunJob(job, [done = std::move(done)](QKeychain::Job* finished) {
        done(finished->error() == QKeychain::NoError);
    });
}

void KeychainSecretBackend::Erase(Done done) {
    if (!HaveEventLoop()) {
        done(false);
        return;
    }
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_key);
    RunJob(job, [done = std::move(done)](QKeychain::Job* finished) {
        // Nothing to delete is a success too: what counts is that no password remains.
        done(finished->error() == QKeychain::NoError ||
             finished->error() == QKeychain::EntryNotFound);
    });
}

void LoadStoredPassword(SecretBackend::LoadDone done) {
    Backend().Load(std::move(done));
}

void StorePassword(std::string_view password, SecretBackend::Done done) {
    Backend().Save(password, CountedWrite(std::move(done)));
}

void EraseStoredPassword(SecretBackend::Done done) {
    Backend().Erase(CountedWrite(std::move(done)));
}

int PendingSecretWrites() {
    return g_pendingWrites;
}

void FinishSecretWrites(int timeoutMs) {
    if (g_pendingWrites == 0 || !HaveEventLoop()) {
        return;
    }
    // Only after the main window has gone: no clock, snipe or command waits behind this.
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer since;
    since.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (g_pendingWrites == 0 || since.elapsed() >= timeoutMs) {
            loop.quit();
        }
    });
    // Polled, as nothing signals the count: writes answered after 25 ms end the loop at about the
    // 30 ms tick. At the time limit it returns with writes still pending.
    poll.start(10);
    loop.exec();
}

void SetSecretBackend(SecretBackend* backend) {
    g_backend = backend;
}
