// Dropped, pasted and handed-over text: whatever it holds, what is found are valid item
// numbers, each once, no more than one hand-over takes, and junk cut for the message.
#include "ItemReferences.h"
#include "ReplyChecks.h"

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

const std::vector<std::string> kSite{"127.0.0.1:8080", "10.0.0.1", ""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ItemReferences found = FindItemReferences(text, kSite);
    Check(found.items.size() <= MostItemsAtOnce && found.junk.size() <= MostItemsAtOnce);
    Check(found.itemsLeftOut == 0 || found.items.size() == MostItemsAtOnce);
    Check(found.junkLeftOut == 0 || found.junk.size() == MostItemsAtOnce);
    std::unordered_set<std::string> seen;
    for (const std::string& item : found.items) {
        Check(ValidItemNumber(item) && seen.insert(item).second);
    }
    for (const std::string& piece : found.junk) {
        Check(!piece.empty() && piece.size() <= 43);
    }
    const std::string number = ItemNumberOfUrl(text, kSite);
    for (const char c : number) {
        Check(c >= '0' && c <= '9');
    }
    return 0;
}
