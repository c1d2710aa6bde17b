/*
 * Runs TGetHtml over real loopback sockets and checks what it sends, what it keeps of the reply
 * and the status it ends with. In most tests a LoopbackServer plays a script on its own thread,
 * PointAt directs the fetch to its port, Start launches the worker and Finish waits for it; only
 * then are the reply and the status read. Server, time-outs and overall limit are global settings,
 * so they must be in place before Start, and the fixture restores them. Where order matters
 * between the two threads, Reached and Signal fix it instead of sleeps.
 */
#include "FetchFixture.h"
#include "LoopbackConnect.h"
#include "UnusedPort.h"

#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Connection = LoopbackServer::Connection;

TEST_F(FetchTest, SendsBareRequestAndReadsWholeReply) {
    const std::string reply = "HTTP/1.0 200 OK\nContent-Type: text/html\n\n<html>hi</html>";
    LoopbackServer server([&](Connection& c) {
        c.Send(reply);
        c.FinishAndDrain();
    });
    PointAt(server.Port());
    TGetHtml fetch("/x", PrimaryServer);
    fetch.Start();
    EXPECT_TRUE(Finish(fetch));
    // The request line ends in a bare line feed and no header follows, so any added header or
    // carriage return fails here.
    EXPECT_EQ(server.Received(), "GET /x HTTP/1.0\n\n");
    EXPECT_EQ(fetch.FetchStatus, FetchDone);
    // The count covers the status line and headers too, since Reply holds the whole answer
    // unparsed.
    EXPECT_EQ(fetch.BytesReceived, static_cast<int>(reply.size()));
    EXPECT_STREQ(fetch.Reply, reply.c_str());
}

TEST_F(FetchTest, AConnectionOpenedAheadCarriesTheSameBytesOrIsReplacedWhenClosed) {
    const std::string reply = "HTTP/1.0 200 OK\n\n<html>on time</html>";
    {
        LoopbackServer server([&](Connection& c) {
            c.Send(reply);
            c.FinishAndDrain();
        });
        UnusedPort nobody; // a fetch that connected by itself would be refused
        PointAt(nobody.Port());
        TGetHtml fetch("/x", PrimaryServer);
        // The configuration points at a port that refuses, so the request can reach this server
        // only through the connection handed over here.
        fetch.UseConnection(LoopbackConnect(server.Port()));
        fetch.Start();
        EXPECT_TRUE(Finish(fetch));
        EXPECT_TRUE(fetch.UsedOpenConnection);
        EXPECT_EQ(server.Received(), "GET /x HTTP/1.0\n\n");
        EXPECT_EQ(fetch.FetchStatus, FetchDone);
        EXPECT_STREQ(fetch.Reply, reply.c_str());
    }
    {
        LoopbackServer server([&](Connection& c) {
            c.Send(reply);
            c.FinishAndDrain();
        });
        PointAt(server.Port());
        int pair[2];
        // A socket pair with one end closed looks to the fetch like a connection the server has
        // hung up on: it reads end of file at once, with no timing involved.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        ::close(pair[1]); // the server closed it while it waited
        TGetHtml fetch("/x", PrimaryServer);
        fetch.UseConnection(pair[0]);
        fetch.Start();
        EXPECT_TRUE(Finish(fetch));
        // The dead connection is dropped and the fetch connects to the configured server itself.
        // The request must arrive once and whole.
        EXPECT_FALSE(fetch.UsedOpenConnection);
        EXPECT_EQ(server.Received(), "GET /x HTTP/1.0\n\n");
        EXPECT_STREQ(fetch.Reply, reply.c_str());
    }
}

TEST_F(FetchTest, ServerChoiceThreeMeansSecondary) {
    struct Case {
        int choice;
        const char* expected;
    };
    // The neighbours of 3 and zero are tried as well: every other choice here falls back to the
    // primary instead of failing.
    for (Case c : {Case{3, "secondary"}, Case{1, "primary"}, Case{0, "primary"}, Case{2, "primary"},
                   Case{4, "primary"}}) {
        LoopbackServer primary([](Connection& conn) { conn.Send("primary"); });
        LoopbackServer secondary([](Connection& conn) { conn.Send("secondary"); });
        PointAt(primary.Port(), secondary.Port());
        TGetHtml fetch("/", c.choice);
        fetch.Start();
        Finish(fetch);
        EXPECT_STREQ(fetch.Reply, c.expected) << "server choice " << c.choice;
    }
}

TEST_F(FetchTest, LongReplyStopsAtLimitWhileConnectionStaysOpen) {
    LoopbackServer server([](Connection& c) {
        c.Send(std::string(60000, 'a'));
        // Keeping the connection open rules out end of file, so only the size limit can end this
        // fetch.
        c.DrainUntilClosed();
    });
    PointAt(server.Port());
    TGetHtml fetch("/big", PrimaryServer);
    fetch.Start();
    Finish(fetch);
    EXPECT_EQ(fetch.FetchStatus, FetchDone);
    EXPECT_GE(fetch.BytesReceived, 50000);
    // Data comes in chunks of up to 1024 bytes and the limit is checked between them. With at most
    // 49,999 bytes so far, one more chunk can bring the count to 51,023.
    EXPECT_LT(fetch.BytesReceived, 50000 + 1024);
    // The text is cut to 49,999 characters although more bytes were counted, which leaves room for
    // the terminating zero in 50,000.
    EXPECT_EQ(std::strlen(fetch.Reply), 49999u);
}

// What the server does, and the status the fetch ends with.
TEST_F(FetchTest, EachServerBehaviourEndsInItsStatus) {
    enum class Peer { Script, Nobody, FullQueue };
    struct Case {
        const char* behaviour;
        Peer peer;
        LoopbackServer::Script script;
        // The longest silence allowed, which each arriving byte starts afresh; the overall limit
        // below runs on regardless.
        int receiveTimeoutMs;
        int overallLimitMs;
        bool terminateOnceReached; // the program's termination request mid-fetch
        FetchResult status;
        int bytes; // -1: some bytes of the reply, however many
    };
    const std::string whole = "HTTP/1.0 200 OK\n\n<html>hi</html>";
    const Case cases[] = {
        {"answers and closes", Peer::Script,
         [&](Connection& c) {
             c.Send(whole);
             c.FinishAndDrain();
         },
         30000, TGetHtml::DefaultOverallLimitMs, false, FetchDone, static_cast<int>(whole.size())},
        {"closes without any data", Peer::Script, [](Connection&) {}, 30000,
         TGetHtml::DefaultOverallLimitMs, false, FetchDone, 0},
        {"nothing listens", Peer::Nobody, nullptr, 30000, TGetHtml::DefaultOverallLimitMs, false,
         FetchFailed, 0},
        // A listener whose accept queue is full drops new connection requests, like a
        // black-holed address: only the connect time-out ends this fetch.
        {"never completes the connect", Peer::FullQueue, nullptr, 200,
         TGetHtml::DefaultOverallLimitMs, false, FetchFailed, 0},
        {"stays silent", Peer::Script, [](Connection& c) { c.Wait(); }, 200,
         TGetHtml::DefaultOverallLimitMs, false, FetchTimedOut, 0},
        // Every byte comes well within the idle limit; only the overall limit ends it.
        {"trickles on and on", Peer::Script,
         [](Connection& c) {
             // Send turns false once the fetch has closed its end, which ends the loop. At one
             // byte every 10 ms the 300 ms limit allows about 30 bytes, so the exact count is left
             // open.
             while (c.Send("x")) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             }
         },
         600000, 300, false, FetchTimedOut, -1},
        {"is cut off by the termination request mid-reply", Peer::Script,
         [](Connection& c) {
             c.Send("HTTP/1.0 200 OK\n\nfirst part");
             c.Reached();
             // Holds the rest back until the test has asked for termination, so the 2000 bytes
             // surely come after the request. The fetch must then end as aborted with a count of
             // 0, although a first part had been sent.
             c.Wait();
             c.Send(std::string(2000, 'b'));
             c.DrainUntilClosed();
         },
         30000, TGetHtml::DefaultOverallLimitMs, true, FetchAborted, 0},
        // With a ten-minute idle limit only the wake-up ends this fetch in time.
        {"is waited for when the termination request comes", Peer::Script,
         [](Connection& c) {
             c.Send("HTTP/1.0 200 OK\n\n");
             c.Reached();
             c.DrainUntilClosed();
         },
         600000, TGetHtml::DefaultOverallLimitMs, true, FetchAborted, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        TGetHtml::SetReceiveTimeoutMs(c.receiveTimeoutMs);
        TGetHtml::SetOverallLimitMs(c.overallLimitMs);
        // Declared before the fetch so that they are destroyed after it: the fetch has closed its
        // connection by the time the server's destructor joins a script that may be draining until
        // then.
        std::unique_ptr<LoopbackServer> server;
        std::unique_ptr<UnusedPort> nobody;
        std::unique_ptr<FullListener> full;
        switch (c.peer) {
        case Peer::Script:
            server = std::make_unique<LoopbackServer>(c.script);
            PointAt(server->Port());
            break;
        case Peer::Nobody:
            nobody = std::make_unique<UnusedPort>();
            PointAt(nobody->Port());
            break;
        case Peer::FullQueue:
            full = std::make_unique<FullListener>();
            PointAt(full->Port());
            break;
        }
        TGetHtml fetch("/", PrimaryServer);
        fetch.Start();
        if (c.terminateOnceReached) {
            // Without this the termination could come before the fetch had even connected, and the
            // case would test something else.
            ASSERT_TRUE(server->WaitReached());
            fetch.TerminateRequest();
            server->Signal();
        }
        EXPECT_TRUE(Finish(fetch));
        EXPECT_FALSE(fetch.IsRunning());
        EXPECT_EQ(fetch.FetchStatus, c.status);
        if (c.bytes >= 0) {
            EXPECT_EQ(fetch.BytesReceived, c.bytes);
        } else {
            EXPECT_GT(std::strlen(fetch.Reply), 0U);
        }
    }
}

TEST_F(FetchTest, NulEndsOnlyWhatItsChunkAdds) {
    // One send of 1,028 bytes arrives as a full 1,024-byte chunk and a 4-byte one.
    std::string bytes = "0123456789" + std::string(1014, 'x');
    bytes[10] = '\0';
    bytes += "tail";
    LoopbackServer server([&](Connection& c) { c.Send(bytes); });
    PointAt(server.Port());
    TGetHtml fetch("/", PrimaryServer);
    fetch.Start();
    Finish(fetch);
    EXPECT_EQ(fetch.FetchStatus, FetchDone);
    // The bytes behind the zero still count as received, though they never show in Reply.
    EXPECT_EQ(fetch.BytesReceived, 1028);
    EXPECT_STREQ(fetch.Reply, "0123456789tail");
}

TEST_F(FetchTest, ConstructionKeepsAtMost399CharactersAndRunsNothing) {
    // 501 characters with the slash, of which the slash and 398 letters remain.
    std::string path = "/" + std::string(500, 'p');
    TGetHtml fetch(path.c_str(), PrimaryServer);
    EXPECT_EQ(std::string(fetch.RequestPath), path.substr(0, 399));
    // A fetch that was never started already reads as failed, so the status means something only
    // after the run has ended.
    EXPECT_EQ(fetch.FetchStatus, FetchFailed);
    EXPECT_EQ(fetch.BytesReceived, 0);
    EXPECT_FALSE(fetch.IsRunning());
}

TEST_F(FetchTest, DestroyingARunningFetchDoesNotWaitForTheTimeOut) {
    // With a ten-minute time-out, a destructor that only joined would take ten minutes:
    // it runs on a thread of its own, so that the test fails long before that instead.
    TGetHtml::SetReceiveTimeoutMs(600000);
    LoopbackServer server([](Connection& c) {
        // By now the request has been read and the fetch is waiting for a reply that will not
        // come, which is the state the destructor has to break off.
        c.Reached();
        c.DrainUntilClosed();
    });
    PointAt(server.Port());
    auto fetch = std::make_unique<TGetHtml>("/", PrimaryServer);
    fetch->Start();
    ASSERT_TRUE(server.WaitReached());
    // Shared with the detached thread, which may still be running when the wait below gives up; a
    // promise on this stack would be gone by then.
    auto destroyed = std::make_shared<std::promise<void>>();
    std::future<void> done = destroyed->get_future();
    // The fetch is moved into the thread, so its destructor runs there. mutable is needed because
    // reset changes the captured pointer.
    std::thread([owned = std::move(fetch), destroyed]() mutable {
        owned.reset();
        destroyed->set_value();
    }).detach();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the destructor waits for the receive time-out";
}

} // namespace
