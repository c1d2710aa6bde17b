/*
 * Finds the daemon's password by trying the keyring first and the files after it, and hands the
 * result to a callback. FindDaemonPassword falls back to FromFiles when there is no keyring or it
 * has nothing to give, and ReadPasswordFile does the reading and the permission checks for both
 * kinds of file. A result without a password may carry the reason why a file was turned down.
 */
#include "PasswordSources.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char CredentialName[] = "lotsentry-password";
constexpr std::size_t LongestPassword = 4096;

void Wipe(char* bytes, std::size_t size) {
    explicit_bzero(bytes, size);
}

PasswordFound FromFiles(const std::string& passwordFile) {
    PasswordFound found;
    if (const char* credentials = std::getenv("CREDENTIALS_DIRECTORY");
        credentials != nullptr && *credentials != '\0') {
        const std::string path = std::string(credentials) + "/" + CredentialName;
        struct stat status {};
        // A credential that is not there is passed over without an error. One that is there but is
        // refused leaves its reason in found.error, which stays unless the password file below
        // replaces or clears it.
        if (stat(path.c_str(), &status) == 0) {
            std::string error;
            found.password = ReadPasswordFile(path, error);
            if (found.password) {
                found.source = "the systemd credential";
                return found;
            }
            found.error = error;
        }
    }
    if (!passwordFile.empty()) {
        std::string error;
        found.password = ReadPasswordFile(passwordFile, error);
        if (found.password) {
            found.source = passwordFile;
            found.error.clear();
        } else {
            found.error = error;
        }
    }
    return found;
}

} // namespace

std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot read the password file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    // fstat asks about the open descriptor, so the checks hold for the same file that is read
    // below, even if the path is renamed in between.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        error = "The password file " + path + " is not a plain file.";
        return std::nullopt;
    }
    // Any bit for group or others is enough to refuse: 0640 & 077 is 040. A file owned by root
    // passes as well as one of the daemon's own user.
    if ((status.st_mode & 077) != 0 || (status.st_uid != geteuid() && status.st_uid != 0)) {
        close(fd);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        error = "The password file " + path + " may be read by others (mode " + mode +
                "): it is not used. Make it private with: chmod 600 " + path;
        return std::nullopt;
    }
    // The extra room shows when a file is too long: 4096 characters and a line feed make 4097
    // bytes and pass, while 4098 bytes read are refused below.
    char buffer[LongestPassword + 2];
    std::size_t size = 0;
    ssize_t got = 0;
    while (size < sizeof buffer && (got = read(fd, buffer + size, sizeof buffer - size)) > 0) {
        size += static_cast<std::size_t>(got);
    }
    close(fd);
    if (got < 0 || size > LongestPassword + 1) {
        Wipe(buffer, sizeof buffer);
        error = "The password file " + path + " cannot be read whole.";
        return std::nullopt;
    }
    std::size_t length = size;
    // Takes off one line end at most, so "secret\r\n" gives "secret"; further line breaks or
    // spaces count as part of the password.
    if (length > 0 && buffer[length - 1] == '\n') {
        --length;
        if (length > 0 && buffer[length - 1] == '\r') {
            --length;
        }
    }
    std::string password(buffer, length);
    Wipe(buffer, sizeof buffer);
    if (password.empty()) {
        error = "The password file " + path + " is empty.";
        return std::nullopt;
    }
    return password;
}

void FindDaemonPassword(KeyringLookup keyring, const std::string& passwordFile,
                        std::function<void(PasswordFound)> done) {
    if (!keyring) {
        done(FromFiles(passwordFile));
        return;
    }
    // passwordFile and done are captured by value, since the keyring may answer after this
    // function has returned.
    keyring([passwordFile, done = std::move(done)](std::optional<std::string> stored) {
        if (stored && !stored->empty()) {
            PasswordFound found;
            found.password = std::move(stored);
            found.source = "the Secret Service";
            done(std::move(found));
            return;
        }
        done(FromFiles(passwordFile));
    });
}
