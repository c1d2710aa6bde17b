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
    {Command::Quit, 0, &AuctionStats::ConfirmQuit},
    {Command::Stop, 0, &AuctionStats::RequestStop},
    {Command::About, 0, &AuctionStats::ShowAboutBox},
    {Command::Collapse, 0, &AuctionStats::CollapseWindow},
    {Command::Expand, 0, &AuctionStats::ExpandWindow},
    {Command::Minimise, 0, &AuctionStats::MinimiseWindow},
    {Command::CloseBox, 0, &AuctionStats::ConfirmQuit},
    {Command::NextColorScheme, 0, &AuctionStats::NextColorScheme},
    // the watch list and the clock
    {Command::AddAuction, 0, &AuctionStats::AddAuctionCommand},
    {Command::PasteAuction, 0, &AuctionStats::PasteAuction},
    {Command::UpdateAuction, 0, &AuctionStats::UpdateSelectedAuction},
    {Control::AuctionList, Control::DoubleClick, &AuctionStats::UpdateSelectedAuction},
    {Command::DeleteAuction, 0, &AuctionStats::DeleteSelectedAuction},
    {Command::DeleteAllAuctions, 0, &AuctionStats::DeleteAllAuctions},
    {Command::SyncClock, 0, &AuctionStats::SyncClockCommand},
    // the account, tracking and the secondary windows
    {Command::ShowDetails, 0, &AuctionStats::ShowDetails},
    {Command::OpenItemPage, 0, &AuctionStats::OpenItemPage},
    {Command::ViewEndedAuctions, 0, &AuctionStats::OpenAuctionViewer},
    {Command::ViewSnipes, 0, &AuctionStats::OpenSnipeViewer},
    {Command::OpenSettings, 0, &AuctionStats::OpenSettings},
    {Command::CheckNewAuctions, 0, &AuctionStats::CheckNewAuctions},
    // bidding and sniping
    {Command::OpenBidDialog, 0, &AuctionStats::OpenBidDialog},
    {Command::CancelSnipe, 0, &AuctionStats::CancelSelectedSnipe},
    {Command::SnipeGroup, 0, &AuctionStats::AssignSnipeGroup},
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
