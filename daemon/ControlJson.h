#pragma once

#include "ControlBackend.h"

#include <nlohmann/json.hpp>

// The control interface's JSON, as lotsentryd(1) documents it.
nlohmann::json ToJson(const ControlAuction& auction);
nlohmann::json ToJson(const ControlAuctionList& list);
nlohmann::json ToJson(const ControlStatus& status);
nlohmann::json ToJson(const ControlAddResult& result);
nlohmann::json ToJson(const ControlBidResult& result);
nlohmann::json ToJson(const ControlLog& log);

// Text for the wire: bytes that are not UTF-8 (a title as the site sent it) are replaced.
std::string JsonText(const nlohmann::json& value);
