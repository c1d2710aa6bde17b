#include "FetchFixture.h"
#include "Termination.h"

#include <utility>
#include <vector>

namespace {

using Connection = LoopbackServer::Connection;

// Waits on a server that sends nothing until the test signals, then sends one chunk
// and closes.
struct HeldFetch {
    LoopbackServer server{[](Connection& c) {
        c.Wait();
        c.Send("HTTP/1.0 200 OK\n\nlate");
    }};
};

WaitOptions FastTicks() {
    WaitOptions options;
    options.tickMs = 1;
    return options;
}

TEST_F(FetchTest, WaitBlinksEveryTenTicksAndKeepsAShortFetch) {
    HeldFetch held;
    PointAt(held.server.Port(), held.server.Port());
    TGetHtml fetch("/", SecondaryServer);
    fetch.Start();

    int pumps = 0;
    std::vector<std::pair<int, bool>> light;
    WaitOptions options = FastTicks();
    options.callerTimeout = true;
    // Each change is stored with the number of pumps before it. {0, true} is the switch-on ahead
    // of the first pump, and a change every five pumps makes the ten-tick cycle.
    options.activity = [&](bool on) { light.emplace_back(pumps, on); };
    bool kept = WaitForFetch(fetch, options, [&] {
        // 25 pumps stay below the forty ticks at which callerTimeout abandons the fetch.
        if (++pumps == 25) {
            held.server.Signal();
            // Without this wait, ticks after the 25th could add further changes to the light.
            ASSERT_TRUE(WaitUntilFinished(fetch));
        }
    });

    EXPECT_TRUE(kept);
    EXPECT_FALSE(fetch.TerminationRequested());
    EXPECT_EQ(fetch.FetchStatus, FetchDone);
    std::vector<std::pair<int, bool>> expected{{0, true},   {5, false}, {10, true},
                                               {15, false}, {20, true}, {25, false}};
    EXPECT_EQ(light, expected);
}

TEST_F(FetchTest, CallerTimeoutAbandonsFromTheFortiethTick) {
    HeldFetch held;
    PointAt(held.server.Port(), held.server.Port());
    TGetHtml fetch("/", SecondaryServer);
    fetch.Start();

    std::vector<bool> requested; // per pump call, whether termination was asked
    WaitOptions options = FastTicks();
    options.callerTimeout = true;
    bool kept = WaitForFetch(fetch, options, [&] {
        requested.push_back(fetch.TerminationRequested());
        if (fetch.TerminationRequested()) {
            ASSERT_TRUE(WaitUntilFinished(fetch)); // woken, though the server still holds it
        }
    });

    EXPECT_FALSE(kept);
    EXPECT_EQ(fetch.FetchStatus, FetchAborted);
    ASSERT_EQ(requested.size(), 40u);
    EXPECT_FALSE(requested[38]); // pump after the 39th tick
    EXPECT_TRUE(requested[39]);  // pump after the 40th tick
}

TEST_F(FetchTest, AbortFlagRequestsTerminationOnTheNextTick) {
    HeldFetch held;
    PointAt(held.server.Port(), held.server.Port());
    TGetHtml fetch("/", PrimaryServer);
    fetch.Start();

    bool cancel = false;
    std::vector<bool> requested;
    WaitOptions options = FastTicks();
    options.abortFlag = &cancel;
    bool kept = WaitForFetch(fetch, options, [&] {
        requested.push_back(fetch.TerminationRequested());
        if (requested.size() == 3) {
            cancel = true;
        }
        if (fetch.TerminationRequested()) {
            ASSERT_TRUE(WaitUntilFinished(fetch));
        }
    });

    EXPECT_TRUE(kept); // the abort shows in the status, not as an abandoned wait
    EXPECT_EQ(fetch.FetchStatus, FetchAborted);
    EXPECT_TRUE(fetch.TerminationRequested());
    // Asked right after the pump that set the flag. The woken worker may end before the
    // loop looks again; if it has not, the one pump more sees the request.
    ASSERT_GE(requested.size(), 3u);
    ASSERT_LE(requested.size(), 4u);
    EXPECT_EQ(std::vector<bool>(requested.begin(), requested.begin() + 3),
              (std::vector<bool>{false, false, false}));
    if (requested.size() == 4) {
        EXPECT_TRUE(requested[3]);
    }
}

TEST_F(FetchTest, AProgramTerminationRequestStopsEveryWait) {
    HeldFetch held;
    PointAt(held.server.Port(), held.server.Port());
    TGetHtml fetch("/", PrimaryServer);
    fetch.Start();
    int pumps = 0;
    WaitForFetch(fetch, FastTicks(), [&] {
        EXPECT_EQ(ActiveNestedWaits(), 1);
        if (++pumps == 3) {
            RequestProgramTermination();
        } else if (pumps > 3) {
            // The stop went out before this pump: the worker ends before the loop looks again.
            ASSERT_TRUE(WaitUntilFinished(fetch));
        }
    });
    ResetProgramTermination();
    EXPECT_EQ(fetch.FetchStatus, FetchAborted);
    EXPECT_EQ(pumps, 4); // stopped at the next tick
    EXPECT_EQ(ActiveNestedWaits(), 0);
}

} // namespace
