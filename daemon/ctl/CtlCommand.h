#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One run of lotsentryctl as its command line asks for it.
struct CtlCommand {
    enum class Kind { List, Add, Remove, Snipe, Cancel, Status, Log, Help, Version };
    Kind kind = Kind::Help;

    std::vector<std::string> items; // add: numbers or links; remove, snipe, cancel: numbers
    std::string amount;             // snipe
    std::optional<int> quantity;
    std::optional<std::string> group; // "G/N"
    std::optional<int> leadSeconds;
    std::string logName = "snipe";    // log: "snipe" or "ended"
    std::optional<std::string> month; // log: "YYYY-MM"

    bool json = false;
    // Where lotsentryd listens: a URL (with its token) or else the control socket.
    std::string url;
    std::string token;
    std::string socketPath;
};

// What the command line gave: a command, or the reason it is not one (exit code 2).
struct CtlArguments {
    std::optional<CtlCommand> command;
    std::string error;
};

// The environment, looked up by name; empty when unset.
using Environment = std::function<std::string(const std::string& name)>;

// Options may stand before or after the command, as "--name value" or "--name=value".
CtlArguments ParseCtlArguments(const std::vector<std::string>& arguments,
                               const Environment& environment);
// The control socket lotsentryd makes: $XDG_RUNTIME_DIR/lotsentry/lotsentryd.sock, else
// the data folder's ($XDG_DATA_HOME/lotsentry, else ~/.local/share/lotsentry).
std::string DefaultSocketPath(const Environment& environment);
std::string CtlUsage();
