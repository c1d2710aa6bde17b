#pragma once

#include <string>
#include <vector>

// How lotsentryd was asked to run: its command line, over the settings file
// "lotsentryd.cfg" of the data folder (one "key value" a line: listen, password-file,
// push-url, user-id; '#' starts a comment).
struct DaemonOptions {
    enum class Kind { Run, Help, Version, Bad };
    Kind kind = Kind::Run;
    std::string error;

    std::string folder;     // the data folder: ls.cfg, site.cfg, the logs, the token
    std::string socketPath; // the control socket
    bool listen = false;    // TCP as well
    std::string listenAddress = "127.0.0.1";
    int listenPort = 0;
    std::string passwordFile;
    std::string pushUrl;
    // The account for a folder whose ls.cfg names none yet (a fresh one).
    std::string userId;
};

// The folder and socket as the environment gives them: $XDG_DATA_HOME/lotsentry (else
// ~/.local/share/lotsentry) and $XDG_RUNTIME_DIR/lotsentry/lotsentryd.sock (else the
// data folder's lotsentryd.sock).
DaemonOptions ParseDaemonArguments(const std::vector<std::string>& arguments);
// The settings file's keys, for what the command line left unset; false (the reason in
// options.error) for a value that cannot be used.
bool ApplyDaemonSettingsFile(DaemonOptions& options, const std::string& text);
// "ADDR:PORT", "[ADDR]:PORT" or "PORT" (on 127.0.0.1): false when it is none of those.
bool ParseListenAddress(const std::string& text, std::string& address, int& port);

std::string DaemonUsage();
