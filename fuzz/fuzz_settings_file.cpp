// A damaged or hostile ls.cfg must load what it can and never crash; whatever was read
// must write out as a file that reads back whole, with nothing damaged, and writes out
// again as the very same file.
#include "SettingsFileFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool Terminated(const char* field, std::size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto settings = std::make_unique<StoredSettings>(StartValues());
    ReadSettingsText(std::string_view(reinterpret_cast<const char*>(data), size), *settings);

    Check(settings->AuctionCount >= 0 && settings->AuctionCount <= MaxWatchedAuctions);
    Check(Terminated(settings->UserId, sizeof settings->UserId));
    Check(Terminated(settings->LegacyPassword, sizeof settings->LegacyPassword));
    bool anySnipe = false;
    for (int i = 0; i < settings->AuctionCount; ++i) {
        const AuctionRecord& r = settings->Auctions[i];
        Check(r.ItemNumber[0] != '\0' && Terminated(r.ItemNumber, sizeof r.ItemNumber));
        Check(Terminated(r.Title, sizeof r.Title) && Terminated(r.BidKey, sizeof r.BidKey));
        Check(Terminated(r.SnipeMaxBid, sizeof r.SnipeMaxBid));
        Check(Terminated(r.SnipeQuantity, sizeof r.SnipeQuantity));
        Check(r.SnipeScheduled == 0 || r.SnipeScheduled == 1);
        anySnipe = anySnipe || r.SnipeScheduled == 1;
    }
    Check(settings->SnipePending == anySnipe);

    const std::string text = WriteSettingsText(*settings);
    auto again = std::make_unique<StoredSettings>(StartValues());
    Check(ReadSettingsText(text, *again));
    Check(again->AuctionCount == settings->AuctionCount);
    Check(again->Damaged.empty());
    Check(WriteSettingsText(*again) == text);
    return 0;
}
