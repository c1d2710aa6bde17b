#pragma once

#include <iosfwd>

// The user's part in an auction, as the record's UserStatus keeps it. The characters are
// the ones ls.cfg and the list's row text carry; a character read from elsewhere is kept
// as it came and counts as none of these.
enum class UserRole : char {
    NotInvolved = '0',
    Seller = '1',
    HighBidder = '2',
    Outbid = '3', // has bid, but the last reading did not show the user as high bidder
};

constexpr char UserRoleCode(UserRole role) {
    return static_cast<char>(role);
}

constexpr UserRole UserRoleFromCode(char code) {
    return static_cast<UserRole>(code);
}

// The user has bid on the auction, leading or not.
constexpr bool HasBid(UserRole role) {
    return role == UserRole::HighBidder || role == UserRole::Outbid;
}

std::ostream& operator<<(std::ostream& out, UserRole role);
