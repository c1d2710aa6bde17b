/*
 * Checks where the daemon's secrets come from and how they are guarded: the API token it makes for
 * itself, the comparison of secrets, and the password looked up in several places. The tests work
 * on real files in temporary folders, because permission bits decide whether a password file is
 * accepted. FindDaemonPassword reports through a callback and falls back from keyring to systemd
 * credential to file.
 */
#include "ApiToken.h"
#include "PasswordSources.h"
#include "ScopedEnvironment.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string WriteFile(const QTemporaryDir& folder, const char* name, const std::string& text,
                      mode_t mode) {
    const std::string path = folder.filePath(QString::fromLatin1(name)).toStdString();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    // The mode given to open applies just to a new file and is cut down by the umask, so chmod
    // sets the exact bits the test asks for.
    chmod(path.c_str(), mode);
    return path;
}

TEST(ApiToken, IsMadeOncePrivateAndReadAgainOnLaterStarts) {
    QTemporaryDir folder;
    std::string error;
    const auto first = LoadOrMakeApiToken(folder.path().toStdString(), error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->size(), 64U);
    struct stat status {};
    ASSERT_EQ(stat(folder.filePath(QStringLiteral("api-token")).toUtf8().constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    // A second start must read the stored token, or clients holding the first one would be locked
    // out.
    EXPECT_EQ(LoadOrMakeApiToken(folder.path().toStdString(), error), first);
    EXPECT_NE(RandomHex(32), RandomHex(32));
}

TEST(ApiToken, SameSecretNeedsEveryByteAndTheLength) {
    EXPECT_TRUE(SameSecret("abc", "abc"));
    EXPECT_FALSE(SameSecret("abd", "abc"));
    EXPECT_FALSE(SameSecret("ab", "abc"));
    EXPECT_FALSE(SameSecret("abcd", "abc"));
    // Two empty secrets do not match, so a secret that was left unset lets nobody in.
    EXPECT_FALSE(SameSecret("", ""));
    // The explicit length keeps the zero byte in the string. A comparison that stopped at the
    // first zero would take these two for equal.
    EXPECT_FALSE(SameSecret(std::string("ab\0", 3), "ab"));
}

TEST(PasswordFile, IsRefusedLikeAnSshKeyWhenOthersMayReadIt) {
    QTemporaryDir folder;
    // One read bit for the group or for others is enough to refuse the file: 0640 fails by the
    // group, 0604 by the others.
    for (const mode_t mode : {0644, 0640, 0604, 0660}) {
        const std::string path = WriteFile(folder, "pw", "secret\n", mode);
        std::string error;
        EXPECT_FALSE(ReadPasswordFile(path, error)) << std::oct << mode;
        EXPECT_NE(error.find("chmod 600 " + path), std::string::npos) << error;
        EXPECT_EQ(error.find("secret"), std::string::npos) << "the message never shows it";
    }
    std::string error;
    // One line ending is taken off, CRLF included. Further newlines count as part of the password,
    // so two at the end leave one.
    EXPECT_EQ(ReadPasswordFile(WriteFile(folder, "pw", "secret\r\n", 0600), error), "secret");
    EXPECT_EQ(ReadPasswordFile(WriteFile(folder, "pw", "two words\n\n", 0400), error),
              "two words\n");
    EXPECT_FALSE(ReadPasswordFile(WriteFile(folder, "pw", "", 0600), error));
    EXPECT_FALSE(ReadPasswordFile(folder.filePath(QStringLiteral("none")).toStdString(), error));
}

TEST(DaemonPassword, TakesTheKeyringThenSystemdsCredentialThenTheFile) {
    QTemporaryDir folder;
    const std::string file = WriteFile(folder, "pw", "from-file\n", 0600);
    WriteFile(folder, "lotsentry-password", "from-credential", 0400);
    const auto keyring = [](std::optional<std::string> answer) {
        return [answer](std::function<void(std::optional<std::string>)> done) { done(answer); };
    };
    // The fake keyring answers before FindDaemonPassword returns, so found is filled by the time
    // it is handed back. A lookup that answered later would write to a local that is gone.
    const auto find = [](KeyringLookup lookup, const std::string& path) {
        PasswordFound found;
        FindDaemonPassword(std::move(lookup), path,
                           [&found](PasswordFound given) { found = std::move(given); });
        return found;
    };

    ScopedEnvironment credentials("CREDENTIALS_DIRECTORY", folder.path().toUtf8().constData());
    EXPECT_EQ(find(keyring("from-keyring"), file).password, "from-keyring");
    const PasswordFound credential = find(keyring(std::nullopt), file);
    EXPECT_EQ(credential.password, "from-credential");
    EXPECT_EQ(credential.source, "the systemd credential");
    {
        // Hides the outer value for this block, which takes the credential out of the search and
        // leaves the file as the next source.
        ScopedEnvironment none("CREDENTIALS_DIRECTORY", "");
        EXPECT_EQ(find({}, file).password, "from-file");
        const std::string open = WriteFile(folder, "open", "x\n", 0644);
        // A refused file gives no password, and the reason from reading it is passed on in error.
        const PasswordFound refused = find({}, open);
        EXPECT_FALSE(refused.password);
        EXPECT_NE(refused.error.find("may be read by others"), std::string::npos);
        EXPECT_FALSE(find({}, "").password);
    }
}

} // namespace
