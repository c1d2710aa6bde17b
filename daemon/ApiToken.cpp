/*
 * Provides the control interface's token and the means to check it. LoadOrMakeApiToken reads the
 * stored token, or draws a new one with RandomHex and puts it on disk. SameSecret compares a given
 * secret with the expected one. No state is held between calls; what lasts is the token file.
 */
#include "ApiToken.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char TokenFileName[] = "api-token";
constexpr int TokenBytes = 32;

std::optional<std::string> ReadToken(int fd) {
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0 && text.size() < 4096) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    // The stored line ends in a newline that is no part of the token; left on, it would make
    // SameSecret find the lengths unequal.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    if (got < 0 || text.empty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

std::string RandomHex(int bytes) {
    std::vector<unsigned char> random(static_cast<std::size_t>(bytes));
    std::size_t filled = 0;
    while (filled < random.size()) {
        const ssize_t got = getrandom(random.data() + filled, random.size() - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        }
    }
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(random.size() * 2);
    for (const unsigned char byte : random) {
        // High half first: 0xA7 becomes "a7", so 32 bytes make 64 digits.
        text += Digits[byte >> 4];
        text += Digits[byte & 0xF];
    }
    return text;
}

bool SameSecret(std::string_view given, std::string_view expected) {
    // Every byte of the expected secret is looked at, whatever was given.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= static_cast<unsigned char>(other ^ static_cast<unsigned char>(expected[i]));
    }
    // An empty expected secret matches nothing, not even an empty one given.
    return difference == 0 && !expected.empty();
}

std::optional<std::string> LoadOrMakeApiToken(const std::string& folder, std::string& error) {
    const std::string path = folder + "/" + TokenFileName;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        struct stat status {};
        // A token others may read is no guard: it is made private again.
        if (fstat(fd, &status) == 0 && (status.st_mode & 077) != 0) {
            fchmod(fd, 0600);
        }
        std::optional<std::string> token = ReadToken(fd);
        close(fd);
        if (!token) {
            error = path + " holds no token; remove it to have a new one made";
        }
        return token;
    }
    // Only a missing file leads to a new token. Any other failure, such as a symbolic link refused
    // by O_NOFOLLOW, is reported and the file left alone.
    if (errno != ENOENT) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::string token = RandomHex(TokenBytes);
    const std::string partial = path + ".new";
    // O_EXCL refuses an existing file, so a partial one left by a broken-off start has to go
    // first.
    unlink(partial.c_str());
    fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = partial + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::string line = token + "\n";
    bool written =
        write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    written = close(fd) == 0 && written;
    // The rename comes after the sync, so a token cut short never stands under the final name.
    if (!written || rename(partial.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        unlink(partial.c_str());
        return std::nullopt;
    }
    return token;
}
