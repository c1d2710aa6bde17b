/*
 * Runs the auctions against the store on the site clock. Requests take m_mutex and call RunDueBids
 * first, so scheduled bids whose moment has come are placed before the market is read. A visitor's
 * bid takes two steps: MakeBid checks it and issues a key, then AcceptBid checks the login, takes
 * the key and hands over to PlaceLocked, which also serves PlaceBidAs and RunDueBids. MakeView
 * computes an auction's state afresh from its bids. Helpers that use the store without locking
 * need the caller to hold m_mutex; CheckLogin takes it itself and must be called without it.
 */
#include "Market.h"

#include "AuctionRules.h"
#include "SecureRandom.h"
#include "Sha256.h"
#include "Validation.h"

#include <algorithm>

namespace {

constexpr const char* OffsetMetaName = "clock_offset_ms";

std::string HashKey(const std::string& key) {
    return ToHex(Sha256(key));
}

// A login must repeat the salt and iteration count the record was made with. Both are kept per
// user, so a changed PasswordIterations leaves older passwords working.
std::string HashPassword(const std::string& password, const std::string& salt, int iterations) {
    return ToHex(Pbkdf2Sha256(password, salt, iterations));
}

// Numbers start at 100000001 and follow the highest given: "100000005" leads to "100000006", while
// the eight-digit "12345678" leads to "100000001". After 999999999 the result is empty, which
// CreateItem reports as no number left.
std::string NextItemNumber(const std::string& highest) {
    if (highest.empty()) {
        return "100000001";
    }
    const long long next = std::stoll(highest) + 1;
    return next > 999999999 ? "" : std::to_string(std::max(next, 100000001LL));
}

} // namespace

// Takes up the offset that MoveClockMs or SetClockOffsetMs saved, so a moved clock survives a
// restart. With nothing saved the clock keeps the offset it came with.
Market::Market(Store& store, SiteClock& clock) : m_store(store), m_clock(clock) {
    if (const auto offset = m_store.Meta(OffsetMetaName)) {
        m_clock.SetOffsetMs(std::stoll(*offset));
    }
}

ItemView Market::MakeView(const ItemFacts& facts, const std::vector<BidRecord>& bids) {
    ItemView view;
    view.facts = facts;
    view.state = ComputeState(facts, bids);
    if (const auto seller = m_store.FindUser(facts.seller)) {
        view.sellerRating = seller->rating;
    }
    if (!view.state.highBidder.empty()) {
        if (const auto high = m_store.FindUser(view.state.highBidder)) {
            view.highBidderRating = high->rating;
        }
    }
    // One clock reading serves both fields, so now and ended refer to the same moment. now drops
    // the milliseconds: 1999 ms is second 1.
    const std::int64_t nowMs = m_clock.NowMs();
    view.now = nowMs / 1000;
    view.ended = Ended(facts, nowMs);
    return view;
}

std::optional<ItemView> Market::ViewLocked(const std::string& item) {
    const auto facts = m_store.FindItem(item);
    if (!facts) {
        return std::nullopt;
    }
    return MakeView(*facts, m_store.BidsFor(item));
}

std::optional<ItemView> Market::ViewItem(const std::string& item) {
    if (!ValidItemNumber(item)) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    RunDueBids();
    return ViewLocked(item);
}

std::vector<ItemView> Market::AllItems() {
    std::lock_guard lock(m_mutex);
    RunDueBids();
    std::vector<ItemView> views;
    for (const ItemFacts& facts : m_store.AllItems()) {
        views.push_back(MakeView(facts, m_store.BidsFor(facts.item)));
    }
    return views;
}

// Stores a key but no bid, and asks for no login. These checks only tell the visitor early: others
// may bid before AcceptBid is called, so PlaceLocked checks again.
MakeBidResult Market::MakeBid(const std::string& item, const std::string& amount,
                              const std::string& quantity) {
    MakeBidResult result;
    std::lock_guard lock(m_mutex);
    RunDueBids();
    result.view = ValidItemNumber(item) ? ViewLocked(item) : std::nullopt;
    if (!result.view) {
        result.problem = BidOutcome::UnknownItem;
        return result;
    }
    const ItemView& view = *result.view;
    const std::int64_t nowMs = m_clock.NowMs();
    const auto cents = ParseAmount(amount);
    const auto count = ParseQuantity(quantity);
    // The first problem found is the one reported, so a bad amount on an ended auction gives
    // Ended. The view goes back with it.
    if (view.ended) {
        result.problem = BidOutcome::Ended;
    } else if (nowMs < view.facts.startTime * 1000) {
        result.problem = BidOutcome::NotStarted;
    } else if (!count || *count > view.facts.quantity) {
        result.problem = BidOutcome::BadQuantity;
    } else if (!cents || *cents <= 0 || *cents < view.state.minimumNext) {
        result.problem = BidOutcome::BadAmount;
    }
    if (result.problem) {
        return result;
    }
    result.amount = *cents;
    result.quantity = *count;
    result.key = SecureRandomHex(16);
    m_store.AddKey({HashKey(result.key), item, result.amount, result.quantity, false});
    return result;
}

namespace {

// The top bits of the lead byte give the length, and each following byte must begin with the bits
// 10. 0xC3 0xA9 passes as one two-byte character; a lone 0xE9 announces three bytes, runs past the
// end and fails. An empty text passes.
bool ValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80           ? 1
                                   : (c >> 5) == 0x6  ? 2
                                   : (c >> 4) == 0xe  ? 3
                                   : (c >> 3) == 0x1e ? 4
                                                      : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Latin-1 byte values equal their code points, so those from 0x80 up become two bytes: 0xE9 gives
// 0xC3 0xA9.
std::string Latin1ToUtf8(const std::string& bytes) {
    std::string out;
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if (c < 0x80) {
            out += b;
        } else {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

bool HasEightBit(const std::string& bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

// Passwords are kept as text (UTF-8). The program sends a password in the single-byte
// Latin-1 form where the text fits it, and as UTF-8 otherwise: both forms log in.
bool Market::CheckLogin(const std::string& user, const std::string& password) {
    // ASCII is the same in both encodings and needs one check. Other bytes can be ambiguous: 0xC3
    // 0xA9 is one character in UTF-8 and two in Latin-1, so a failed UTF-8 check is followed by
    // the Latin-1 reading.
    if (HasEightBit(password)) {
        if (ValidUtf8(password) && CheckLoginText(user, password)) {
            return true;
        }
        return CheckLoginText(user, Latin1ToUtf8(password));
    }
    return CheckLoginText(user, password);
}

// The lock covers only the lookup. The slow hash then works on the local record, so other requests
// can go on meanwhile.
bool Market::CheckLoginText(const std::string& user, const std::string& password) {
    std::optional<UserRecord> record;
    {
        std::lock_guard lock(m_mutex);
        RunDueBids();
        record = m_store.FindUser(user);
    }
    // The hash runs for unknown users too, so the answer time does not tell them apart.
    const std::string salt = record ? record->salt : std::string(32, '0');
    const int iterations = record ? record->iterations : PasswordIterations;
    const std::string hash = HashPassword(password, salt, iterations);
    return record && ConstantTimeEquals(hash, record->passwordHash);
}

// The caller holds m_mutex, so no other bid can come between the check and AddBid.
BidResult Market::PlaceLocked(const std::string& bidder, const ItemFacts& item, Cents amount,
                              int quantity, std::int64_t atMs) {
    BidResult result;
    std::vector<BidRecord> bids = m_store.BidsFor(item.item);
    const AuctionState before = ComputeState(item, bids);
    const std::int64_t clockMs = m_clock.NowMs();
    // An arrival moment counts only if it lies between 0 and the present; -1 or a future moment
    // becomes now. With the clock at 10000, 7000 stays 7000 and 12000 becomes 10000.
    const std::int64_t nowMs = atMs >= 0 && atMs <= clockMs ? atMs : clockMs;
    if (const auto problem = CheckBid(item, before, bids, bidder, amount, quantity, nowMs)) {
        result.outcome = *problem;
        result.view = MakeView(item, bids);
        return result;
    }
    BidRecord bid;
    bid.item = item.item;
    bid.bidder = bidder;
    bid.maxBid = amount;
    bid.quantity = quantity;
    bid.siteMs = nowMs;
    // The wall time goes back by the same delay: a bid for 7000 placed at 10000 is dated 3000 ms
    // before the present wall time.
    bid.wallMs = m_clock.WallMs() - (clockMs - nowMs);
    bid.id = m_store.AddBid(bid);
    // Adding the bid to the local list lets MakeView show the auction after it without a second
    // read. The outcome comes from that new state, so a stored bid may still be Outbid.
    bids.push_back(bid);
    result.view = MakeView(item, bids);
    result.outcome = OutcomeFor(result.view->state, bidder);
    return result;
}

BidResult Market::AcceptBid(const std::string& item, const std::string& key,
                            const std::string& user, const std::string& password,
                            const std::string& amount, const std::string& quantity) {
    // The default outcome is UnknownItem with no view, which is what the early returns for a bad
    // or missing item rely on.
    BidResult result;
    if (!ValidItemNumber(item)) {
        return result;
    }
    {
        // This block must end before CheckLogin, which locks the same mutex; one thread may not
        // lock a std::mutex twice. Looking for the item first spares the password hash when there
        // is none.
        std::lock_guard lock(m_mutex);
        RunDueBids();
        if (!m_store.FindItem(item)) {
            return result;
        }
    }
    if (!CheckLogin(user, password)) {
        result.outcome = BidOutcome::BadLogin;
        return result;
    }
    std::lock_guard lock(m_mutex);
    RunDueBids();
    const auto facts = m_store.FindItem(item);
    if (!facts) {
        return result;
    }
    const auto cents = ParseAmount(amount);
    const auto count = ParseQuantity(quantity);
    // Unreadable input is turned away before TakeKey is called, so it does not use up the key.
    if (!count) {
        result.outcome = BidOutcome::BadQuantity;
    } else if (!cents) {
        result.outcome = BidOutcome::BadAmount;
    } else {
        // A key is good once, for the item, amount and quantity it was issued for.
        const auto issued = m_store.TakeKey(HashKey(key));
        // The parsed values are compared, not the text. A key issued for 1050 cents is refused for
        // 1200.
        if (!issued || issued->used || issued->item != item || issued->amount != *cents ||
            issued->quantity != *count) {
            result.outcome = BidOutcome::BadKey;
        } else {
            return PlaceLocked(user, *facts, *cents, *count);
        }
    }
    result.view = MakeView(*facts, m_store.BidsFor(item));
    return result;
}

BidResult Market::PlaceBidAs(const std::string& bidder, const std::string& item, Cents amount,
                             int quantity) {
    std::lock_guard lock(m_mutex);
    RunDueBids();
    const auto facts = m_store.FindItem(item);
    if (!facts) {
        return {};
    }
    // No password is involved here; BadLogin stands for a bidder who does not exist.
    if (!m_store.FindUser(bidder)) {
        return {BidOutcome::BadLogin, MakeView(*facts, m_store.BidsFor(item))};
    }
    return PlaceLocked(bidder, *facts, amount, quantity);
}

std::optional<std::vector<ItemView>> Market::Running(const std::string& user, bool listed) {
    std::lock_guard lock(m_mutex);
    RunDueBids();
    if (!ValidUserId(user) || !m_store.FindUser(user)) {
        return std::nullopt;
    }
    std::vector<ItemView> views;
    const auto items = listed ? m_store.ItemsSoldBy(user) : m_store.ItemsBidOnBy(user);
    for (const ItemFacts& facts : items) {
        ItemView view = MakeView(facts, m_store.BidsFor(facts.item));
        if (!view.ended) {
            views.push_back(std::move(view));
        }
    }
    return views;
}

std::optional<std::vector<ItemView>> Market::ListedItems(const std::string& user) {
    return Running(user, true);
}

std::optional<std::vector<ItemView>> Market::BidItems(const std::string& user) {
    return Running(user, false);
}

// address is written only on Found. The login comes first, so a caller without one does not learn
// here whether a member exists.
EmailOutcome Market::Email(const std::string& member, const std::string& user,
                           const std::string& password, std::string& address) {
    if (!CheckLogin(user, password)) {
        return EmailOutcome::BadLogin;
    }
    std::lock_guard lock(m_mutex);
    RunDueBids();
    const auto record = m_store.FindUser(member);
    if (!record) {
        return EmailOutcome::UnknownMember;
    }
    address = record->email;
    return EmailOutcome::Found;
}

std::string Market::CreateUser(const NewUser& user) {
    if (!ValidUserId(user.id)) {
        return "user id must be 1 to 64 letters, digits, '.', '_' or '-'";
    }
    if (!ValidPassword(user.password)) {
        return "password must be 1 to 128 printable characters";
    }
    if (!ValidEmail(user.email)) {
        return "e-mail address is not valid";
    }
    if (user.rating < -99999 || user.rating > 999999) {
        return "rating out of range";
    }
    UserRecord record;
    record.id = user.id;
    record.salt = SecureRandomHex(16);
    record.iterations = PasswordIterations;
    record.passwordHash = HashPassword(user.password, record.salt, record.iterations);
    record.email = user.email;
    record.rating = user.rating;
    // The slow hash is done by now and holds up no other request. AddUser settles whether the id
    // is free.
    std::lock_guard lock(m_mutex);
    RunDueBids();
    if (!m_store.AddUser(record)) {
        return "user exists already";
    }
    return "";
}

// item is changed in place: the cleaned texts stay in it even when a check fails. Cleaning comes
// first so that the limits apply to the text that is stored.
std::string Market::CreateItem(ItemFacts& item) {
    item.title = CleanText(item.title);
    item.location = CleanText(item.location);
    item.description = CleanText(item.description);
    if (item.title.empty() || item.title.size() > 128) {
        return "title must be 1 to 128 characters";
    }
    // The program reads title and location as page text: markup would cut them.
    if (item.title.find_first_of("<>") != std::string::npos ||
        item.location.find_first_of("<>") != std::string::npos) {
        return "title and location may not contain '<' or '>'";
    }
    if (item.location.size() > 100) {
        return "location must be at most 100 characters";
    }
    if (item.description.size() > 8000) {
        return "description must be at most 8000 characters";
    }
    if (item.firstBid <= 0 || item.firstBid > MaxAmount) {
        return "first bid must be a positive amount";
    }
    // 0 means no reserve. Otherwise it must exceed the first bid: with a first bid of 500, a
    // reserve of 500 is refused and 501 passes.
    if (item.reserve != 0 && (item.reserve <= item.firstBid || item.reserve > MaxAmount)) {
        return "reserve must be above the first bid";
    }
    if (item.quantity < 1 || item.quantity > 10000) {
        return "quantity must be 1 to 10000";
    }
    if (item.quantity > 1 && item.reserve != 0) {
        return "a Dutch auction cannot have a reserve";
    }
    if (item.endTime <= item.startTime) {
        return "the auction must end after it starts";
    }
    if (!item.item.empty() && !ValidItemNumber(item.item)) {
        return "item number must be 8 or 9 digits";
    }
    std::lock_guard lock(m_mutex);
    RunDueBids();
    if (!m_store.FindUser(item.seller)) {
        return "seller is not a user";
    }
    // The number is chosen and used under one lock, so two items created at once cannot be given
    // the same one.
    if (item.item.empty()) {
        item.item = NextItemNumber(m_store.HighestItemNumber());
    }
    if (item.item.empty()) {
        return "no item number left";
    }
    if (!m_store.AddItem(item)) {
        return "item exists already";
    }
    return "";
}

std::vector<BidRecord> Market::AllBids() {
    std::lock_guard lock(m_mutex);
    RunDueBids();
    return m_store.AllBids();
}

std::vector<std::string> Market::UserIds() {
    std::lock_guard lock(m_mutex);
    RunDueBids();
    std::vector<std::string> ids;
    for (const UserRecord& user : m_store.AllUsers()) {
        ids.push_back(user.id);
    }
    return ids;
}

bool Market::UserExists(const std::string& id) {
    std::lock_guard lock(m_mutex);
    RunDueBids();
    return m_store.FindUser(id).has_value();
}

void Market::MoveClock(std::int64_t seconds) {
    MoveClockMs(seconds * 1000);
}

// Bids due by the old clock are placed before it moves. Those the jump makes due wait for the next
// call and keep their own moment. The total offset is saved, not the step: 1000 moved by 500 is
// stored as 1500.
void Market::MoveClockMs(std::int64_t ms) {
    std::lock_guard lock(m_mutex);
    RunDueBids();
    m_clock.SetOffsetMs(m_clock.OffsetMs() + ms);
    m_store.SetMeta(OffsetMetaName, std::to_string(m_clock.OffsetMs()));
}

void Market::SetClockOffsetMs(std::int64_t ms) {
    std::lock_guard lock(m_mutex);
    RunDueBids();
    m_clock.SetOffsetMs(ms);
    m_store.SetMeta(OffsetMetaName, std::to_string(m_clock.OffsetMs()));
}

bool Market::Empty() {
    std::lock_guard lock(m_mutex);
    RunDueBids();
    return m_store.Empty();
}

// The caller holds m_mutex. Each pass picks the earliest due bid without an outcome and gives it
// one, so no bid is placed twice and the loop ends.
void Market::RunDueBids() {
    const std::int64_t nowMs = m_clock.NowMs();
    while (true) {
        ScheduledBid* next = nullptr;
        for (ScheduledBid& bid : m_scheduled) {
            // The strict comparison of moments leaves ties in the order they were scheduled: bids
            // for 5000, 3000 and 3000 run second, third, first.
            if (!bid.outcome && bid.atMs <= nowMs && (next == nullptr || bid.atMs < next->atMs)) {
                next = &bid;
            }
        }
        if (next == nullptr) {
            return;
        }
        const auto facts = m_store.FindItem(next->item);
        if (!facts || !m_store.FindUser(next->bidder)) {
            next->outcome = BidOutcome::UnknownItem;
            continue;
        }
        next->outcome =
            PlaceLocked(next->bidder, *facts, next->amount, next->quantity, next->atMs).outcome;
    }
}

// Only the item and the bidder are checked now. The bidding rules apply when the bid falls due,
// and a refusal then shows in outcome, not in the returned text.
std::string Market::ScheduleBid(ScheduledBid& bid) {
    std::lock_guard lock(m_mutex);
    RunDueBids();
    if (!m_store.FindItem(bid.item)) {
        return "no such item";
    }
    if (!m_store.FindUser(bid.bidder)) {
        return "no such user";
    }
    bid.id = ++m_lastScheduledId;
    // RunDueBids skips a bid that has an outcome, so one left in the caller's struct must be
    // cleared.
    bid.outcome.reset();
    m_scheduled.push_back(bid);
    // A moment already past is placed now, as it arrived then.
    RunDueBids();
    // The lock keeps others from adding, so the last entry is still this bid. The caller gets its
    // id and, if it was already due, its outcome.
    bid = m_scheduled.back();
    return {};
}

std::vector<ScheduledBid> Market::ScheduledBids() {
    std::lock_guard lock(m_mutex);
    RunDueBids();
    return m_scheduled;
}
