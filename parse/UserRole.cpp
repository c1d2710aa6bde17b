#include "UserRole.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, UserRole role) {
    switch (role) {
    case UserRole::NotInvolved:
        return out << "NotInvolved";
    case UserRole::Seller:
        return out << "Seller";
    case UserRole::HighBidder:
        return out << "HighBidder";
    case UserRole::Outbid:
        return out << "Outbid";
    }
    // A code from a damaged file is kept as it came: show it as the character it is.
    const auto code = static_cast<unsigned char>(UserRoleCode(role));
    out << "UserRole(";
    if (code >= 32 && code <= 126) {
        out << '\'' << static_cast<char>(code) << '\'';
    } else {
        out << static_cast<int>(code);
    }
    return out << ')';
}
