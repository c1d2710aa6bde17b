// Tracking the user's own account against lotsentry-site: the bid list and the listings
// joining the watch list, the merge rules, the limit of 100 and Check New Auctions' messages.
#include "ProgramIds.h"
#include "SiteSessionSuites.h"
#include "TimeFormats.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// Tracks as the site's user "sniper" unless a test puts another ID into the session. The helpers
// return sets, which ignore order and hide duplicates, so tests that care about duplicates check
// AuctionCount too.
class TrackingTest : public SessionAccountTest {
protected:
    void SetUp() override {
        // The base creates the session, so it has to run before the account is copied in.
        SessionAccountTest::SetUp();
        CopyField(session->UserId, "sniper");
        CopyField(session->Password, "pw");
    }

    std::set<std::string> Watched() const {
        std::set<std::string> items;
        for (int i = 0; i < session->AuctionCount; ++i) {
            items.insert(session->Auctions[i].ItemNumber);
        }
        return items;
    }

    // Takes just the first BidItemCount rows; whatever lies behind them in the array is ignored.
    std::set<std::string> BidList() const {
        return {session->BidItems, session->BidItems + session->BidItemCount};
    }
};

TEST_F(TrackingTest, BidListIsReplacedWhateverTheSettingAndAddedOnlyWhenOn) {
    // The site's zone: a list page's end time then reads as the site's own end.
    const ScopedTimeZone pacific("America/Los_Angeles");
    for (bool track : {false, true}) {
        SCOPED_TRACE(track ? "tracking bid items" : "not tracking bid items");
        session->Settings.TrackBidItems = track;
        session->AuctionCount = 0;
        // Leftovers of an earlier pass: five entries and a cancel request. The pass must replace
        // the entries, not add to them, and must clear the request.
        std::strcpy(session->BidItems[0], "999999999");
        session->BidItemCount = 5;
        session->CancelRequested = true;

        EXPECT_EQ(session->TrackBids(), 1);
        EXPECT_FALSE(session->CancelRequested);
        EXPECT_EQ(BidList(), (std::set<std::string>{"200000011", "200000012"}));
        // With the setting off the bid list is still refreshed, but no auction joins the watch
        // list.
        if (!track) {
            EXPECT_EQ(session->AuctionCount, 0);
            continue;
        }
        ASSERT_EQ(session->AuctionCount, 2);
        for (int i = 0; i < 2; ++i) {
            const AuctionRecord& added = session->Auctions[i];
            SCOPED_TRACE(added.ItemNumber);
            EXPECT_EQ(added.UserStatus, UserRole::Outbid);
            EXPECT_EQ(added.EndTime, site->Item(added.ItemNumber)["end_time"].get<std::time_t>());
            EXPECT_STREQ(added.TimeLeftText, "") << "left for the next update pass";
            EXPECT_STREQ(added.Seller, "");
        }
        // The two auctions may arrive in either order, so the Dutch one is found by its number.
        // Its price field holds the word "Dutch" instead of an amount.
        const AuctionRecord& dutch = std::strcmp(session->Auctions[0].ItemNumber, "200000012") == 0
                                         ? session->Auctions[0]
                                         : session->Auctions[1];
        EXPECT_STREQ(dutch.CurrentBid, "Dutch");
        EXPECT_STREQ(dutch.Title, "Alice's spoons");
    }
    // A cleared status line is 35 spaces, not an empty string.
    EXPECT_STREQ(session->StatusText, std::string(35, ' ').c_str());
    EXPECT_FALSE(session->ActivityShown());
}

TEST_F(TrackingTest, ListingsJoinAsOwnAuctionsOrNoRequestWhenOff) {
    session->Settings.TrackOwnListings = false;
    // A queued fault is used up by the request it matches. One still pending after TrackListings
    // shows that nothing was fetched.
    site->AddFault("refuse", "ViewListedItems");
    EXPECT_EQ(session->TrackListings(), 1);
    EXPECT_EQ(PendingFaults(), 1) << "no request was sent";
    EXPECT_EQ(session->AuctionCount, 0);
    // Without this the next call would meet the refusal that is still queued.
    site->ClearFaults();

    session->Settings.TrackOwnListings = true;
    EXPECT_EQ(session->TrackListings(), 1);
    EXPECT_EQ(Watched(), (std::set<std::string>{"200000001", "200000002"}));
    for (int i = 0; i < session->AuctionCount; ++i) {
        EXPECT_EQ(session->Auctions[i].UserStatus, UserRole::Seller);
        EXPECT_STREQ(session->Auctions[i].CurrentBid, "No Bids");
    }

    // A listings page without rows adds nothing.
    session->AuctionCount = 0;
    // An account with no listings: an empty page counts as success, so the result is still 1.
    CopyField(session->UserId, "quiet");
    EXPECT_EQ(session->TrackListings(), 1);
    EXPECT_EQ(session->AuctionCount, 0);
}

// Gives a watched record values that differ from the list page in role, title and time left, then
// compares the whole record, so a merge that touches more than the price fails.
TEST_F(TrackingTest, AWatchedItemOnlyTakesThePriceFromTheList) {
    WatchUnread("200000011", "my own note", 5400);
    AuctionRecord& watched = session->Auctions[0];
    CopyField(watched.CurrentBid, "$1.00");
    CopyField(watched.Seller, "alice");
    CopyField(watched.TimeLeftText, "1 hour, 30 mins");
    watched.UserStatus = UserRole::HighBidder;
    // A copy, because watched refers to the live record and would change along with it.
    AuctionRecord expected = watched;
    // Appended, not "$" + text: GCC 12 reports a false -Wrestrict for that form (PR 105329).
    std::string price = "$";
    price += site->Item("200000011")["price"].get<std::string>();
    CopyField(expected.CurrentBid, price);

    ASSERT_EQ(session->TrackBids(), 1);
    // The watched 200000011 plus the newly added 200000012.
    EXPECT_EQ(session->AuctionCount, 2);
    EXPECT_EQ(session->Auctions[0], expected);

    // A second pass finds both watched and adds nothing.
    ASSERT_EQ(session->TrackBids(), 1);
    EXPECT_EQ(session->AuctionCount, 2);
}

TEST_F(TrackingTest, MergeStopsAtOneHundredAuctions) {
    // 98 fillers leave room for two more. Their numbers begin with 3, so the prefix count below
    // picks out those that came from the listings.
    for (int i = 0; i < 98; ++i) {
        WatchUnread(std::to_string(300000000 + i), "filler", 100000);
    }
    CopyField(session->UserId, "busy");
    EXPECT_EQ(session->TrackListings(), 1);
    EXPECT_EQ(session->AuctionCount, 100);
    int fromList = 0;
    for (int i = 0; i < 100; ++i) {
        fromList += std::strncmp(session->Auctions[i].ItemNumber, "2000000", 7) == 0 ? 1 : 0;
    }
    EXPECT_EQ(fromList, 2);

    // A full list is no failure: the result stays 1 although nothing can be added.
    EXPECT_EQ(session->TrackListings(), 1);
    EXPECT_EQ(session->AuctionCount, 100) << "a full list takes nothing more";
}

// Each case runs twice, through TrackBids for the result code and through CheckNewAuctions for the
// message. A result of -1 goes with "Network error" and -2 with the invalid username.
TEST_F(TrackingTest, FailuresLeaveTheListsAloneAndCommandSaysWhy) {
    struct Case {
        const char* name;
        std::string userId;
        const char* fault; // on ViewBidItems, or nullptr
        int result;
        const char* message;
        bool requestSent;
    };
    // An empty ID, a single character and 65 characters are turned down before any request;
    // "nobody" is turned down by the site's answer.
    const Case cases[] = {
        {"no user ID", "", nullptr, -1, "Network error", false},
        {"one character", "s", nullptr, -1, "Network error", false},
        {"65 characters", std::string(65, 'u'), nullptr, -2, "The username is invalid", false},
        {"unknown user", "nobody", nullptr, -2, "The username is invalid", true},
        {"connection refused", "sniper", "refuse", -1, "Network error", true},
        {"short reply", "sniper", "truncate", -1, "Network error", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's fault, or one that stays queued when nothing is fetched.
        const auto arm = [&] {
            site->ClearFaults();
            if (c.fault != nullptr) {
                site->AddFault(c.fault, "ViewBidItems");
            } else if (!c.requestSent) {
                // Matches any request, so it would be used up if one went out. For these cases the
                // pending count must stay 1, while a case with its own fault ends at 0.
                site->AddFault("refuse", "any");
            }
        };
        arm();
        CopyField(session->UserId, c.userId);
        session->AuctionCount = 0;
        WatchUnread("100000001", "kept", 1000);
        std::strcpy(session->BidItems[0], "100000001");
        session->BidItemCount = 1;
        host.shown.clear();

        EXPECT_EQ(session->TrackBids(), c.result);
        EXPECT_EQ(PendingFaults(), c.requestSent ? 0 : 1);
        // TrackBids may have used up the fault, so it is queued again for the command's own
        // request.
        arm();
        session->CheckNewAuctions();
        // Exactly one message, so the command does not report the same failure twice.
        EXPECT_EQ(host.shown, QStringList{QStringLiteral("lotsentry|") + c.message});
        EXPECT_FALSE(session->Busy);
        EXPECT_EQ(session->AuctionCount, 1);
        EXPECT_STREQ(session->Auctions[0].Title, "kept");
        // A successful pass replaces this list; a failed one must leave the old entry in it.
        EXPECT_EQ(BidList(), std::set<std::string>{"100000001"});
    }
}

TEST_F(TrackingTest, CheckNewAuctionsPullsInTheAccountAndReadsEveryItemPage) {
    // On neither of the account's lists, so it shows that items watched by hand are read as well:
    // two listings, two bid items and this one make five.
    WatchUnread("200000013", "unbid chair", 9000);
    session->CheckNewAuctions();
    EXPECT_TRUE(host.shown.isEmpty()) << host.shown.join('\n').toStdString();
    EXPECT_FALSE(session->Busy);
    EXPECT_EQ(Watched(), (std::set<std::string>{"200000001", "200000002", "200000011", "200000012",
                                                "200000013"}));
    ASSERT_EQ(session->AuctionCount, 5);
    for (int i = 0; i < session->AuctionCount; ++i) {
        const AuctionRecord& auction = session->Auctions[i];
        SCOPED_TRACE(auction.ItemNumber);
        // Merging from a list leaves this field empty, so text here shows that the item page was
        // read.
        EXPECT_STRNE(auction.TimeLeftText, "") << "read from its item page";
        EXPECT_STRNE(auction.Seller, "");
        // The list ends up ordered by end time, earliest first; equal times are allowed.
        if (i > 0) {
            EXPECT_LE(session->Auctions[i - 1].EndTime, auction.EndTime);
        }
    }
    EXPECT_EQ(session->Auctions[0].UserStatus, UserRole::Seller)
        << "the vase ends first and is the user's";
    EXPECT_STREQ(session->StatusText, std::string(35, ' ').c_str());

    // Busy: the command is ignored.
    session->AuctionCount = 0;
    // Busy stands for another operation in progress. An empty list afterwards shows that neither
    // the bids nor the listings were merged.
    session->Busy = true;
    session->CheckNewAuctions();
    EXPECT_EQ(session->AuctionCount, 0);
    session->Busy = false;
}

// The words "invalid" and "hidden" appear here in titles and in a user ID. They must not be
// mistaken for the site's refusal of a username, which would end the check with a message.
TEST_F(TrackingTest, TitleWordsAndAUserIdWithInvalidInItStillTrack) {
    site->CreateUser("invalid_ian", "pi");
    const struct {
        const char* item;
        const char* title;
        const char* seller;
    } items[] = {
        {"300000001", "Folding wheelchair for an invalid, barely used", "invalid_ian"},
        {"300000002", "Hidden Figures DVD", "alice"},
        {"300000003", "Oak reading stand, hidden drawer", "alice"},
    };
    // Started ten minutes ago and ending in about two hours, so the auctions are open for the bids
    // below. A bid of 6.00 clears the first bid of 5.00.
    for (const auto& item : items) {
        site->CreateItem({{"item", item.item},
                          {"title", item.title},
                          {"seller", item.seller},
                          {"first_bid", "5.00"},
                          {"starts_in", -600},
                          {"ends_in", 7000}});
    }
    // On the list of bids the user's own ID, as the high bidder, is the only "invalid".
    for (const char* item : {"300000002", "300000003"}) {
        ASSERT_EQ(site->PlaceBid("invalid_ian", item, "6.00")["outcome"], "high bidder");
    }
    CopyField(session->UserId, "invalid_ian");

    session->CheckNewAuctions();
    EXPECT_TRUE(host.shown.isEmpty()) << host.shown.join('\n').toStdString();
    // The wheelchair is the user's own listing, so it is missing from the bids and reaches the
    // watch list through the listings.
    EXPECT_EQ(BidList(), (std::set<std::string>{"300000002", "300000003"}));
    EXPECT_EQ(Watched(), (std::set<std::string>{"300000001", "300000002", "300000003"}));
}

// With both settings off the bid list is still fetched, but nothing joins the watch list. An empty
// watch list is no error: the command ends without a message and releases Busy.
TEST_F(TrackingTest, CheckNewAuctionsWithNothingToWatchStopsAfterTheLists) {
    session->Settings.TrackBidItems = false;
    session->Settings.TrackOwnListings = false;
    session->CheckNewAuctions();
    EXPECT_TRUE(host.shown.isEmpty());
    EXPECT_EQ(session->AuctionCount, 0);
    EXPECT_EQ(BidList(), (std::set<std::string>{"200000011", "200000012"}));
    EXPECT_FALSE(session->Busy);
}

} // namespace
