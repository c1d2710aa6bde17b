/*
 * Checks, from a table of fetch statuses and reply texts, how ReadAcceptBidResult sorts the answer
 * to a bid into settled, lost or unknown.
 */
#include "AcceptBidResult.h"
#include "TGetHtml.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::string Head = "HTTP/1.0 200 OK\nContent-Type: text/html\n\n<FORM ACTION=x></FORM>\n";

TEST(ReadAcceptBidResult, OnlyARecognisedReplySettlesAndOnlyANetworkFailureMaySendAgain) {
    // Status and text count together: the same Head is Lost after a time-out but Unknown after a
    // finished fetch, while a failed fetch that brought part of the page is Unknown too.
    struct Case {
        const char* what;
        FetchResult status;
        std::string reply;
        AcceptBidReading reading;
        // Each Lost and Unknown row has outcome 7, so only the reading tells those two apart.
        int outcome;
    } cases[] = {
        {"high bidder", FetchDone, Head + "You are the current high bidder.\n",
         AcceptBidReading::Settled, 1},
        {"outbid", FetchDone, Head + "another bidder's maximum has outbid you.\n",
         AcceptBidReading::Settled, 2},
        {"ended", FetchDone, Head + "<h2>Cannot proceed</h2>\n", AcceptBidReading::Settled, 5},
        {"bad login", FetchDone, Head + "User ID or password invalid\n", AcceptBidReading::Settled,
         6},
        {"refused or reset", FetchFailed, "", AcceptBidReading::Lost, 7},
        {"closed before any byte", FetchDone, "", AcceptBidReading::Lost, 7},
        {"closed inside the status line", FetchDone, "HTTP/1.0 20", AcceptBidReading::Lost, 7},
        {"timed out", FetchTimedOut, "", AcceptBidReading::Lost, 7},
        {"timed out after the status line", FetchTimedOut, Head, AcceptBidReading::Lost, 7},
        {"garbage", FetchDone, std::string("\x8f\x01zz\n", 5), AcceptBidReading::Lost, 7},
        {"cut after the headers", FetchDone, Head, AcceptBidReading::Unknown, 7},
        {"reset after half the page", FetchFailed, Head + "<p>Bid", AcceptBidReading::Unknown, 7},
        {"used key", FetchDone, Head + "This bid could not be confirmed.\n",
         AcceptBidReading::Unknown, 7},
    };
    for (const Case& c : cases) {
        // The reply goes in as a C string, so a new row with a NUL in it would be cut there.
        const AcceptBidResult result = ReadAcceptBidResult(c.status, c.reply.c_str());
        EXPECT_EQ(result.reading, c.reading) << c.what;
        EXPECT_EQ(static_cast<int>(result.outcome), c.outcome) << c.what;
    }
}

} // namespace
