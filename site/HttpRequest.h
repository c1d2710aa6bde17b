#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method;
    std::string target;
    std::string version; // "HTTP/1.0", "HTTP/1.1", or empty for a bare request line
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case
    std::string body;

    bool Http11() const { return version == "HTTP/1.1"; }
    // The first header of that (lower-case) name, or empty.
    std::string Header(std::string_view name) const;
};
