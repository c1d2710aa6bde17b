#pragma once

// How reading an auction's item page into its record ended. The numbers are the ones the
// program has always used for them.
enum class PageRead {
    Read = 1,         // read into the record
    NoConnection = 2, // no connection, or no usable reply (a failed read keeps the auction)
    NoSuchItem = 3,   // the site's own short page: the auction is gone
    TimedOut = 4,
    Unreadable = 6, // a page came but could not be read
    Stopped = 7,    // aborted for a quit request
};
