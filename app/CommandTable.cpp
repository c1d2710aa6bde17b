// The one place that routes command ids to their operations: the buttons, the list's
// popup menu and double-click, and the commands posted by the secondary windows.
#include "AuctionStats.h"

namespace {

struct CommandRoute {
    int id;
    int notification; // 0 for commands; 2 is the list's double-click
    void (AuctionStats::*operation)();
};

constexpr CommandRoute kRoutes[] = {
    {1170, 0, &AuctionStats::ConfirmQuit},
    {1180, 0, &AuctionStats::RequestStop},
    {1190, 0, &AuctionStats::ShowAboutBox},
    {1200, 0, &AuctionStats::CollapseWindow},
    {1210, 0, &AuctionStats::ExpandWindow},
    {1220, 0, &AuctionStats::MinimiseWindow},
    {1230, 0, &AuctionStats::ConfirmQuit},
    {1250, 0, &AuctionStats::NextColorScheme},
    // the watch list and the clock
    {1120, 0, &AuctionStats::AddAuctionCommand},
    {605, 0, &AuctionStats::PasteAuction},
    {603, 0, &AuctionStats::UpdateSelectedAuction},
    {200, 2, &AuctionStats::UpdateSelectedAuction},
    {14, 0, &AuctionStats::DeleteSelectedAuction},
    {22, 0, &AuctionStats::DeleteAllAuctions},
    {1140, 0, &AuctionStats::SyncClock},
    // the account, tracking and the secondary windows
    {13, 0, &AuctionStats::ApplyAccount},
    {18, 0, &AuctionStats::ShowDetails},
    {606, 0, &AuctionStats::OpenItemPage},
    {610, 0, &AuctionStats::OpenAuctionViewer},
    {611, 0, &AuctionStats::OpenSnipeViewer},
    {801, 0, &AuctionStats::EmailMember},
    {1100, 0, &AuctionStats::OpenSettings},
    {1130, 0, &AuctionStats::CheckNewAuctions},
    // bidding and sniping
    {608, 0, &AuctionStats::OpenBidDialog},
    {609, 0, &AuctionStats::CancelSelectedSnipe},
    {901, 0, &AuctionStats::StoreSnipe},
    {902, 0, &AuctionStats::NoteBidPlaced},
};

} // namespace

bool AuctionStats::DispatchCommand(int id, int notification) {
    for (const CommandRoute& route : kRoutes) {
        if (route.id == id && route.notification == notification) {
            (this->*route.operation)();
            return true;
        }
    }
    return false;
}
