#pragma once

#include <string.h>
#include <string>

// A prepared snipe as the bid dialog hands it over: the auction, the amount and quantity
// the user typed, and the bid key MakeBid gave for them. The key is wiped with the value.
struct PreparedSnipe {
    std::string itemNumber;
    std::string amount;
    std::string quantity;
    std::string key;

    PreparedSnipe() = default;
    PreparedSnipe(const PreparedSnipe&) = default;
    PreparedSnipe& operator=(const PreparedSnipe&) = default;
    ~PreparedSnipe() { explicit_bzero(key.data(), key.size()); }
};
