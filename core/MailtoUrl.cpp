/*
 * Turns a Latin-1 address into a mailto URL one character at a time, copying it, escaping it, or
 * escaping its two UTF-8 bytes.
 */
#include "MailtoUrl.h"

namespace {
bool NeedsEncoding(unsigned char c) {
    // Blank and control characters, DEL (0x7F) and everything above it.
    if (c <= 0x20 || c >= 0x7F) {
        return true;
    }
    switch (c) {
    case '?':
    case '&':
    case '%':
    case '#':
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        return false;
    }
}

void AppendEscaped(std::string& out, unsigned char c) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    out += '%';
    // High four bits first, then the low four: 0x20 gives "%20".
    out += Hex[c >> 4];
    out += Hex[c & 0x0F];
}
} // namespace

std::string MailtoUrl(std::string_view address) {
    std::string url = "mailto:";
    url.reserve(url.size() + address.size());
    for (char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        // For example 0xE9 becomes 0xC3 and 0xA9, written "%C3%A9".
        if (c >= 0x80) {
            // A Latin-1 character as its two UTF-8 bytes.
            AppendEscaped(url, static_cast<unsigned char>(0xC0 | (c >> 6)));
            AppendEscaped(url, static_cast<unsigned char>(0x80 | (c & 0x3F)));
        } else if (NeedsEncoding(c)) {
            AppendEscaped(url, c);
        } else {
            url += ch;
        }
    }
    return url;
}
