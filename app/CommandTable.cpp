// The one place that routes command ids to their operations: the buttons, the list's
// popup menu and double-click, and the commands posted by the secondary windows. A
// command that needs nothing of the window goes to the session directly; one that acts
// on the selected auction or asks first is the window's, which then hands it over.
#include "AuctionStats.h"

namespace {

struct CommandRoute {
    int id;
    int notification; // 0 for commands; Control::DoubleClick is the list's double-click
    void (*operation)(AuctionStats& window);
};

// The window's own operation.
template <void (AuctionStats::*Operation)()> void Window(AuctionStats& window) {
    (window.*Operation)();
}

// The session's command, as it is.
template <void (WatchSession::*Operation)()> void Session(AuctionStats& window) {
    (window.Session().*Operation)();
}

constexpr CommandRoute kRoutes[] = {
    {Command::Quit, 0, &Window<&AuctionStats::ConfirmQuit>},
    {Command::Stop, 0, &Session<&WatchSession::RequestStop>},
    {Command::About, 0, &Window<&AuctionStats::ShowAboutBox>},
    {Command::Collapse, 0, &Window<&AuctionStats::CollapseWindow>},
    {Command::Expand, 0, &Window<&AuctionStats::ExpandWindow>},
    {Command::Minimise, 0, &Window<&AuctionStats::MinimiseWindow>},
    {Command::CloseBox, 0, &Window<&AuctionStats::ConfirmQuit>},
    {Command::NextColorScheme, 0, &Window<&AuctionStats::NextColorScheme>},
    // the watch list and the clock
    {Command::AddAuction, 0, &Window<&AuctionStats::AddAuctionCommand>},
    {Command::PasteAuction, 0, &Window<&AuctionStats::PasteAuction>},
    {Command::UpdateAuction, 0, &Window<&AuctionStats::UpdateSelectedAuction>},
    {Control::AuctionList, Control::DoubleClick, &Window<&AuctionStats::UpdateSelectedAuction>},
    {Command::DeleteAuction, 0, &Window<&AuctionStats::DeleteSelectedAuction>},
    {Command::DeleteAllAuctions, 0, &Session<&WatchSession::DeleteAllAuctions>},
    {Command::SyncClock, 0, &Session<&WatchSession::SyncClockCommand>},
    // the account, tracking and the secondary windows
    {Command::ShowDetails, 0, &Window<&AuctionStats::ShowDetails>},
    {Command::OpenItemPage, 0, &Window<&AuctionStats::OpenItemPage>},
    {Command::ViewEndedAuctions, 0, &Window<&AuctionStats::OpenAuctionViewer>},
    {Command::ViewSnipes, 0, &Window<&AuctionStats::OpenSnipeViewer>},
    {Command::OpenSettings, 0, &Window<&AuctionStats::OpenSettings>},
    {Command::CheckNewAuctions, 0, &Session<&WatchSession::CheckNewAuctions>},
    // bidding and sniping
    {Command::OpenBidDialog, 0, &Window<&AuctionStats::OpenBidDialog>},
    {Command::CancelSnipe, 0, &Window<&AuctionStats::CancelSelectedSnipe>},
    {Command::SnipeGroup, 0, &Window<&AuctionStats::AssignSnipeGroup>},
};

} // namespace

bool AuctionStats::DispatchCommand(int id, int notification) {
    for (const CommandRoute& route : kRoutes) {
        if (route.id == id && route.notification == notification) {
            route.operation(*this);
            return true;
        }
    }
    return false;
}
