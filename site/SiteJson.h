#pragma once

#include "AuctionTypes.h"
#include "Market.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The JSON shapes shared by the seed file and the admin interface.

// An amount: a text ('12.50', '$1,250.00') or a number of dollars (12.5).
std::optional<Cents> AmountFromJson(const nlohmann::json& value);
// An integer: a number or a text of digits (query parameters are texts).
std::optional<std::int64_t> IntegerFromJson(const nlohmann::json& value);
std::string TextFromJson(const nlohmann::json& object, const char* name);

// item (optional), title, seller, location, description, first_bid, reserve, quantity,
// and the times: start_time/end_time (seconds since 1970, site clock) or
// starts_in/ends_in (seconds from now; starts_in may be negative). Empty error on success.
ItemFacts ItemFromJson(const nlohmann::json& object, std::int64_t now, std::string& error);
NewUser UserFromJson(const nlohmann::json& object, std::string& error);

nlohmann::json ItemToJson(const ItemView& view);
nlohmann::json BidToJson(const BidRecord& bid);
