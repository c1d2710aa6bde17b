#pragma once
// The ids the program's parts speak to each other with: commands (buttons, the list's popup
// menu, posted by the secondary windows), status-line codes, timer numbers, hyperlink ids.
namespace Command {
constexpr int ApplyAccount = 13;  // the settings window's account change, when it waits for Busy
constexpr int DeleteAuction = 14; // popup "Delete this auction"
constexpr int ShowDetails = 18;   // popup "Details..."
constexpr int DeleteAllAuctions = 22; // popup "Delete all Items"
constexpr int UpdateAuction = 603;    // popup "Update this auction"; also the list's double-click
constexpr int PasteAuction = 605;
constexpr int OpenItemPage = 606;  // popup "Open Browser to this auction"
constexpr int OpenBidDialog = 608; // popup "Bid / set up snipe"
constexpr int CancelSnipe = 609;
constexpr int ViewEndedAuctions = 610;
constexpr int ViewSnipes = 611;
constexpr int SnipeGroup = 612; // popup "Snipe group...": the selected snipe's group
constexpr int OpenSettings = 1100;
constexpr int AddAuction = 1120;
constexpr int CheckNewAuctions = 1130;
constexpr int SyncClock = 1140;
constexpr int Quit = 1170; // tool bar
constexpr int Stop = 1180;
constexpr int About = 1190;
constexpr int Collapse = 1200;
constexpr int Expand = 1210;
constexpr int Minimise = 1220;
constexpr int CloseBox = 1230; // title bar; quits as Quit does
constexpr int NextColorScheme = 1250;
} // namespace Command
namespace Control {
constexpr int AuctionList = 200; // the list control
constexpr int DoubleClick = 2;   // its notification for a double-click
} // namespace Control
namespace Status {
constexpr int Clear = 0;      // with total 0: the blank line
constexpr int Listings = 100; // with listsFlag: "updating listings"
constexpr int BidList = 101;  // with listsFlag: "updating bid list"
constexpr int SyncingClock = 1000;
constexpr int AddingAuction = 1001;
constexpr int UpdatingAuction = 1002;
constexpr int GettingEmail = 1003;
constexpr int CommandsWaiting = 1004;  // with the number of commands waiting for Busy
constexpr int SyncingClockWide = 1005; // with the clock's range in ms, still too wide
} // namespace Status
namespace Timer {
constexpr int Update = 1;             // the minute update (one-shot, re-armed)
constexpr int Tracking = 2;           // bid list and listings every 45 minutes
constexpr int StartupCheck = 4;       // once, 300 ms after set-up
constexpr int Clock = 5;              // every second: clock, sleep guard, snipe trigger
constexpr int DetailsCountdown = 6;   // details window
constexpr int BidDialogCountdown = 7; // bid dialog
} // namespace Timer
namespace Link {
constexpr int Seller = 1001; // details window
constexpr int HighBidder = 1003;
} // namespace Link
