#pragma once

#include <string.h>
#include <string>

// A prepared snipe as the bid dialog hands it over: the auction, the amount and quantity
// the user typed, the bid key MakeBid gave for them, and the snipe's own lead. The key is wiped
// with the value.
struct PreparedSnipe {
    std::string itemNumber;
    std::string amount;
    std::string quantity;
    std::string key;
    int lead = 0; // seconds before the end it goes out; 0: the program-wide SnipeOffset

    PreparedSnipe() = default;
    PreparedSnipe(const PreparedSnipe&) = default;
    PreparedSnipe& operator=(const PreparedSnipe&) = default;
    ~PreparedSnipe() { explicit_bzero(key.data(), key.size()); }
};
