// The command line, as NUL-separated arguments: every start is one of the kinds, a bad one
// says why, and --add hands over valid item numbers, each once.
#include "ReplyChecks.h"
#include "StartRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const std::vector<std::string> kSite{"127.0.0.1:8080"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    while (!text.empty()) {
        const std::size_t end = text.find('\0');
        arguments.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    const StartRequest request = ReadStartRequest(arguments, kSite);
    Check((request.kind == StartRequest::Kind::Bad) == !request.error.empty());
    Check((request.kind == StartRequest::Kind::Add) == !request.items.empty());
    Check(request.kind != StartRequest::Kind::Run || arguments.empty());
    Check(request.items.size() < arguments.size() || request.items.empty());
    std::unordered_set<std::string> seen;
    for (const std::string& item : request.items) {
        Check(ValidItemNumber(item) && seen.insert(item).second);
    }
    return 0;
}
