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
    {1170, 0, &AuctionStats::ConfirmQuit},  {1180, 0, &AuctionStats::RequestStop},
    {1190, 0, &AuctionStats::ShowAboutBox}, {1200, 0, &AuctionStats::CollapseWindow},
    {1210, 0, &AuctionStats::ExpandWindow}, {1220, 0, &AuctionStats::MinimiseWindow},
    {1230, 0, &AuctionStats::ConfirmQuit},  {1250, 0, &AuctionStats::NextColorScheme},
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
