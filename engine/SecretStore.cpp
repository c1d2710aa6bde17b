/*
 * Reads, writes and deletes one password in the desktop keyring, turning QtKeychain's asynchronous
 * jobs into blocking calls. Load, Save and Erase each build a job, give it the key and pass it to
 * RunJob, which spins a local event loop until the job or a timer ends it. The free functions at
 * the end go through Backend(), which picks the replacement set by SetSecretBackend or else the
 * keychain.
 */
#include "SecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>
#include <utility>

namespace {

struct JobResult {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Runs a configured job until it finishes or the time-out passes. A job that outlives
// the time-out deletes itself when it ends; its late result goes nowhere.
JobResult RunJob(QKeychain::Job* job, int timeoutMs) {
    JobResult result;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With the loop as context, the connection ends when this function returns, so a late job
    // cannot write into the local result.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        result.finished = true;
        result.error = done->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) {
            result.text = read->textData();
        }
        loop.quit();
    });
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a clear-text copy
    timer.start(timeoutMs);
    job->start();
    // If the job finished inside start(), its quit() came before the loop ran and had no effect;
    // exec() would then wait out the whole time-out.
    if (!result.finished) {
        // Timers and other events still run in here; only user input is held back until later.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return result;
}

bool HaveEventLoop() {
    return QCoreApplication::instance() != nullptr;
}

SecretBackend* g_backend = nullptr;

SecretBackend& Backend() {
    static KeychainSecretBackend keychain;
    return g_backend != nullptr ? *g_backend : keychain;
}

} // namespace

KeychainSecretBackend::KeychainSecretBackend(QString service, QString key, int timeoutMs)
    : m_service(std::move(service)), m_key(std::move(key)), m_timeoutMs(timeoutMs) {}

std::optional<std::string> KeychainSecretBackend::Load() {
    if (!HaveEventLoop()) {
        return std::nullopt;
    }
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_key);
    const JobResult result = RunJob(job, m_timeoutMs);
    // A missing entry is an error too, so it looks the same as an unreachable keyring.
    if (!result.finished || result.error != QKeychain::NoError) {
        return std::nullopt;
    }
    return result.text.toStdString();
}

bool KeychainSecretBackend::Save(std::string_view password) {
    if (!HaveEventLoop()) {
        return false;
    }
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    job->setTextData(QString::fromUtf8(password.data(), static_cast<qsizetype>(password.size())));
    const JobResult result = RunJob(job, m_timeoutMs);
    return result.finished && result.error == QKeychain::NoError;
}

bool KeychainSecretBackend::Erase() {
    if (!HaveEventLoop()) {
        return false;
    }
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_key);
    const JobResult result = RunJob(job, m_timeoutMs);
    // EntryNotFound counts as success: nothing was there to delete.
    return result.finished &&
           (result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound);
}

std::string LoadStoredPassword() {
    return Backend().Load().value_or(std::string());
}

bool StorePassword(std::string_view password) {
    return Backend().Save(password);
}

bool EraseStoredPassword() {
    return Backend().Erase();
}

void SetSecretBackend(SecretBackend* backend) {
    g_backend = backend;
}
