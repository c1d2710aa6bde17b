#include "FetchFixture.h"

#include <cstring>
#include <future>
#include <memory>
#include <string>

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
    EXPECT_EQ(server.Received(), "GET /x HTTP/1.0\n\n");
    EXPECT_EQ(fetch.FetchStatus, FetchDone);
    EXPECT_EQ(fetch.BytesReceived, static_cast<int>(reply.size()));
    EXPECT_STREQ(fetch.Reply, reply.c_str());
}

TEST_F(FetchTest, ServerChoiceThreeMeansSecondary) {
    struct Case {
        int choice;
        const char* expected;
    };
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
        c.DrainUntilClosed();
    });
    PointAt(server.Port());
    TGetHtml fetch("/big", PrimaryServer);
    fetch.Start();
    Finish(fetch);
    EXPECT_EQ(fetch.FetchStatus, FetchDone);
    EXPECT_GE(fetch.BytesReceived, 50000);
    EXPECT_LT(fetch.BytesReceived, 50000 + 1024);
    EXPECT_EQ(std::strlen(fetch.Reply), 49999u);
}

TEST_F(FetchTest, CloseWithoutDataIsDoneWithNothing) {
    LoopbackServer server([](Connection&) {});
    PointAt(server.Port());
    TGetHtml fetch("/", PrimaryServer);
    fetch.Start();
    Finish(fetch);
    EXPECT_EQ(fetch.FetchStatus, FetchDone);
    EXPECT_EQ(fetch.BytesReceived, 0);
    EXPECT_STREQ(fetch.Reply, "");
}

TEST_F(FetchTest, NothingListeningFails) {
    UnusedPort port;
    PointAt(port.Port());
    TGetHtml fetch("/", PrimaryServer);
    fetch.Start();
    EXPECT_TRUE(Finish(fetch));
    EXPECT_FALSE(fetch.IsRunning());
    EXPECT_EQ(fetch.FetchStatus, FetchFailed);
    EXPECT_EQ(fetch.BytesReceived, 0);
}

TEST_F(FetchTest, TerminationDuringReplyAborts) {
    LoopbackServer server([](Connection& c) {
        c.Send("HTTP/1.0 200 OK\n\nfirst part");
        c.Reached();
        c.Wait();
        c.Send(std::string(2000, 'b'));
        c.DrainUntilClosed();
    });
    PointAt(server.Port());
    TGetHtml fetch("/", PrimaryServer);
    fetch.Start();
    ASSERT_TRUE(server.WaitReached());
    fetch.TerminateRequest();
    server.Signal();
    Finish(fetch);
    EXPECT_EQ(fetch.FetchStatus, FetchAborted);
    EXPECT_EQ(fetch.BytesReceived, 0);
}

TEST_F(FetchTest, TerminationWakesAReceiveThatWaitsForData) {
    // With a ten-minute idle limit only the wake-up ends this fetch in time.
    TGetHtml::SetReceiveTimeoutMs(600000);
    LoopbackServer server([](Connection& c) {
        c.Send("HTTP/1.0 200 OK\n\n");
        c.Reached();
        c.DrainUntilClosed();
    });
    PointAt(server.Port());
    TGetHtml fetch("/", PrimaryServer);
    fetch.Start();
    ASSERT_TRUE(server.WaitReached());
    fetch.TerminateRequest();
    Finish(fetch);
    EXPECT_EQ(fetch.FetchStatus, FetchAborted);
    EXPECT_EQ(fetch.BytesReceived, 0);
}

TEST_F(FetchTest, AReplyThatTricklesInStopsAtTheOverallLimit) {
    // Every byte comes well within the idle limit; only the overall limit ends it.
    TGetHtml::SetReceiveTimeoutMs(600000);
    TGetHtml::SetOverallLimitMs(300);
    LoopbackServer server([](Connection& c) {
        while (c.Send("x")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    PointAt(server.Port());
    TGetHtml fetch("/", PrimaryServer);
    fetch.Start();
    Finish(fetch);
    EXPECT_EQ(fetch.FetchStatus, FetchTimedOut);
    EXPECT_GT(std::strlen(fetch.Reply), 0U);
}

TEST_F(FetchTest, SilentServerTimesOut) {
    TGetHtml::SetReceiveTimeoutMs(200);
    LoopbackServer server([](Connection& c) { c.Wait(); });
    PointAt(server.Port());
    TGetHtml fetch("/", PrimaryServer);
    fetch.Start();
    Finish(fetch);
    EXPECT_EQ(fetch.FetchStatus, FetchTimedOut);
    EXPECT_EQ(fetch.BytesReceived, 0);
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
    EXPECT_EQ(fetch.BytesReceived, 1028);
    EXPECT_STREQ(fetch.Reply, "0123456789tail");
}

TEST_F(FetchTest, ConstructionKeepsAtMost399CharactersAndRunsNothing) {
    std::string path = "/" + std::string(500, 'p');
    TGetHtml fetch(path.c_str(), PrimaryServer);
    EXPECT_EQ(std::string(fetch.RequestPath), path.substr(0, 399));
    EXPECT_EQ(fetch.FetchStatus, FetchFailed);
    EXPECT_EQ(fetch.BytesReceived, 0);
    EXPECT_FALSE(fetch.IsRunning());
}

TEST_F(FetchTest, DestroyingARunningFetchDoesNotWaitForTheTimeOut) {
    // With a ten-minute time-out, a destructor that only joined would take ten minutes:
    // it runs on a thread of its own, so that the test fails long before that instead.
    TGetHtml::SetReceiveTimeoutMs(600000);
    LoopbackServer server([](Connection& c) {
        c.Reached();
        c.DrainUntilClosed();
    });
    PointAt(server.Port());
    auto fetch = std::make_unique<TGetHtml>("/", PrimaryServer);
    fetch->Start();
    ASSERT_TRUE(server.WaitReached());
    auto destroyed = std::make_shared<std::promise<void>>();
    std::future<void> done = destroyed->get_future();
    std::thread([owned = std::move(fetch), destroyed]() mutable {
        owned.reset();
        destroyed->set_value();
    }).detach();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the destructor waits for the receive time-out";
}

TEST_F(FetchTest, ConnectThatNeverCompletesFailsAfterTheTimeOut) {
    // A listener whose accept queue is full drops new connection requests, like a
    // black-holed address: only the connect time-out ends this fetch.
    TGetHtml::SetReceiveTimeoutMs(200);
    FullListener listener;
    PointAt(listener.Port());
    TGetHtml fetch("/", PrimaryServer);
    fetch.Start();
    Finish(fetch);
    EXPECT_EQ(fetch.FetchStatus, FetchFailed);
    EXPECT_EQ(fetch.BytesReceived, 0);
}

} // namespace
