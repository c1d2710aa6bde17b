/*
 * Converts between JSON and the market's items, users and bids. Small readers turn one value into
 * cents, an integer or a text, and ItemFromJson and UserFromJson combine them into whole records.
 * Failures travel through the error text rather than exceptions: the caller must look at it before
 * using the returned record, which may be only partly filled. In the other direction, amounts are
 * written as plain decimal texts and times as seconds, with formatted dates added for reading.
 */
#include "SiteJson.h"

#include "PacificTime.h"

#include <cmath>

using nlohmann::json;

std::optional<Cents> AmountFromJson(const json& value) {
    if (value.is_string()) {
        return ParseAmount(value.get<std::string>());
    }
    if (value.is_number()) {
        const double dollars = value.get<double>();
        // The range is checked before the conversion, so the rounding below cannot overflow.
        // Exactly MaxAmount is still accepted.
        if (!std::isfinite(dollars) || dollars < 0 ||
            dollars * 100 > static_cast<double>(MaxAmount)) {
            return std::nullopt;
        }
        // Rounds instead of truncating, because binary fractions fall short: 19.99 * 100 gives
        // 1998.9999999999998, which a plain cast would turn into 1998 cents.
        return static_cast<Cents>(std::llround(dollars * 100));
    }
    return std::nullopt;
}

std::optional<std::int64_t> IntegerFromJson(const json& value) {
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Accepts a float only when it holds a whole number, so 3.0 gives 3 and 3.5 gives nothing.
        // Below 1e15 a double still represents every integer exactly.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
            return static_cast<std::int64_t>(d);
        }
        return std::nullopt;
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    const std::string text = value.get<std::string>();
    // At most 15 characters always fit in 64 bits, so stoll at the end cannot throw for range.
    if (text.empty() || text.size() > 15) {
        return std::nullopt;
    }
    std::size_t i = text[0] == '-' ? 1 : 0;
    // A lone minus sign has no digits and is refused.
    if (i == text.size()) {
        return std::nullopt;
    }
    for (std::size_t j = i; j < text.size(); ++j) {
        if (text[j] < '0' || text[j] > '9') {
            return std::nullopt;
        }
    }
    return std::stoll(text);
}

// A missing member and one of an unsuitable type both give an empty text. Integers are accepted
// too, so an item written as 1234 without quotes reads as "1234".
std::string TextFromJson(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) {
        return "";
    }
    if (it->is_string()) {
        return it->get<std::string>();
    }
    if (it->is_number_integer()) {
        return std::to_string(it->get<std::int64_t>());
    }
    return "";
}

namespace {

// Returns false both for an absent member and for a bad one; only the bad one sets error. In both
// cases out keeps its value, so callers put their default there first, and error is never cleared
// here.
bool ReadInteger(const json& object, const char* name, std::int64_t& out, std::string& error) {
    const auto it = object.find(name);
    if (it == object.end()) {
        return false;
    }
    const auto value = IntegerFromJson(*it);
    if (!value) {
        error = std::string(name) + " must be a whole number";
        return false;
    }
    out = *value;
    return true;
}

} // namespace

ItemFacts ItemFromJson(const json& object, std::int64_t now, std::string& error) {
    ItemFacts item;
    error.clear();
    if (!object.is_object()) {
        error = "an item must be an object";
        return item;
    }
    item.item = TextFromJson(object, "item");
    item.title = TextFromJson(object, "title");
    item.seller = TextFromJson(object, "seller");
    item.location = TextFromJson(object, "location");
    item.description = TextFromJson(object, "description");
    const auto firstBid = object.find("first_bid");
    const auto amount =
        firstBid == object.end() ? std::optional<Cents>() : AmountFromJson(*firstBid);
    // An absent first_bid ends up here as well, since it was turned into an empty optional above.
    if (!amount) {
        error = "first_bid must be an amount";
        return item;
    }
    item.firstBid = *amount;
    if (const auto reserve = object.find("reserve"); reserve != object.end()) {
        // Null and an empty text both mean no reserve, stored as 0. ItemToJson writes the empty
        // text for that case, so its output reads back the same.
        const bool none =
            reserve->is_null() || (reserve->is_string() && reserve->get<std::string>().empty());
        const auto cents = none ? std::optional<Cents>(0) : AmountFromJson(*reserve);
        if (!cents) {
            error = "reserve must be an amount";
            return item;
        }
        item.reserve = *cents;
    }
    std::int64_t quantity = 1;
    ReadInteger(object, "quantity", quantity, error);
    if (!error.empty()) {
        return item;
    }
    // Checked while still 64 bits wide, so the cast to int below cannot lose anything.
    if (quantity < 1 || quantity > 10000) {
        error = "quantity must be 1 to 10000";
        return item;
    }
    item.quantity = static_cast<int>(quantity);
    // Every time and offset bounded first, so that neither the sums here nor the
    // milliseconds made of them later can overflow.
    constexpr std::int64_t timeLimit = 1000LL * 366 * 86400;
    const auto readTime = [&](const char* name, std::int64_t& out) {
        std::int64_t value = 0;
        if (!ReadInteger(object, name, value, error)) {
            return false;
        }
        if (value < -timeLimit || value > timeLimit) {
            error = std::string(name) + " is out of range";
            return false;
        }
        out = value;
        return true;
    };
    std::int64_t start = now, end = 0, offset = 0;
    // The relative form is read first and the absolute one second, so start_time wins when both
    // are given. With now at 1000, a starts_in of -60 gives 940; with neither, the auction starts
    // now. The end follows the same order but has no default.
    if (readTime("starts_in", offset)) {
        start = now + offset;
    }
    readTime("start_time", start);
    bool hasEnd = false;
    if (readTime("ends_in", offset)) {
        end = now + offset;
        hasEnd = true;
    }
    if (readTime("end_time", end)) {
        hasEnd = true;
    }
    // One check covers all four reads, because a later good value does not clear an earlier error.
    // It comes before the hasEnd test so that a malformed end is reported as such and not as
    // missing.
    if (!error.empty()) {
        return item;
    }
    if (!hasEnd) {
        error = "ends_in or end_time is required";
        return item;
    }
    item.startTime = start;
    item.endTime = end;
    return item;
}

NewUser UserFromJson(const json& object, std::string& error) {
    NewUser user;
    error.clear();
    if (!object.is_object()) {
        error = "a user must be an object";
        return user;
    }
    user.id = TextFromJson(object, "id");
    user.password = TextFromJson(object, "password");
    user.email = TextFromJson(object, "email");
    // The made-up address needs an ID, so without one the email stays empty.
    if (user.email.empty() && !user.id.empty()) {
        user.email = user.id + "@example.com";
    }
    std::int64_t rating = 0;
    ReadInteger(object, "rating", rating, error);
    // The rating is clamped, not refused: 2000000 becomes 1000000. A rating that is not a whole
    // number sets error and leaves 0.
    user.rating =
        static_cast<int>(std::max<std::int64_t>(-100000, std::min<std::int64_t>(rating, 1000000)));
    return user;
}

// A reserve of 0 counts as met, while a real one also needs at least one bid. seconds_left is a
// plain difference and turns negative once the end has passed.
json ItemToJson(const ItemView& view) {
    const ItemFacts& f = view.facts;
    const AuctionState& s = view.state;
    json winners = json::array();
    for (const DutchWinner& w : s.winners) {
        winners.push_back(
            {{"bidder", w.bidder}, {"quantity", w.quantity}, {"bid", FormatPlain(w.bid)}});
    }
    return {
        {"item", f.item},
        {"title", f.title},
        {"seller", f.seller},
        {"seller_rating", view.sellerRating},
        {"location", f.location},
        {"description", f.description},
        {"first_bid", FormatPlain(f.firstBid)},
        {"reserve", f.reserve ? FormatPlain(f.reserve) : ""},
        {"quantity", f.quantity},
        {"dutch", f.Dutch()},
        {"start_time", f.startTime},
        {"end_time", f.endTime},
        {"starts", FormatSiteDate(f.startTime)},
        {"ends", FormatSiteDate(f.endTime)},
        {"price", FormatPlain(s.price)},
        {"bid_count", s.bidCount},
        {"high_bidder", s.highBidder},
        {"high_bidder_rating", view.highBidderRating},
        {"reserve_met", f.reserve == 0 || (s.bidCount > 0 && s.reserveMet)},
        {"minimum_bid", FormatPlain(s.minimumNext)},
        {"winners", winners},
        {"ended", view.ended},
        {"seconds_left", f.endTime - view.now},
    };
}

// Both clocks are kept in milliseconds, unlike the item times, which are in seconds.
json BidToJson(const BidRecord& bid) {
    return {{"id", bid.id},
            {"item", bid.item},
            {"bidder", bid.bidder},
            {"max_bid", FormatPlain(bid.maxBid)},
            {"quantity", bid.quantity},
            {"site_ms", bid.siteMs},
            {"wall_ms", bid.wallMs}};
}
