// lotsentryctl against lotsentryd's own control interface (its HTTP server and router,
// with a stand-in of the watch session behind them), on a temporary UNIX socket and a
// loopback port: the two sides read the same calls and fields.
#include "AccessGuard.h"
#include "ControlRouter.h"
#include "CtlRun.h"
#include "FakeControlBackend.h"
#include "HttpServer.h"
#include "WaitUntil.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

// The token the guard is built with; the TCP test passes the same one to --token.
constexpr char Token[] = "0123456789abcdef0123456789abcdef";

// The members are declared in the order they depend on each other: the router is built from
// backend and guard, and the server's handler calls the router. Destruction runs backwards, so the
// server goes before the router it calls and before the folder that holds its socket.
class CtlContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        socketPath = folder.filePath(QStringLiteral("lotsentryd.sock")).toStdString();
        std::string error;
        ASSERT_TRUE(server.ListenUnix(socketPath, error)) << error;
        // Port 0 lets the system choose a free one; Url() asks the server which it got.
        ASSERT_TRUE(server.ListenTcp("127.0.0.1", 0, error)) << error;
        ControlAuction auction;
        auction.item = "100";
        auction.title = "Brass lamp";
        auction.price = "$11.00";
        auction.bids = 2;
        // 8040 s is 2 x 3600 + 14 x 60, which the tests expect as "2h 14m".
        auction.timeLeftS = 8040;
        auction.userPart = "outbid";
        auction.snipe = ControlSnipe{"$12.50", 1, 5, std::string("1/2"), "armed"};
        backend.auctions.push_back(auction);
    }

    // Runs lotsentryctl on a thread of its own, while this thread's event loop serves it;
    // answer, when given, runs on this thread once the daemon holds a snipe's reply.
    int Run(std::vector<std::string> arguments, const std::function<void()>& answer = {}) {
        // Looks for "--url" as an argument of its own. A test that wrote "--url=..." would get a
        // socket as well, and the parser refuses the two together.
        if (std::find(arguments.begin(), arguments.end(), "--url") == arguments.end()) {
            arguments.push_back("--socket=" + socketPath);
        }
        // Every variable reads as empty, so a token set in the real environment cannot reach a
        // test that leaves it out.
        const CtlArguments parsed =
            ParseCtlArguments(arguments, [](const std::string&) { return std::string(); });
        EXPECT_TRUE(parsed.command) << parsed.error;
        // EXPECT_TRUE does not stop the function, so the empty command is caught here before the
        // thread dereferences it.
        if (!parsed.command) {
            return ExitBadArguments;
        }
        // out and err hold the text of the latest run alone.
        out.str({});
        err.str({});
        std::atomic<bool> done{false};
        // A plain int is enough: the thread writes it before it sets done, and this thread reads
        // it after the join.
        int code = -1;
        std::thread ctl([&] {
            code = RunCtl(*parsed.command, out, err, 0);
            done = true;
        });
        if (answer) {
            // Waiting for done as well ends the wait when the run finishes without a snipe
            // reaching the backend; answer is then skipped.
            EXPECT_TRUE(WaitUntil([&] { return done || backend.pendingSnipe != nullptr; }));
            if (backend.pendingSnipe) {
                answer();
            }
        }
        // The wait has to come before the join. Joining first would block this thread, whose event
        // loop must still serve the request that the other thread is waiting on.
        EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
        ctl.join();
        return code;
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server.TcpPort()); }

    QTemporaryDir folder;
    std::string socketPath;
    FakeControlBackend backend;
    AccessGuard guard{Token};
    ControlRouter router{backend, guard};
    HttpServer server{[this](const HttpRequest& request, HttpRespond respond) {
        router.Handle(request, std::move(respond));
    }};
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CtlContractTest, TheListStatusAndLogsReadAsTheDaemonWritesThem) {
    EXPECT_EQ(Run({"list"}), ExitDone) << err.str();
    // A quantity of 1 is not shown in the SNIPE column; the group is.
    EXPECT_EQ(out.str(), "ITEM  ENDS IN  PRICE   BIDS  YOU     SNIPE              TITLE\n"
                         "100   2h 14m   $11.00  2     outbid  $12.50 g1/2 armed  Brass lamp\n");
    EXPECT_EQ(Run({"status"}), ExitDone) << err.str();
    // The first line alone is compared whole; the next snipe's line is looked for in the rest.
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "lotsentryd 9.9.9: running");
    EXPECT_NE(out.str().find("next snipe:  100 in 1m 0s\n"), std::string::npos) << out.str();
    EXPECT_EQ(Run({"log", "ended", "--month", "2027-01"}), ExitDone) << err.str();
    EXPECT_EQ(out.str(), "Ended auctions, 2027-01 (ended1_27.txt)\n\nnewest\n\noldest\n");
    // One item added is enough for success, though the other was refused.
    EXPECT_EQ(Run({"add", "300", "400"}), ExitDone) << err.str();
    EXPECT_EQ(out.str(), "1 auction added.\nadded    300\nrefused  400: Already in the list.\n");
}

TEST_F(CtlContractTest, ASnipeWaitsForTheSitesKeyAndARefusalKeepsTheSitesWords) {
    EXPECT_EQ(Run({"snipe", "100", "13.00", "--quantity", "2", "--lead", "7", "--group", "2/1"},
                  [this] {
                      // A copy, so that changing its snipe leaves the backend's own auction as it
                      // is.
                      ControlAuction armed = backend.auctions.front();
                      armed.snipe = ControlSnipe{"$13.00", 2, 7, std::string("2/1"), "armed"};
                      // The held callback is taken out and the member set to null before the call.
                      // Otherwise the next Run would see the old one as a snipe already waiting
                      // and answer too early.
                      std::exchange(backend.pendingSnipe,
                                    nullptr)(ControlReply<ControlAuction>::Ok(armed));
                  }),
              ExitDone)
        << err.str();
    EXPECT_EQ(out.str(), "Snipe armed on 100: $13.00, quantity 2, group 2/1, 7 s before the end; "
                         "ends in 2h 14m.\n");
    // Ends the test when nothing was ordered, since the next lines index the first order.
    ASSERT_EQ(backend.snipeOrders.size(), 1u);
    EXPECT_EQ(backend.snipeOrders[0].item, "100");
    // The order carries the amount as typed; the dollar sign is in the reply's text.
    EXPECT_EQ(backend.snipeOrders[0].amount, "13.00");
    EXPECT_EQ(backend.snipeOrders[0].quantity, 2);
    EXPECT_EQ(backend.snipeOrders[0].leadS, 7);
    EXPECT_EQ(backend.snipeOrders[0].group, "2/1");

    EXPECT_EQ(Run({"snipe", "100", "1.00"},
                  [this] {
                      std::exchange(backend.pendingSnipe,
                                    nullptr)(ControlReply<ControlAuction>::Refused(
                          422, "Problem with bid amount: bid too low"));
                  }),
              ExitFailed);
    EXPECT_EQ(err.str(), "lotsentryctl: Problem with bid amount: bid too low\n");

    EXPECT_EQ(Run({"cancel", "100"}), ExitDone) << err.str();
    EXPECT_FALSE(backend.auctions.front().snipe);
    // Item 999 is not watched, which fails the run, but 100 after it is still removed.
    EXPECT_EQ(Run({"remove", "999", "100"}), ExitFailed);
    EXPECT_EQ(out.str(), "Stopped watching 100.\n");
    EXPECT_NE(err.str().find("lotsentryctl: "), std::string::npos);
    EXPECT_TRUE(backend.auctions.empty());
}

TEST_F(CtlContractTest, OverTcpOnlyTheTokenGetsIn) {
    EXPECT_EQ(Run({"list", "--url", Url(), "--token", Token}), ExitDone) << err.str();
    EXPECT_NE(out.str().find("Brass lamp"), std::string::npos);
    EXPECT_EQ(Run({"list", "--url", Url(), "--token", "wrong"}), ExitFailed);
    // rfind from position 0 can match at the start alone, so this checks how the message begins.
    EXPECT_EQ(err.str().rfind("lotsentryctl: ", 0), 0u);
    // Leaving the token out is refused like a wrong one, and the message also says how to give it.
    EXPECT_EQ(Run({"list", "--url", Url()}), ExitFailed);
    EXPECT_NE(err.str().find("(give the token with --token or LOTSENTRY_TOKEN)"), std::string::npos)
        << err.str();
}

} // namespace
