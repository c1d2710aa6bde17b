// These tests talk to a real Secret Service: run them under scripts/test-session.sh, which
// gives them a private session bus with a throw-away keyring. Elsewhere they are skipped,
// so that a developer's own keyring is never touched.
#include "MemorySecrets.h"
#include "SecretStore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QUuid>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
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
    std::ifstream in(file, std::ios::binary);
    const std::string contents(std::istreambuf_iterator<char>(in), {});
    return contents.find(text) != std::string::npos;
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
    EXPECT_EQ(store.Load(), std::nullopt);

    const std::string password = NewSecret();
    ASSERT_TRUE(store.Save(password));
    EXPECT_EQ(store.Load(), password);
    EXPECT_EQ(LookUpElsewhere(QStringLiteral("lotsentry"), m_key), password);
    EXPECT_EQ(FilesHolding(password), std::vector<std::string>());

    const std::string changed = NewSecret();
    ASSERT_TRUE(store.Save(changed));
    EXPECT_EQ(KeychainSecretBackend(QStringLiteral("lotsentry"), m_key).Load(), changed);

    EXPECT_TRUE(store.Erase());
    EXPECT_EQ(store.Load(), std::nullopt);
    EXPECT_EQ(LookUpElsewhere(QStringLiteral("lotsentry"), m_key), "");
    EXPECT_TRUE(store.Erase()); // nothing left to erase is no failure
}

TEST_F(SecretStoreTest, HelpersUseTheFixedKey) {
    const std::string password = NewSecret();
    ASSERT_TRUE(StorePassword(password));
    EXPECT_EQ(LoadStoredPassword(), password);
    EXPECT_EQ(LookUpElsewhere(QStringLiteral("lotsentry"), QStringLiteral("password")), password);
    EXPECT_TRUE(EraseStoredPassword());
    EXPECT_EQ(LoadStoredPassword(), "");
}

TEST_F(SecretStoreTest, UnreachableKeyringKeepsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, no bus connection yet
    const std::string password = NewSecret();
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lotsentry-bus", 1);
            const bool saved = StorePassword(password);
            const std::string loaded = LoadStoredPassword();
            const bool written = !FilesHolding(password).empty();
            std::_Exit(!saved && loaded.empty() && !written ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SecretStoreSeam, FakeReplacesTheKeyring) {
    MemorySecrets fake;
    SetSecretBackend(&fake);
    EXPECT_EQ(LoadStoredPassword(), "");
    EXPECT_TRUE(StorePassword("hunter2"));
    EXPECT_EQ(fake.saves, 1);
    EXPECT_EQ(LoadStoredPassword(), "hunter2");
    EXPECT_TRUE(EraseStoredPassword());
    EXPECT_EQ(fake.stored, std::nullopt);
    SetSecretBackend(nullptr);
}

} // namespace
