#pragma once

// The program-wide settings: one instance, owned by the main window, edited by the
// settings window, stored in ls.cfg. Plain C++ so that the file reader stays Qt-free.
struct ProgramSettings {
    bool NotifyAlmostOver = false; // "Notify me when an auction is almost over"
    bool TrackOwnListings = true;  // "Track my auction listings"
    bool TrackBidItems = true;     // "Track items that I have bid on"
    bool DeleteWhenOver = false;   // "Delete auctions when they are over"
    bool CheckOnStartup = true;    // "Check for new auctions on startup"
    int SnipeOffset = 25;          // seconds before the end
    // Desktop notifications of snipes, bids, outcomes and early warnings. Kept on its own
    // ls.cfg line, which files from before it lack (then on) and older readers skip.
    bool DesktopNotifications = true;

    bool operator==(const ProgramSettings&) const = default;
};
