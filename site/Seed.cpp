/*
 * Fills a market from a JSON catalogue, read from a file or passed in directly. Users go in first,
 * then items, then bids, because items name sellers and bids name both bidders and items. The
 * first bad entry stops the load with an exception.
 */
#include "Seed.h"

#include "SiteJson.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

using nlohmann::json;

namespace {

// Always throws, so callers need no return after it. Entries are counted from 1 in the message:
// index 0 reads as "#1".
void Fail(const char* what, std::size_t index, const std::string& error) {
    throw std::runtime_error(std::string("seed ") + what + " #" + std::to_string(index + 1) + ": " +
                             error);
}

} // namespace

void LoadSeed(Market& market, const json& seed) {
    if (!seed.is_object()) {
        throw std::runtime_error("seed: the catalogue must be a JSON object");
    }
    // Read once, so that all relative item times count from the same moment.
    const std::int64_t now = market.Clock().NowSeconds();
    // Stands in for a missing section. It must be a named object because the references below may
    // bind to it.
    const json empty = json::array();
    const json& users = seed.contains("users") ? seed["users"] : empty;
    const json& items = seed.contains("items") ? seed["items"] : empty;
    const json& bids = seed.contains("bids") ? seed["bids"] : empty;
    if (!users.is_array() || !items.is_array() || !bids.is_array()) {
        throw std::runtime_error("seed: users, items and bids must be arrays");
    }
    std::string error;
    for (std::size_t i = 0; i < users.size(); ++i) {
        // The FromJson call clears error first, so nothing lingers from the previous entry; the
        // market is asked only if the JSON was sound.
        const NewUser user = UserFromJson(users[i], error);
        if (error.empty()) {
            error = market.CreateUser(user);
        }
        if (!error.empty()) {
            Fail("user", i, error);
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        ItemFacts item = ItemFromJson(items[i], now, error);
        if (error.empty()) {
            error = market.CreateItem(item);
        }
        if (!error.empty()) {
            Fail("item", i, error);
        }
    }
    // Seed bids are placed now, in order, under the ordinary rules.
    for (std::size_t i = 0; i < bids.size(); ++i) {
        const json& bid = bids[i];
        if (!bid.is_object()) {
            Fail("bid", i, "a bid must be an object");
        }
        const auto amount = bid.contains("amount") ? AmountFromJson(bid["amount"]) : std::nullopt;
        const auto quantity = bid.contains("quantity") ? IntegerFromJson(bid["quantity"])
                                                       : std::optional<std::int64_t>(1);
        // A missing amount fails here, while a missing quantity has already become 1. The upper
        // limit also keeps the cast to int below lossless.
        if (!amount || !quantity || *quantity < 1 || *quantity > 100000) {
            Fail("bid", i, "amount and quantity must be numbers");
        }
        const BidResult result =
            market.PlaceBidAs(TextFromJson(bid, "bidder"), TextFromJson(bid, "item"), *amount,
                              static_cast<int>(*quantity));
        // Outbid counts as success too: a catalogue may hold bids that lose to an earlier, higher
        // one.
        if (result.outcome != BidOutcome::HighBidder && result.outcome != BidOutcome::Outbid) {
            Fail("bid", i, std::string("refused: ") + BidOutcomeName(result.outcome));
        }
    }
}

void LoadSeedFile(Market& market, const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read seed file " + path);
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false turns parse exceptions off; bad JSON comes back as a discarded value instead.
    const json seed = json::parse(text.str(), nullptr, false);
    if (seed.is_discarded()) {
        throw std::runtime_error("seed file " + path + " is not valid JSON");
    }
    LoadSeed(market, seed);
}
