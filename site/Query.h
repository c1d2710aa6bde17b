#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A request target split into path and decoded query parameters.
struct Target {
    std::string path;
    std::string command; // the first query piece's name: "ViewItem" in '?ViewItem&item=1'
    std::vector<std::pair<std::string, std::string>> params;

    // The first value of name, or fallback.
    std::string Get(std::string_view name, std::string_view fallback = "") const;
    bool Has(std::string_view name) const;
};

// '%41' -> 'A', '+' -> ' '. Bad escapes stay as they are.
std::string PercentDecode(std::string_view text);

Target ParseTarget(std::string_view target);

// The target with the values of secret parameters (pass, token) replaced by '***',
// for the request log.
std::string MaskSecrets(std::string_view target);
