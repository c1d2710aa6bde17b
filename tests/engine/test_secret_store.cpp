// These tests talk to a real Secret Service: run them under scripts/test-session.sh, which
// gives them a private session bus with a throw-away keyring. Elsewhere they are skipped,
// so that a developer's own keyring is never touched.
#include "FileText.h"
#include "MemorySecrets.h"
#include "PasswordText.h"
#include "SecretStore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QUuid>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace {

bool InTestSession() {
    return qEnvironmentVariableIsSet("LOTSENTRY_TEST_SESSION");
}

std::string NewSecret() {
    return "pw-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

bool FileHolds(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) > 64u * 1024 * 1024) {
        return false;
    }
    return FileText(file.string()).find(text) != std::string::npos;
}

// Every file under HOME, and the files of the working directory (where ls.cfg lives).
std::vector<std::string> FilesHolding(const std::string& text) {
    std::vector<std::string> found;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    std::error_code error;
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        for (auto it = std::filesystem::recursive_directory_iterator(home, options, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (FileHolds(it->path(), text)) {
                found.push_back(it->path().string());
            }
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(".", options, error)) {
        if (FileHolds(entry.path(), text)) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// What a separate process reads from the Secret Service, by QtKeychain's attributes.
std::string LookUpElsewhere(const QString& service, const QString& key) {
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                                 service, QStringLiteral("user"), key});
    if (!lookup.waitForFinished(30000)) {
        return "<secret-tool did not finish>";
    }
    return lookup.readAllStandardOutput().toStdString();
}

// The calls answer from the event loop; a test waits for the answer (at most 30 s).
template <typename Result, typename Call> Result Await(Call call) {
    std::optional<Result> result;
    call([&](Result answer) { result = std::move(answer); });
    QElapsedTimer since;
    since.start();
    while (!result && since.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_TRUE(result.has_value()) << "no answer from the keyring";
    return result.value_or(Result{});
}

std::optional<std::string> LoadFrom(SecretBackend& store) {
    return Await<std::optional<std::string>>([&](auto done) { store.Load(done); });
}
bool SaveTo(SecretBackend& store, const std::string& password) {
    return Await<bool>([&](auto done) { store.Save(password, done); });
}
bool EraseFrom(SecretBackend& store) {
    return Await<bool>([&](auto done) { store.Erase(done); });
}

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!InTestSession()) {
            GTEST_SKIP() << "needs the private keyring of scripts/test-session.sh";
        }
    }
    // A key of its own, so that tests running side by side do not meet.
    const QString m_key = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_F(SecretStoreTest, PasswordIsKeptInTheSecretServiceOnly) {
    KeychainSecretBackend store(QStringLiteral("lotsentry"), m_key);
    EXPECT_EQ(LoadFrom(store), std::nullopt);

    const std::string password = NewSecret();
    ASSERT_TRUE(SaveTo(store, password));
    EXPECT_EQ(LoadFrom(store), password);
    EXPECT_EQ(LookUpElsewhere(QStringLiteral("lotsentry"), m_key), password);
    EXPECT_EQ(FilesHolding(password), std::vector<std::string>());

    const std::string changed = NewSecret();
    ASSERT_TRUE(SaveTo(store, changed));
    KeychainSecretBackend again(QStringLiteral("lotsentry"), m_key);
    EXPECT_EQ(LoadFrom(again), changed);

    EXPECT_TRUE(EraseFrom(store));
    EXPECT_EQ(LoadFrom(store), std::nullopt);
    EXPECT_EQ(LookUpElsewhere(QStringLiteral("lotsentry"), m_key), "");
    EXPECT_TRUE(EraseFrom(store)); // nothing left to erase is no failure
}

TEST_F(SecretStoreTest, PasswordBytesComeBackAsTheyWentAndTheKeyringHoldsUtf8) {
    const struct {
        std::string bytes;       // what the site sees
        std::string keyringText; // UTF-8, as another program reads it
    } cases[] = {
        {"p\xe4&1", "p\xc3\xa4&1"},                         // Latin-1 text: the single-byte form
        {"\xd0\xbf\xe2\x82\xac!", "\xd0\xbf\xe2\x82\xac!"}, // beyond Latin-1: UTF-8 itself
    };
    KeychainSecretBackend store(QStringLiteral("lotsentry"), m_key);
    for (const auto& c : cases) {
        ASSERT_TRUE(SaveTo(store, c.bytes));
        EXPECT_EQ(LookUpElsewhere(QStringLiteral("lotsentry"), m_key), c.keyringText);
        KeychainSecretBackend restarted(QStringLiteral("lotsentry"), m_key);
        EXPECT_EQ(LoadFrom(restarted), c.bytes);
    }
    EraseFrom(store);
}

TEST_F(SecretStoreTest, HelpersUseTheFixedKey) {
    const std::string password = NewSecret();
    ASSERT_TRUE(Await<bool>([&](auto done) { StorePassword(password, done); }));
    EXPECT_EQ(Await<std::optional<std::string>>([](auto done) { LoadStoredPassword(done); }),
              password);
    EXPECT_EQ(LookUpElsewhere(QStringLiteral("lotsentry"), QStringLiteral("password")), password);
    EXPECT_TRUE(Await<bool>([](auto done) { EraseStoredPassword(done); }));
    EXPECT_EQ(PendingSecretWrites(), 0);
}

TEST_F(SecretStoreTest, UnreachableKeyringKeepsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, no bus connection yet
    const std::string password = NewSecret();
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lotsentry-bus", 1);
            const bool saved = Await<bool>([&](auto done) { StorePassword(password, done); });
            const auto loaded =
                Await<std::optional<std::string>>([](auto done) { LoadStoredPassword(done); });
            const bool written = !FilesHolding(password).empty();
            std::_Exit(!saved && !loaded && !written ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SecretStoreSeam, FakeReplacesTheKeyring) {
    MemorySecrets fake;
    SetSecretBackend(&fake);
    std::optional<std::string> loaded = "unset";
    LoadStoredPassword([&](std::optional<std::string> p) { loaded = p; });
    EXPECT_EQ(loaded, std::nullopt);
    StorePassword("hunter2");
    EXPECT_EQ(fake.saves, 1);
    LoadStoredPassword([&](std::optional<std::string> p) { loaded = p; });
    EXPECT_EQ(loaded, "hunter2");
    EraseStoredPassword();
    EXPECT_EQ(fake.stored, std::nullopt);
    SetSecretBackend(nullptr);
}

// At exit the event loop runs on until the keyring has answered the writes, but not
// longer than it is given.
TEST(SecretStoreSeam, TheExitWaitsForWritesWithinItsTime) {
    MemorySecrets slow;
    SetSecretBackend(&slow);
    slow.writeDelayMs = 200;
    StorePassword("hunter2");
    EXPECT_EQ(PendingSecretWrites(), 1);
    EXPECT_EQ(slow.stored, std::nullopt);
    FinishSecretWrites(30000);
    EXPECT_EQ(PendingSecretWrites(), 0);
    EXPECT_EQ(slow.stored, "hunter2");

    // A keyring slower than the time given: the exit goes on without it.
    slow.writeDelayMs = 3000;
    EraseStoredPassword();
    QElapsedTimer since;
    since.start();
    FinishSecretWrites(300);
    EXPECT_GE(since.elapsed(), 300);
    EXPECT_EQ(PendingSecretWrites(), 1);
    EXPECT_EQ(slow.stored, "hunter2");
    FinishSecretWrites(30000); // its answer, so that no later test sees it
    EXPECT_EQ(PendingSecretWrites(), 0);
    EXPECT_EQ(slow.stored, std::nullopt);

    // A write the keyring refuses is answered all the same and changes nothing.
    slow.writeDelayMs = 0;
    slow.failWrites = true;
    std::optional<bool> saved;
    StorePassword("other", [&](bool ok) { saved = ok; });
    EXPECT_EQ(saved, false);
    EXPECT_EQ(PendingSecretWrites(), 0);
    EXPECT_EQ(slow.stored, std::nullopt);
    SetSecretBackend(nullptr);
}

TEST(PasswordText, AnyBytesSurviveTheTripThroughText) {
    const std::string cases[] = {
        "plain-ascii",
        "p\xe4&1",                  // Latin-1
        "\xc4\xac",                 // Latin-1 "A-umlaut, not sign", also UTF-8 for U+012C
        "\xd0\xbf\xd0\xb0\xd1\x80", // Cyrillic in UTF-8
        "\xef\xbb\xbf\xe2\x82\xac", // a byte-order mark and a euro sign
        "\xff\xfe\x80",             // no UTF-8 at all
        "\xf0\x9f\x94\x91key",      // outside the basic plane
    };
    for (const std::string& bytes : cases) {
        EXPECT_EQ(PasswordBytesFor(PasswordTextFor(bytes), 29), bytes) << bytes;
    }
}

TEST(PasswordText, TheSiteSeesLatin1WhereItFitsAndWholeCharactersOnly) {
    EXPECT_EQ(PasswordBytesFor(QStringLiteral("p\u00e4&1"), 29), "p\xe4&1");
    EXPECT_EQ(PasswordBytesFor(QStringLiteral("\u20ac\u20ac"), 29), "\xe2\x82\xac\xe2\x82\xac");
    // 29 bytes hold nine three-byte characters and not half of the tenth.
    EXPECT_EQ(PasswordBytesFor(QString(10, QChar(0x20ac)), 29).size(), 27u);
    EXPECT_EQ(PasswordBytesFor(QString(40, QLatin1Char('x')), 29), std::string(29, 'x'));
    EXPECT_EQ(PasswordTextFor("p\xe4&1"), QStringLiteral("p\u00e4&1"));
}

} // namespace
