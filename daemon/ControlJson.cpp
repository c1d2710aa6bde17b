/*
 * Builds the JSON of the control interface's answers. One ToJson overload stands for each kind of
 * answer, and the list's overload uses the single auction's for its rows. JsonText then turns a
 * finished value into the text that is sent.
 */
#include "ControlJson.h"

nlohmann::json ToJson(const ControlAuction& auction) {
    // Starts as null so that the key is present in every answer: a client tests the value, not
    // whether the key exists.
    nlohmann::json snipe = nullptr;
    if (auction.snipe) {
        snipe = {{"amount", auction.snipe->amount},
                 {"quantity", auction.snipe->quantity},
                 {"lead_s", auction.snipe->leadS},
                 {"group", auction.snipe->group ? nlohmann::json(*auction.snipe->group)
                                                : nlohmann::json(nullptr)},
                 {"state", auction.snipe->state}};
    }
    nlohmann::json outcome = nullptr;
    if (auction.outcome) {
        outcome = {{"result", auction.outcome->result}, {"reason", auction.outcome->reason}};
    }
    return {{"item", auction.item},
            {"title", auction.title},
            {"url", auction.url},
            {"price", auction.price},
            {"bids", auction.bids},
            {"high_bidder", auction.highBidder},
            {"seller", auction.seller},
            {"quantity", auction.quantity},
            {"end_time", auction.endTime},
            {"time_left_s", auction.timeLeftS},
            {"ended", auction.ended},
            {"user_part", auction.userPart},
            {"snipe", snipe},
            {"outcome", outcome}};
}

nlohmann::json ToJson(const ControlAuctionList& list) {
    // An explicit array, so that an empty list is written as [] and not as null.
    nlohmann::json auctions = nlohmann::json::array();
    for (const ControlAuction& auction : list.auctions) {
        auctions.push_back(ToJson(auction));
    }
    return {{"offset_ms", list.offsetMs},
            {"generation", list.generation},
            {"auctions", std::move(auctions)}};
}

nlohmann::json ToJson(const ControlStatus& status) {
    nlohmann::json next = nullptr;
    if (status.next) {
        next = {{"item", status.next->item}, {"at", status.next->at}, {"in_s", status.next->inS}};
    }
    return {{"state", status.state},
            {"version", status.version},
            {"clock",
             {{"synced", status.synced},
              {"offset_ms", status.offsetMs},
              {"site_time", status.siteTime}}},
            {"armed", status.armed},
            {"next_snipe", next},
            {"status_text", status.statusText}};
}

nlohmann::json ToJson(const ControlAddResult& result) {
    nlohmann::json refused = nlohmann::json::array();
    for (const auto& [item, why] : result.refused) {
        // A braced list of pairs that each begin with a string becomes an object, here {"item":
        // ..., "why": ...}.
        refused.push_back({{"item", item}, {"why", why}});
    }
    return {{"added", result.added}, {"refused", std::move(refused)}, {"message", result.message}};
}

nlohmann::json ToJson(const ControlBidResult& result) {
    return {{"outcome", result.outcome}, {"message", result.message}};
}

nlohmann::json ToJson(const ControlLog& log) {
    return {{"month", log.month}, {"file", log.file}, {"entries", log.entries}};
}

std::string JsonText(const nlohmann::json& value) {
    // The default error handler throws on a byte that is not valid UTF-8, so one odd title would
    // cost the whole answer. The -1 keeps the text on one line, and false leaves characters beyond
    // ASCII unescaped.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
