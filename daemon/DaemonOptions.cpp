/*
 * Turns the command line, the environment and the settings text into one DaemonOptions.
 * ParseDaemonArguments has to run first: it fills the folder and socket defaults, and
 * ApplyDaemonSettingsFile then sets only what is still unset, so the command line wins. Both read
 * listen addresses through the same parser, which takes numeric addresses only.
 */
#include "DaemonOptions.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdlib>
#include <sstream>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string DefaultFolder() {
    std::string data = Environment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask; otherwise the folder would depend
    // on the working directory.
    if (data.empty() || data.front() != '/') {
        data = Environment("HOME") + "/.local/share";
    }
    return data + "/lotsentry";
}

// The whole text must be a number from 0 to 65535: "80x" stops before the end, "70000" is out of
// range, and a number too long for an int sets ec. port is written only on success.
bool ParsePort(const std::string& text, int& port) {
    int value = -1;
    const char* const end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, value);
    if (text.empty() || read.ec != std::errc() || read.ptr != end || value < 0 || value > 65535) {
        return false;
    }
    port = value;
    return true;
}

// The fetcher and the server never resolve a name.
bool IsNumeric(int family, const std::string& address) {
    // Sized for the IPv6 address, which is the larger, so it holds either family's result.
    unsigned char bytes[sizeof(in6_addr)];
    return inet_pton(family, address.c_str(), bytes) == 1;
}

} // namespace

// address may already be changed when this returns false, so callers must go by the result and not
// use it then.
bool ParseListenAddress(const std::string& text, std::string& address, int& port) {
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find("]:");
        if (close == std::string::npos) {
            return false;
        }
        // For "[::1]:8080" close is 4, so the address is the 3 characters "::1" and the port text
        // starts at 6.
        address = text.substr(1, close - 1);
        return IsNumeric(AF_INET6, address) && ParsePort(text.substr(close + 2), port);
    }
    // The last colon splits the text. "::1:8080" without brackets gives the address "::1", which
    // fails the IPv4 test below, so IPv6 needs its brackets. ":8080" falls back to 127.0.0.1.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        address = "127.0.0.1";
        return ParsePort(text, port);
    }
    address = text.substr(0, colon);
    if (address.empty()) {
        address = "127.0.0.1";
    }
    return IsNumeric(AF_INET, address) && ParsePort(text.substr(colon + 1), port);
}

DaemonOptions ParseDaemonArguments(const std::vector<std::string>& arguments) {
    DaemonOptions options;
    bool socketGiven = false;
    // Returns a copy of the options with Bad and the reason set, so each error can leave the
    // parser in one statement.
    const auto bad = [&options](std::string error) {
        options.kind = DaemonOptions::Kind::Bad;
        options.error = std::move(error);
        return options;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Help and version end the parsing at once: later arguments are not looked at, and the
        // default folder and socket are not filled in.
        if (argument == "--help" || argument == "-h") {
            options.kind = DaemonOptions::Kind::Help;
            return options;
        }
        if (argument == "--version") {
            options.kind = DaemonOptions::Kind::Version;
            return options;
        }
        // Tested before the missing value, so an unknown last argument is reported as unknown and
        // not as lacking a value.
        if (argument != "--dir" && argument != "--listen" && argument != "--socket" &&
            argument != "--password-file" && argument != "--push-url" && argument != "--user-id") {
            return bad("unknown argument: " + argument);
        }
        if (!hasValue) {
            return bad(argument + " needs a value");
        }
        // The step of i consumes the value, whatever it looks like: "--dir --help" makes "--help"
        // the folder. When an option is repeated, the last one wins.
        const std::string& value = arguments[++i];
        if (argument == "--dir") {
            options.folder = value;
        } else if (argument == "--socket") {
            options.socketPath = value;
            socketGiven = true;
        } else if (argument == "--listen") {
            if (!ParseListenAddress(value, options.listenAddress, options.listenPort)) {
                return bad("--listen takes ADDR:PORT with a numeric address, not " + value);
            }
            options.listen = true;
        } else if (argument == "--password-file") {
            options.passwordFile = value;
        } else if (argument == "--user-id") {
            options.userId = value;
        } else {
            options.pushUrl = value;
        }
    }
    // The folder must be settled before the socket path, which falls back to a file inside it.
    if (options.folder.empty()) {
        options.folder = DefaultFolder();
    }
    if (!socketGiven) {
        const std::string runtime = Environment("XDG_RUNTIME_DIR");
        options.socketPath = runtime.empty() ? options.folder + "/lotsentryd.sock"
                                             : runtime + "/lotsentry/lotsentryd.sock";
    }
    return options;
}

// Unknown keys are skipped without an error. A false return leaves kind as it was and keeps the
// values of earlier lines, so the caller has to check the result.
bool ApplyDaemonSettingsFile(DaemonOptions& options, const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline removes only the newline; this lets files with CRLF line ends work.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        const std::size_t space = line.find_first_of(" \t", start);
        // Without a blank after the key, space is npos and the length is huge; substr then stops
        // at the end of the line.
        const std::string key = line.substr(start, space - start);
        std::string value;
        if (space != std::string::npos) {
            const std::size_t valueStart = line.find_first_not_of(" \t", space);
            if (valueStart != std::string::npos) {
                value = line.substr(valueStart);
                // The value has at least one character that is not blank here, so the search
                // cannot fail. "user-id   bob smith  " gives the key "user-id" and the value "bob
                // smith".
                value.erase(value.find_last_not_of(" \t") + 1);
            }
        }
        // Set by the command line or by an earlier listen line, options.listen makes this one pass
        // unread, even if its value is malformed. For the other keys too, the first value that is
        // not empty stays.
        if (key == "listen" && !options.listen) {
            if (!ParseListenAddress(value, options.listenAddress, options.listenPort)) {
                options.error = "lotsentryd.cfg: listen takes ADDR:PORT, not " + value;
                return false;
            }
            options.listen = true;
        } else if (key == "password-file" && options.passwordFile.empty()) {
            options.passwordFile = value;
        } else if (key == "user-id" && options.userId.empty()) {
            options.userId = value;
        } else if (key == "push-url" && options.pushUrl.empty()) {
            options.pushUrl = value;
        }
    }
    return true;
}

std::string DaemonUsage() {
    return "Usage: lotsentryd [--dir DIR] [--listen ADDR:PORT] [--socket PATH]\n"
           "                  [--password-file FILE] [--push-url URL] [--user-id ID]\n"
           "Runs the lotsentry watch list and its snipes without a window.\n"
           "  --dir DIR             the data folder (default $XDG_DATA_HOME/lotsentry)\n"
           "  --listen ADDR:PORT    also serve the API and the web page on TCP\n"
           "  --socket PATH         the control socket\n"
           "                        (default $XDG_RUNTIME_DIR/lotsentry/lotsentryd.sock)\n"
           "  --password-file FILE  the site password, in a file only you may read\n"
           "  --push-url URL        where to post notifications (ntfy style)\n"
           "  --user-id ID          the site account, for a folder whose ls.cfg has none\n"
           "See lotsentryd(1).\n";
}
