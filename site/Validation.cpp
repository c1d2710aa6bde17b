/*
 * Decides which ids, addresses, item numbers and passwords are acceptable, and tidies free text.
 * The Valid functions only answer yes or no, while CleanText rewrites its input. Lengths are in
 * bytes, and the character tests use fixed ASCII ranges, so the locale has no effect.
 */
#include "Validation.h"

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

bool ValidUserId(std::string_view id) {
    if (id.empty() || id.size() > 64) {
        return false;
    }
    for (char c : id) {
        if (!IsAlnum(c) && c != '.' && c != '_' && c != '-') {
            return false;
        }
    }
    return true;
}

bool ValidEmail(std::string_view email) {
    if (email.size() < 3 || email.size() > 254) {
        return false;
    }
    const auto at = email.find('@');
    // Needs text on both sides of a single @: a@b passes, @ab, ab@ and a@b@c do not.
    if (at == std::string_view::npos || at == 0 || at + 1 == email.size() ||
        email.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    for (char c : email) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || c == '<' || c == '>' || c == '"' || c == '\'' || c == '&' ||
            c == '?' || c == '%' || c == '\\') {
            return false;
        }
    }
    return true;
}

bool ValidItemNumber(std::string_view item) {
    if (item.size() != 8 && item.size() != 9) {
        return false;
    }
    for (char c : item) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

bool ValidPassword(std::string_view password) {
    if (password.empty() || password.size() > 128) {
        return false;
    }
    for (char c : password) {
        // Unsigned, so that bytes from 128 up, as in UTF-8 letters, are not negative and pass.
        // Blanks pass too.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) {
            return false;
        }
    }
    return true;
}

std::string CleanText(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == ' ') {
            // A blank is only remembered here and written before the next visible character.
            // Leading ones are dropped as out is still empty, trailing ones are never written: "
            // a\n\tb " becomes "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
        }
        blank = false;
        out += c;
    }
    return out;
}
