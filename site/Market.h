#pragma once

#include "AuctionTypes.h"
#include "SiteClock.h"
#include "Store.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One auction as a page shows it.
struct ItemView {
    ItemFacts facts;
    AuctionState state;
    int sellerRating = 0;
    int highBidderRating = 0;
    std::int64_t now = 0; // site clock, seconds
    bool ended = false;
};

struct BidResult {
    BidOutcome outcome = BidOutcome::UnknownItem;
    std::optional<ItemView> view; // the auction after the attempt, when it exists
};

struct MakeBidResult {
    std::optional<BidOutcome> problem; // nullopt: the bid may be reviewed
    std::string key;                   // bound to item, amount and quantity
    Cents amount = 0;
    int quantity = 1;
    std::optional<ItemView> view;
};

struct NewUser {
    std::string id;
    std::string password;
    std::string email;
    int rating = 0;
};

enum class EmailOutcome { Found, BadLogin, UnknownMember };

// Another bidder's bid that arrives at a chosen moment of the site clock.
struct ScheduledBid {
    int id = 0;
    std::string bidder;
    std::string item;
    Cents amount = 0;
    int quantity = 1;
    std::int64_t atMs = 0;             // site clock
    std::optional<BidOutcome> outcome; // once placed
};

// The auction house: users, items, bids and bid keys behind one lock, on the site
// clock. Every rule check and the write that follows it happen under that lock.
class Market final {
public:
    Market(Store& store, SiteClock& clock);

    std::optional<ItemView> ViewItem(const std::string& item);
    std::vector<ItemView> AllItems();

    MakeBidResult MakeBid(const std::string& item, const std::string& amount,
                          const std::string& quantity);
    BidResult AcceptBid(const std::string& item, const std::string& key, const std::string& user,
                        const std::string& password, const std::string& amount,
                        const std::string& quantity);
    // Admin and market activity: bid as any user, no password, no key.
    BidResult PlaceBidAs(const std::string& bidder, const std::string& item, Cents amount,
                         int quantity);

    // nullopt when the user does not exist. Only auctions still running.
    std::optional<std::vector<ItemView>> ListedItems(const std::string& user);
    std::optional<std::vector<ItemView>> BidItems(const std::string& user);

    EmailOutcome Email(const std::string& member, const std::string& user,
                       const std::string& password, std::string& address);

    // Empty on success, otherwise what is wrong. CreateItem assigns a number when the
    // item has none and fills it in.
    std::string CreateUser(const NewUser& user);
    std::string CreateItem(ItemFacts& item);

    std::vector<BidRecord> AllBids();

    // A bid as bidder that arrives at atMs on the site clock, placed under the ordinary
    // rules as if it came in at that moment. Due bids are placed before anything else
    // looks at the market, so every request after the moment sees them. Kept in memory
    // only. Empty on success, else what is wrong.
    std::string ScheduleBid(ScheduledBid& bid);
    std::vector<ScheduledBid> ScheduledBids();
    std::vector<std::string> UserIds();
    bool UserExists(const std::string& id);

    SiteClock& Clock() { return m_clock; }
    void MoveClock(std::int64_t seconds);
    // The site clock's skew against the wall clock, to the millisecond (moves or sets it).
    void MoveClockMs(std::int64_t ms);
    void SetClockOffsetMs(std::int64_t ms);
    bool Empty();

    static constexpr int PasswordIterations = 4096;

private:
    ItemView MakeView(const ItemFacts& facts, const std::vector<BidRecord>& bids);
    std::optional<ItemView> ViewLocked(const std::string& item);
    bool CheckLogin(const std::string& user, const std::string& password);
    bool CheckLoginText(const std::string& user, const std::string& password);
    // atMs: the moment the bid arrived, -1 for now.
    BidResult PlaceLocked(const std::string& bidder, const ItemFacts& item, Cents amount,
                          int quantity, std::int64_t atMs = -1);
    void RunDueBids();
    std::optional<std::vector<ItemView>> Running(const std::string& user, bool listed);

    Store& m_store;
    SiteClock& m_clock;
    std::mutex m_mutex;
    std::vector<ScheduledBid> m_scheduled;
    int m_lastScheduledId = 0;
};
