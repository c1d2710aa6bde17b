/*
 * Parses the command line into a CtlCommand or one error text, and sends nothing itself.
 * ParseCtlArguments makes one pass that sorts the words into command, operands and options,
 * checking option values as it meets them. Once the kind is known, it tests whether the options
 * fit the command, has CheckOperands check and store the operands, and settles whether the socket
 * or the URL is used. The first problem found ends the parsing. Environment variables are read
 * through the function passed in.
 */
#include "CtlCommand.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace {

using Kind = CtlCommand::Kind;

// Version has no word here: only the option --version leads to it.
const std::map<std::string, Kind> Commands = {
    {"list", Kind::List},   {"add", Kind::Add},       {"remove", Kind::Remove},
    {"snipe", Kind::Snipe}, {"cancel", Kind::Cancel}, {"status", Kind::Status},
    {"log", Kind::Log},     {"help", Kind::Help},
};

// Item numbers go into the request's path: digits only, so that none can name another call.
constexpr std::size_t MaxItemDigits = 19;
// The daemon's own limits.
constexpr int MaxQuantity = 999;
// The error texts for --quantity and --lead spell out 999 and 3600, so they have to change along
// with these limits.
constexpr int MaxLeadSeconds = 3600;

// Empty text is refused explicitly, as all_of alone would accept it. The unsigned char matters
// because isdigit is undefined for most negative values.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The whole text must be the number: "5x" stops before the end, "+5" does not parse, and a number
// too big for int gives an error instead of wrapping. Both bounds are included.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Exactly one digit on each side: "1/2" passes, "10/2" fails on its length.
bool IsGroup(const std::string& text) {
    return text.size() == 3 && text[0] >= '1' && text[0] <= '9' && text[1] == '/' &&
           text[2] >= '1' && text[2] <= '9';
}

bool IsMonth(const std::string& text) {
    // The length test comes first so that text[4] and the substr calls stay in range, and the
    // digit tests keep stoi from throwing. "2027-01" gives month 1; "2027-13" has the right shape
    // but fails the range below.
    if (text.size() != 7 || text[4] != '-' || !AllDigits(text.substr(0, 4)) ||
        !AllDigits(text.substr(5, 2))) {
        return false;
    }
    const int month = std::stoi(text.substr(5, 2));
    return month >= 1 && month <= 12;
}

CtlArguments Bad(std::string error) {
    return CtlArguments{std::nullopt, std::move(error)};
}

// The operands of each command, checked; an empty text when they fit.
std::string CheckOperands(CtlCommand& command, const std::vector<std::string>& operands) {
    // The first count operands (all of them by default) must be item numbers.
    const auto itemNumbers = [&](std::size_t count = std::string::npos) -> std::string {
        for (std::size_t i = 0; i < operands.size() && i < count; ++i) {
            if (!AllDigits(operands[i]) || operands[i].size() > MaxItemDigits) {
                return "not an item number: " + operands[i];
            }
        }
        return {};
    };
    switch (command.kind) {
    case Kind::List:
    case Kind::Status:
    case Kind::Help:
    case Kind::Version:
        return operands.empty() ? std::string() : "unexpected argument: " + operands.front();
    case Kind::Add:
        if (operands.empty()) {
            return "add needs at least one item number or link";
        }
        // Not tested for digits, since links are allowed too; the items of add travel in a JSON
        // body, not in the path.
        command.items = operands;
        return {};
    case Kind::Remove:
        if (operands.empty()) {
            return "remove needs at least one item number";
        }
        command.items = operands;
        return itemNumbers();
    case Kind::Cancel:
        if (operands.size() != 1) {
            return "cancel needs one item number";
        }
        command.items = operands;
        return itemNumbers();
    case Kind::Snipe:
        if (operands.size() != 2) {
            return "snipe needs an item number and an amount";
        }
        command.items = {operands[0]};
        command.amount = operands[1];
        // Only the item number is tested here; the amount is passed on as typed.
        return itemNumbers(1);
    case Kind::Log:
        if (operands.size() > 1) {
            return "unexpected argument: " + operands[1];
        }
        if (!operands.empty()) {
            if (operands[0] != "snipe" && operands[0] != "ended") {
                return "log shows \"snipe\" or \"ended\", not " + operands[0];
            }
            command.logName = operands[0];
        }
        return {};
    }
    return {};
}

} // namespace

CtlArguments ParseCtlArguments(const std::vector<std::string>& arguments,
                               const Environment& environment) {
    CtlCommand command;
    std::optional<Kind> kind;
    std::vector<std::string> operands;
    bool optionsEnd = false;
    bool wantsHelp = false;
    bool wantsVersion = false;
    std::vector<std::string> given; // options that only some commands take

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A single dash does not make an option, so "-" and "-5" count as words. The first word
        // names the command, wherever it stands among the options, and later ones are operands.
        if (optionsEnd || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            if (!kind) {
                const auto found = Commands.find(argument);
                if (found == Commands.end()) {
                    return Bad("unknown command: " + argument);
                }
                kind = found->second;
            } else {
                operands.push_back(argument);
            }
            continue;
        }
        // After this, words that begin with -- are operands too, or the command if none has come
        // yet.
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        std::string name = argument.substr(2);
        std::optional<std::string> value;
        // "--lead=5" gives the name "lead" and the value "5". Only the first equals sign splits,
        // so a token may contain more of them. The value has to be copied before the name is cut
        // short.
        if (const std::size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "json" || name == "help" || name == "version") {
            if (value) {
                return Bad("--" + name + " takes no value");
            }
            (name == "json" ? command.json : name == "help" ? wantsHelp : wantsVersion) = true;
            continue;
        }
        static const char* const WithValue[] = {"url",   "token", "socket", "quantity",
                                                "group", "lead",  "month"};
        if (std::find(std::begin(WithValue), std::end(WithValue), name) == std::end(WithValue)) {
            return Bad("unknown option: --" + name);
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return Bad("--" + name + " needs a value");
            }
            // The next argument is the value even if it begins with --; advancing i keeps the loop
            // from reading it again as a word.
            value = arguments[++i];
        }
        if (name == "url") {
            command.url = *value;
        } else if (name == "token") {
            command.token = *value;
        } else if (name == "socket") {
            command.socketPath = *value;
        } else if (name == "quantity") {
            command.quantity = WholeNumber(*value, 1, MaxQuantity);
            if (!command.quantity) {
                return Bad("--quantity is a whole number from 1 to 999");
            }
            // Held back until after the loop, as an option may come before the command it belongs
            // to.
            given.push_back(name);
        } else if (name == "lead") {
            command.leadSeconds = WholeNumber(*value, 1, MaxLeadSeconds);
            if (!command.leadSeconds) {
                return Bad("--lead is a number of seconds from 1 to 3600");
            }
            given.push_back(name);
        } else if (name == "group") {
            if (!IsGroup(*value)) {
                return Bad("--group is written G/N: group 1 to 9, wanting 1 to 9 wins, as 1/2");
            }
            command.group = *value;
            given.push_back(name);
        } else if (name == "month") {
            if (!IsMonth(*value)) {
                return Bad("--month is written YYYY-MM, as 2027-01");
            }
            command.month = *value;
            given.push_back(name);
        }
    }
    // Comes before the tests for a command and its operands, so --help works alone or beside an
    // incomplete command. An unknown option or a bad value has already returned its error from the
    // loop. Help wins when both are asked for.
    if (wantsHelp || wantsVersion) {
        command.kind = wantsHelp ? Kind::Help : Kind::Version;
        return CtlArguments{std::move(command), {}};
    }
    if (!kind) {
        return Bad("no command given");
    }
    command.kind = *kind;
    for (const std::string& option : given) {
        // month goes with log alone; the other names in given, which are quantity, lead and group,
        // go with snipe alone.
        const bool fits =
            option == "month" ? command.kind == Kind::Log : command.kind == Kind::Snipe;
        if (!fits) {
            return Bad("--" + option + " does not go with this command");
        }
    }
    if (const std::string problem = CheckOperands(command, operands); !problem.empty()) {
        return Bad(problem);
    }
    if (command.url.empty()) {
        // A token here can only come from the option: LOTSENTRY_TOKEN is read in the other branch,
        // so having it set does not get in the way of using the socket.
        if (!command.token.empty()) {
            return Bad("--token goes with --url; the socket needs none");
        }
        if (command.socketPath.empty()) {
            command.socketPath = DefaultSocketPath(environment);
        }
    } else {
        if (!command.socketPath.empty()) {
            return Bad("give either --url or --socket, not both");
        }
        if (command.url.compare(0, 7, "http://") != 0 &&
            command.url.compare(0, 8, "https://") != 0) {
            return Bad("--url begins with http:// or https://");
        }
        // The request paths begin with a slash, so a URL left ending in one would give
        // "//api/status".
        while (!command.url.empty() && command.url.back() == '/') {
            command.url.pop_back();
        }
        if (command.token.empty()) {
            command.token = environment("LOTSENTRY_TOKEN");
        }
    }
    return CtlArguments{std::move(command), {}};
}

// With XDG_RUNTIME_DIR at /run/user/1000 this gives /run/user/1000/lotsentry/lotsentryd.sock.
// Otherwise the data folder serves: XDG_DATA_HOME, or .local/share under HOME. An empty variable
// counts as unset. The daemon has to listen on the same path for the default to reach it.
std::string DefaultSocketPath(const Environment& environment) {
    if (const std::string runtime = environment("XDG_RUNTIME_DIR"); !runtime.empty()) {
        return runtime + "/lotsentry/lotsentryd.sock";
    }
    std::string data = environment("XDG_DATA_HOME");
    if (data.empty()) {
        data = environment("HOME") + "/.local/share";
    }
    return data + "/lotsentry/lotsentryd.sock";
}

// Commands, options and the default path are written out by hand, so a change to the parser needs
// one here too.
std::string CtlUsage() {
    return "Usage: lotsentryctl [OPTION]... COMMAND [ARGUMENT]...\n"
           "Control lotsentryd, the lotsentry that runs without a window.\n"
           "\n"
           "Commands:\n"
           "  list                        the watched auctions, soonest end first\n"
           "  add ITEM...                 watch items, given by number or link\n"
           "  remove ITEM...              stop watching\n"
           "  snipe ITEM AMOUNT [--quantity N] [--group G/N] [--lead S]\n"
           "                              prepare a snipe (the site gives its key now)\n"
           "  cancel ITEM                 drop the snipe on an auction\n"
           "  status                      the daemon's state, clock and next snipe\n"
           "  log [snipe|ended] [--month YYYY-MM]\n"
           "                              a monthly log, newest entry first\n"
           "\n"
           "Options:\n"
           "  --json                      print the daemon's JSON answer, for scripts\n"
           "  --socket PATH               the control socket (default\n"
           "                              $XDG_RUNTIME_DIR/lotsentry/lotsentryd.sock)\n"
           "  --url URL                   a daemon listening on TCP, as http://127.0.0.1:8787\n"
           "  --token TOKEN               its API token (default $LOTSENTRY_TOKEN)\n"
           "  --help, --version\n"
           "\n"
           "Exit status: 0 done, 1 refused or failed (the reason on standard error),\n"
           "2 bad arguments.\n";
}
