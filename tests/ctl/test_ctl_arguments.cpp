// lotsentryctl's command line: what each command takes, and what is refused (exit 2).
#include "CtlCommand.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using Kind = CtlCommand::Kind;

// The lambda keeps its own copy of the map, so it can outlive the argument. A name not in the map
// reads as an empty string, the same as one set to nothing.
Environment Env(std::map<std::string, std::string> values) {
    return [values](const std::string& name) {
        const auto found = values.find(name);
        return found != values.end() ? found->second : std::string();
    };
}

// The default for Parse: with one variable set, no result depends on the environment the tests run
// in, and no token comes from it.
const Environment Runtime = Env({{"XDG_RUNTIME_DIR", "/run/user/1000"}});

CtlArguments Parse(std::vector<std::string> arguments, const Environment& env = Runtime) {
    return ParseCtlArguments(arguments, env);
}

TEST(CtlArguments, EachCommandTakesItsOperandsAndOptions) {
    // Both ways of giving a value are mixed here: as the next argument and after an equals sign.
    // The first operand becomes the item, the second the amount.
    CtlArguments parsed =
        Parse({"snipe", "123456789", "12.50", "--quantity", "3", "--group=2/1", "--lead", "5"});
    // An assertion that ends the test, since the lines below dereference command. The parser's
    // reason is printed on failure.
    ASSERT_TRUE(parsed.command) << parsed.error;
    EXPECT_EQ(parsed.command->kind, Kind::Snipe);
    EXPECT_EQ(parsed.command->items, std::vector<std::string>{"123456789"});
    // The amount stays text as typed, with its trailing zero, while quantity and lead become
    // numbers.
    EXPECT_EQ(parsed.command->amount, "12.50");
    EXPECT_EQ(parsed.command->quantity, 3);
    EXPECT_EQ(parsed.command->group, "2/1");
    EXPECT_EQ(parsed.command->leadSeconds, 5);
    EXPECT_EQ(parsed.command->socketPath, "/run/user/1000/lotsentry/lotsentryd.sock");

    // An option may come before the command's name.
    parsed = Parse({"--json", "log", "ended", "--month", "2027-01"});
    ASSERT_TRUE(parsed.command) << parsed.error;
    EXPECT_EQ(parsed.command->kind, Kind::Log);
    EXPECT_EQ(parsed.command->logName, "ended");
    EXPECT_EQ(parsed.command->month, "2027-01");
    EXPECT_TRUE(parsed.command->json);

    // Without an operand the log is "snipe", and the month stays unset rather than being filled in
    // with a current one.
    parsed = Parse({"log"});
    ASSERT_TRUE(parsed.command);
    EXPECT_EQ(parsed.command->logName, "snipe");
    EXPECT_FALSE(parsed.command->month);

    parsed = Parse({"add", "123", "http://127.0.0.1:8080/aw-cgi/eBayISAPI.dll?ViewItem&item=456"});
    ASSERT_TRUE(parsed.command);
    // A number and a link may be mixed in one add; remove, in the refusals below, takes numbers
    // alone.
    EXPECT_EQ(parsed.command->items.size(), 2u) << "links go to the daemon as they are";

    // The "--" is dropped from the items, and what follows it is still an operand.
    parsed = Parse({"remove", "1", "2", "--", "3"});
    ASSERT_TRUE(parsed.command) << parsed.error;
    EXPECT_EQ(parsed.command->items, (std::vector<std::string>{"1", "2", "3"}));

    // --help after a command replaces that command, and --version needs none.
    EXPECT_EQ(Parse({"list", "--help"}).command->kind, Kind::Help);
    EXPECT_EQ(Parse({"--version"}).command->kind, Kind::Version);
}

TEST(CtlArguments, TheUrlTakesTheTokenFromTheOptionOrTheEnvironment) {
    const Environment withToken = Env({{"LOTSENTRY_TOKEN", "from-env"}});
    CtlArguments parsed = Parse({"status", "--url", "http://127.0.0.1:8787/"}, withToken);
    ASSERT_TRUE(parsed.command) << parsed.error;
    // The trailing slash is dropped from the URL.
    EXPECT_EQ(parsed.command->url, "http://127.0.0.1:8787");
    EXPECT_EQ(parsed.command->token, "from-env");
    // With a URL no default socket is filled in, so the two ways of reaching the daemon stay
    // exclusive.
    EXPECT_TRUE(parsed.command->socketPath.empty());

    parsed = Parse({"status", "--url=https://box:8787", "--token", "given"}, withToken);
    ASSERT_TRUE(parsed.command);
    // The option wins over LOTSENTRY_TOKEN, which is still set in this environment.
    EXPECT_EQ(parsed.command->token, "given");
}

TEST(CtlArguments, TheSocketFollowsTheDaemonsDefaults) {
    EXPECT_EQ(DefaultSocketPath(Runtime), "/run/user/1000/lotsentry/lotsentryd.sock");
    // Without XDG_RUNTIME_DIR, XDG_DATA_HOME goes before HOME, and HOME alone gives its
    // .local/share folder.
    EXPECT_EQ(DefaultSocketPath(Env({{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/b"}})),
              "/data/lotsentry/lotsentryd.sock");
    EXPECT_EQ(DefaultSocketPath(Env({{"HOME", "/home/b"}})),
              "/home/b/.local/share/lotsentry/lotsentryd.sock");
    EXPECT_EQ(Parse({"list", "--socket", "/tmp/x.sock"}).command->socketPath, "/tmp/x.sock");
}

TEST(CtlArguments, BadArgumentsAreRefusedWithTheReason) {
    // Messages are compared whole, so a change of wording has to be made here too. Numeric rows
    // sit at or just past a limit: quantity 0, lead 3601, month 13. An item such as
    // "12/../session" must not pass, because remove puts the item into the path of its call, where
    // the slashes would name another one.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{}, "no command given"},
        {{"bid", "1"}, "unknown command: bid"},
        {{"list", "--colour"}, "unknown option: --colour"},
        {{"list", "extra"}, "unexpected argument: extra"},
        {{"add"}, "add needs at least one item number or link"},
        {{"remove"}, "remove needs at least one item number"},
        {{"remove", "12/../session"}, "not an item number: 12/../session"},
        {{"remove", "12345678901234567890"}, "not an item number: 12345678901234567890"},
        {{"cancel", "1", "2"}, "cancel needs one item number"},
        {{"snipe", "123"}, "snipe needs an item number and an amount"},
        {{"snipe", "abc", "1.00"}, "not an item number: abc"},
        {{"snipe", "1", "9", "--quantity", "0"}, "--quantity is a whole number from 1 to 999"},
        {{"snipe", "1", "9", "--quantity", "2x"}, "--quantity is a whole number from 1 to 999"},
        {{"snipe", "1", "9", "--lead", "3601"}, "--lead is a number of seconds from 1 to 3600"},
        {{"snipe", "1", "9", "--group", "0/2"},
         "--group is written G/N: group 1 to 9, wanting 1 to 9 wins, as 1/2"},
        {{"snipe", "1", "9", "--group", "12/3"},
         "--group is written G/N: group 1 to 9, wanting 1 to 9 wins, as 1/2"},
        {{"snipe", "1", "9", "--lead"}, "--lead needs a value"},
        {{"list", "--quantity", "2"}, "--quantity does not go with this command"},
        {{"snipe", "1", "9", "--month", "2027-01"}, "--month does not go with this command"},
        {{"log", "bids"}, "log shows \"snipe\" or \"ended\", not bids"},
        {{"log", "--month", "2027-13"}, "--month is written YYYY-MM, as 2027-01"},
        {{"log", "--month", "27-01"}, "--month is written YYYY-MM, as 2027-01"},
        {{"list", "--json=yes"}, "--json takes no value"},
        {{"list", "--token", "t"}, "--token goes with --url; the socket needs none"},
        {{"list", "--url", "127.0.0.1:8787"}, "--url begins with http:// or https://"},
        {{"list", "--url", "http://a", "--socket", "/s"},
         "give either --url or --socket, not both"},
    };
    for (const auto& c : cases) {
        const CtlArguments parsed = Parse(c.arguments);
        // A refusal leaves command empty and fills error; the reason is printed to tell which row
        // failed.
        EXPECT_FALSE(parsed.command) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

} // namespace
