#pragma once

#include "AuctionRecord.h"

#include <string>

class QWidget;

// The bid dialog's news for the desktop: a Bid Now's outcome (AcceptBid 1 to 7), or its
// reply lost. Queued to the main window by name, so that this library needs nothing of
// app/; a main window without the notifications is left alone.
void ReportBidOutcome(QWidget* mainWindow, const AuctionRecord& auction, const std::string& amount,
                      int outcome);
void ReportBidReplyLost(QWidget* mainWindow, const AuctionRecord& auction,
                        const std::string& amount);
