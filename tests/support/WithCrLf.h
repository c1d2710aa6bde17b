#pragma once

#include <string>

// The same text as the site sends it on the wire, with CRLF line ends.
inline std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}
