/*
 * Splits a request target into a decoded path, a command and parameters, and makes a masked copy
 * of a target for logging. Both walks cut the raw text at '&' and '=' before decoding anything, so
 * an encoded '%26' in a value never splits it. ParseTarget stores decoded text, while MaskSecrets
 * copies the raw pieces and decodes a name just to judge it.
 */
#include "Query.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Compares the decoded name, so 'p%61ss' is masked like 'pass'. Case counts: 'Pass' is not
// matched.
bool IsSecret(std::string_view name) {
    const std::string decoded = PercentDecode(name);
    return decoded == "pass" || decoded == "password" || decoded == "token";
}

} // namespace

// Decodes once only: '%2541' gives '%41', not 'A'. An escape cut short by the end of the text,
// such as '%4', is copied as it stands.
std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// A parameter that is present but empty returns the empty string, not the fallback; Has tells the
// two cases apart.
std::string Target::Get(std::string_view name, std::string_view fallback) const {
    for (const auto& [key, value] : params) {
        if (key == name) {
            return value;
        }
    }
    return std::string(fallback);
}

bool Target::Has(std::string_view name) const {
    for (const auto& [key, value] : params) {
        if (key == name) {
            return true;
        }
    }
    return false;
}

Target ParseTarget(std::string_view target) {
    Target out;
    const auto question = target.find('?');
    out.path = PercentDecode(target.substr(0, question));
    if (question == std::string_view::npos) {
        return out;
    }
    std::string_view query = target.substr(question + 1);
    const auto hash = query.find('#');
    if (hash != std::string_view::npos) {
        query = query.substr(0, hash);
    }
    bool first = true;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        const auto eq = piece.find('=');
        std::string name = PercentDecode(piece.substr(0, eq));
        std::string value =
            eq == std::string_view::npos ? std::string() : PercentDecode(piece.substr(eq + 1));
        // The first piece names the command even when it has a value: '?item=1' gives the command
        // 'item'. It also joins params below, so name is copied here before it is moved.
        if (first) {
            out.command = name;
        }
        first = false;
        // Pieces without a name, as in '&&' or '=5', are dropped.
        if (!name.empty()) {
            out.params.emplace_back(std::move(name), std::move(value));
        }
        if (amp == std::string_view::npos) {
            break;
        }
        query.remove_prefix(amp + 1);
    }
    return out;
}

std::string MaskSecrets(std::string_view target) {
    const auto question = target.find('?');
    if (question == std::string_view::npos) {
        return std::string(target);
    }
    std::string out(target.substr(0, question + 1));
    std::string_view query = target.substr(question + 1);
    bool first = true;
    // Runs once more after a trailing '&', so that the copy keeps it, unlike the loop in
    // ParseTarget.
    while (true) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        if (!first) {
            out += '&';
        }
        first = false;
        const auto eq = piece.find('=');
        // Everything from the first '=' to the next '&' is replaced: 'pass=a=b' becomes
        // 'pass=***'.
        if (eq != std::string_view::npos && IsSecret(piece.substr(0, eq))) {
            out += piece.substr(0, eq + 1);
            out += "***";
        } else {
            out += piece;
        }
        if (amp == std::string_view::npos) {
            break;
        }
        query.remove_prefix(amp + 1);
    }
    return out;
}
