// lotsentryctl against a stand-in daemon on a temporary UNIX socket and on a loopback
// TCP port: the calls each command makes, what it prints, and the exit codes of a
// refusal, an unreachable daemon and a missing token.
#include "CtlRun.h"
#include "StandInDaemon.h"
#include "UnusedPort.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace {

using nlohmann::json;
using Reply = StandInDaemon::Reply;

// One auction with an armed snipe, used both in the list and as the reply to a snipe call. Its 90
// s are what the tests expect as "1m 30s".
const json CompassSnipe{
    {"item", "123456789"},
    {"title", "Brass compass"},
    {"time_left_s", 90},
    {"ended", false},
    {"snipe",
     {{"amount", "$12.50"}, {"quantity", 2}, {"lead_s", 5}, {"group", "1/2"}, {"state", "armed"}}}};

class CtlDaemonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern is a writable array, and
        // folder is set after the call.
        char pattern[] = "/tmp/lotsentryctl-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        socketPath = folder + "/lotsentryd.sock";
    }
    // Also removes the socket file, which stays on disk when a StandInDaemon is destroyed. The
    // daemons are locals of the test bodies, so they are gone by now.
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs one command line against the socket (or the given URL options).
    int Run(std::vector<std::string> arguments) {
        if (std::find(arguments.begin(), arguments.end(), "--url") == arguments.end()) {
            arguments.push_back("--socket=" + socketPath);
        }
        // Every variable reads as empty, so a token comes from the command line or not at all.
        const CtlArguments parsed =
            ParseCtlArguments(arguments, [](const std::string&) { return std::string(); });
        EXPECT_TRUE(parsed.command) << parsed.error;
        out.str({});
        err.str({});
        return parsed.command ? RunCtl(*parsed.command, out, err, 0) : ExitBadArguments;
    }

    std::string folder;
    std::string socketPath;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CtlDaemonTest, EachCommandMakesItsCallOverTheSocket) {
    StandInDaemon daemon(
        [](const StandInDaemon::Request& request) -> Reply {
            if (request.target == "/api/auctions" && request.method == "GET") {
                return {200, json{{"auctions", {CompassSnipe}}}.dump()};
            }
            // Tested before the DELETE branch and for whatever method, so cancel gets this auction
            // with 200 and not the empty 204 that remove gets.
            if (request.target == "/api/auctions/123456789/snipe") {
                return {200, CompassSnipe.dump()};
            }
            if (request.method == "DELETE") {
                return {204, ""};
            }
            // The remaining calls, the logs and the add, share this reply. The add then reads one
            // with neither "added" nor "refused", and is still expected to succeed.
            return {200, json{{"month", "2027-01"}, {"entries", {"one"}}}.dump()};
        },
        socketPath);

    EXPECT_EQ(Run({"list"}), ExitDone) << err.str();
    EXPECT_NE(out.str().find("123456789  1m 30s"), std::string::npos) << out.str();
    EXPECT_EQ(
        Run({"snipe", "123456789", "12.50", "--quantity", "2", "--group", "1/2", "--lead", "5"}),
        ExitDone);
    EXPECT_EQ(out.str(), "Snipe armed on 123456789: $12.50, quantity 2, group 1/2, 5 s before "
                         "the end; ends in 1m 30s.\n");
    // The amount alone; the body this sends is checked below.
    EXPECT_EQ(Run({"snipe", "123456789", "9"}), ExitDone);
    EXPECT_EQ(Run({"cancel", "123456789"}), ExitDone);
    EXPECT_EQ(out.str(), "Snipe on 123456789 cancelled.\n");
    EXPECT_EQ(Run({"remove", "1", "2"}), ExitDone);
    EXPECT_EQ(out.str(), "Stopped watching 1.\nStopped watching 2.\n");
    EXPECT_EQ(Run({"log", "ended", "--month", "2027-01"}), ExitDone);
    EXPECT_EQ(Run({"add", "5", "6"}), ExitDone);
    EXPECT_EQ(Run({"log", "--json"}), ExitDone);
    // Compared as parsed JSON, so spacing and the order of keys do not matter.
    EXPECT_EQ(json::parse(out.str()), (json{{"month", "2027-01"}, {"entries", {"one"}}}));

    const std::vector<StandInDaemon::Request> requests = daemon.Requests();
    std::vector<std::string> calls;
    // The list is a copy, taken after the last run has had its reply, so it holds all the calls.
    for (const auto& request : requests) {
        calls.push_back(request.method + " " + request.target);
        EXPECT_EQ(request.headers.count("authorization"), 0u) << "the socket needs no token";
    }
    // The order is part of the check. Remove makes one call per item, while add sends its items
    // together in one.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "GET /api/auctions", "PUT /api/auctions/123456789/snipe",
                         "PUT /api/auctions/123456789/snipe",
                         "DELETE /api/auctions/123456789/snipe", "DELETE /api/auctions/1",
                         "DELETE /api/auctions/2", "GET /api/logs/ended?month=2027-01",
                         "POST /api/auctions", "GET /api/logs/snipe"}));
    // The indexes here and below are places in the list above: 1 and 2 are the two snipes, 7 is
    // the add.
    EXPECT_EQ(json::parse(requests[1].body),
              (json{{"amount", "12.50"}, {"quantity", 2}, {"lead_s", 5}, {"group", "1/2"}}));
    // Quantity is sent as 1 when not given, whereas lead and group are left out of the body.
    EXPECT_EQ(json::parse(requests[2].body), (json{{"amount", "9"}, {"quantity", 1}}));
    EXPECT_EQ(requests[1].headers.at("content-type"), "application/json");
    EXPECT_EQ(json::parse(requests[7].body), (json{{"items", {"5", "6"}}}));
}

TEST_F(CtlDaemonTest, TheDaemonsRefusalExitsOneWithItsWords) {
    StandInDaemon daemon(
        [](const StandInDaemon::Request& request) -> Reply {
            // Has to come before the DELETE branch, which would otherwise accept the removal of
            // auction 2 as well.
            if (request.target == "/api/auctions/2") {
                return {404, json{{"error", "Auction 2 is not watched."}}.dump()};
            }
            if (request.method == "POST") {
                return {200, json{{"added", json::array()},
                                  {"refused", {{{"item", "7"}, {"why", "no such auction"}}}}}
                                 .dump()};
            }
            if (request.method == "DELETE") {
                return {204, ""};
            }
            if (request.target == "/api/status") {
                // The body is not JSON, so there are no words of the daemon's to show and the
                // message falls back on the status code.
                return {500, "<html>oops</html>"};
            }
            // What is left for this line is the snipe. Its error ends in an escape byte, which is
            // expected to be printed as "?".
            return {422, json{{"error", "Problem with bid amount: bid too low\x1b[0m"}}.dump()};
        },
        socketPath);

    EXPECT_EQ(Run({"snipe", "123456789", "1.00"}), ExitFailed);
    EXPECT_EQ(err.str(), "lotsentryctl: Problem with bid amount: bid too low?[0m\n");
    EXPECT_EQ(out.str(), "");

    // Every item is tried; one not watched fails the run.
    EXPECT_EQ(Run({"remove", "1", "2", "3"}), ExitFailed);
    EXPECT_EQ(out.str(), "Stopped watching 1.\nStopped watching 3.\n");
    EXPECT_EQ(err.str(), "lotsentryctl: Auction 2 is not watched.\n");

    // Here the single item is refused, and the run fails. The refusal is still listed on standard
    // output, as part of the result.
    EXPECT_EQ(Run({"add", "7"}), ExitFailed) << "nothing of it was added";
    EXPECT_EQ(out.str(), "refused  7: no such auction\n");

    EXPECT_EQ(Run({"status"}), ExitFailed);
    EXPECT_EQ(err.str(), "lotsentryctl: lotsentryd answered HTTP 500\n");
}

TEST_F(CtlDaemonTest, OverTcpTheTokenGoesAsBearer) {
    StandInDaemon daemon([](const StandInDaemon::Request& request) -> Reply {
        const auto auth = request.headers.find("authorization");
        // The header must match whole, scheme word included; its name is looked up in lower case,
        // as Answer stores it.
        if (auth == request.headers.end() || auth->second != "Bearer s3cr3t-token") {
            return {401, json{{"error", "A valid token is needed."}}.dump()};
        }
        // With no clock and no next snipe in the reply, the status is expected to be two lines
        // long.
        return {200, json{{"state", "running"}, {"version", "1.0.2"}, {"armed", 0}}.dump()};
    });
    EXPECT_EQ(Run({"status", "--url", daemon.Url(), "--token", "s3cr3t-token"}), ExitDone)
        << err.str();
    EXPECT_EQ(out.str(), "lotsentryd 1.0.2: running\narmed:       0 snipes\n");
    EXPECT_EQ(daemon.Requests().back().target, "/api/status");

    EXPECT_EQ(Run({"status", "--url", daemon.Url()}), ExitFailed);
    // The daemon's own words come first and the hint about the token is added behind them.
    EXPECT_EQ(err.str(), "lotsentryctl: A valid token is needed. (give the token with --token or "
                         "LOTSENTRY_TOKEN)\n");
}

TEST_F(CtlDaemonTest, ADaemonThatIsNotThereExitsOne) {
    // No daemon has been started yet, so the socket file is missing and the message says so.
    EXPECT_EQ(Run({"list"}), ExitFailed);
    EXPECT_EQ(err.str(), "lotsentryctl: cannot reach lotsentryd at the socket " + socketPath +
                             ": it does not exist (is lotsentryd running?)\n");
    {
        // A socket left behind by a daemon that has gone.
        const StandInDaemon gone([](const StandInDaemon::Request&) { return Reply{}; }, socketPath);
    }
    // The path now exists, because destroying the daemon closes its socket without removing the
    // file. With nobody listening there, the reason is the failed connection instead of a missing
    // file.
    EXPECT_EQ(Run({"list"}), ExitFailed);
    EXPECT_EQ(err.str(), "lotsentryctl: cannot reach lotsentryd at the socket " + socketPath +
                             ": Couldn't connect to server\n");

    // Named, so that it lives until the run below is over.
    const UnusedPort nobody;
    EXPECT_EQ(Run({"status", "--url", "http://127.0.0.1:" + std::to_string(nobody.Port())}),
              ExitFailed);
    // Only the beginning is compared, since the port differs from run to run.
    EXPECT_EQ(err.str().rfind("lotsentryctl: cannot reach lotsentryd at http://127.0.0.1:", 0), 0u)
        << err.str();
}

} // namespace
