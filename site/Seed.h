#pragma once

#include "Market.h"

#include <nlohmann/json.hpp>
#include <string>

// Fills an empty market from a catalogue: {"users": [...], "items": [...], "bids": [...]}.
// Throws std::runtime_error naming the entry that is wrong.
void LoadSeed(Market& market, const nlohmann::json& seed);
void LoadSeedFile(Market& market, const std::string& path);

struct DemoSeed {
    nlohmann::json catalogue;
    std::string user;     // the demo user's ID
    std::string password; // and password, to print on start
};

// A dozen auctions ending from minutes to days after now, some Dutch, some with a
// reserve; the demo user sells one and has bid on two. password empty: a random one.
DemoSeed MakeDemoSeed(const std::string& password = "");
