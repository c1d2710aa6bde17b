/*
 * Carries out one parsed command: CallsFor turns it into API calls, which are sent one after
 * another, and each answer is printed before the next call goes out. A refused call is reported
 * and the rest still run, while an unreachable daemon or an unreadable answer ends the run at
 * once. The exit code starts as done and, once set to failed, is not set back by later successes.
 */
#include "CtlRun.h"

#include "ApiCalls.h"
#include "CtlOutput.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

using nlohmann::json;
using Kind = CtlCommand::Kind;

std::string Where(const CtlCommand& command) {
    return command.url.empty() ? "the socket " + command.socketPath : command.url;
}

// The daemon's own words for a refusal, else its status.
std::string RefusalText(const ApiAnswer& answer) {
    // With false as the last argument a bad body gives a discarded value instead of an exception.
    // A plain HTML page with status 502 therefore ends as "lotsentryd answered HTTP 502".
    const json body = json::parse(answer.body, nullptr, false);
    if (body.is_object()) {
        if (const auto error = body.find("error"); error != body.end() && error->is_string()) {
            return TerminalSafe(error->get<std::string>());
        }
    }
    return "lotsentryd answered HTTP " + std::to_string(answer.status);
}

// The text for one successful answer; false when the answer is not what the call gives.
bool Print(const CtlCommand& command, const std::string& item, const json& body, std::ostream& out,
           std::size_t width) {
    switch (command.kind) {
    case Kind::List:
        out << AuctionTable(body, width);
        return true;
    case Kind::Status:
        out << StatusText(body);
        return true;
    case Kind::Add:
        out << AddText(body);
        return true;
    case Kind::Remove:
        // The name comes from the command line, since RunCtl passes an empty body for a removal.
        out << "Stopped watching " << item << ".\n";
        return true;
    case Kind::Snipe:
        out << SnipeText(body);
        return true;
    case Kind::Cancel:
        out << "Snipe on " << item << " cancelled.\n";
        return true;
    case Kind::Log:
        out << LogText(body, command.logName);
        return true;
    case Kind::Help:
    case Kind::Version:
        break;
    }
    return false;
}

// An add that watched nothing of what it was given has failed.
bool AddedNothing(const json& body) {
    // Some success is enough: two added and one refused is not a failure, while none added and one
    // refused is. Missing or empty arrays on both sides do not count as failure either.
    const auto added = body.find("added");
    const auto refused = body.find("refused");
    return added != body.end() && added->is_array() && added->empty() && refused != body.end() &&
           refused->is_array() && !refused->empty();
}

} // namespace

int RunCtl(const CtlCommand& command, std::ostream& out, std::ostream& err, std::size_t width) {
    int exitCode = ExitDone;
    json removed = json::array();
    std::size_t index = 0;
    for (const ApiCall& call : CallsFor(command)) {
        // Calls and items are paired by position, so the index moves on before any continue below.
        // A command without items, such as status, gets an empty name.
        const std::string item =
            index < command.items.size() ? command.items[index] : std::string();
        ++index;
        const ApiAnswer answer = SendCall(command, call);
        if (!answer.reached) {
            err << "lotsentryctl: cannot reach lotsentryd at " << Where(command) << ": "
                << (command.url.empty() && access(command.socketPath.c_str(), F_OK) != 0
                        ? "it does not exist (is lotsentryd running?)"
                        : answer.failure)
                << '\n';
            return ExitFailed;
        }
        if (answer.status < 200 || answer.status >= 300) {
            err << "lotsentryctl: " << RefusalText(answer);
            // The hint is given only for a URL with no token; a token that was sent and refused
            // gets the daemon's words alone.
            if (answer.status == 401 && command.token.empty() && !command.url.empty()) {
                err << " (give the token with --token or LOTSENTRY_TOKEN)";
            }
            err << '\n';
            exitCode = ExitFailed;
            continue;
        }
        if (command.kind == Kind::Remove) {
            // Only accepted removals are collected, and the answer's body is not parsed. With
            // --json they come out after the loop as one object, such as
            // {"removed":["123","456"]}.
            removed.push_back(item);
            if (!command.json) {
                Print(command, item, json(), out, width);
            }
            continue;
        }
        const json body = json::parse(answer.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            err << "lotsentryctl: lotsentryd's answer is not the JSON expected\n";
            return ExitFailed;
        }
        if (command.json) {
            out << body.dump() << '\n';
        } else {
            Print(command, item, body, out, width);
        }
        if (command.kind == Kind::Add && AddedNothing(body)) {
            exitCode = ExitFailed;
        }
    }
    if (command.kind == Kind::Remove && command.json) {
        out << json{{"removed", removed}}.dump() << '\n';
    }
    return exitCode;
}
