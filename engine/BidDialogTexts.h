#pragma once

#include "AuctionRecord.h"
#include "BidAmount.h"
#include "BidReplies.h"

#include <QString>
#include <ctime>

// The texts the bid dialog shows and the messages it answers with, in one place; a
// snipe prepared without the dialog is refused in the same words.
namespace BidDialogTexts {

// An auction counts as Dutch when its current-bid text says so.
bool IsDutch(const AuctionRecord& auction);

// The amount the dialog proposes: the lowest or first bid of a Dutch auction, the next
// minimum bid over a current price, else the first bid; without the currency sign.
QString PrefilledAmount(const AuctionRecord& auction);

QString ItemLine(const AuctionRecord& auction);
// "       Current High Bid : $12.50  (reserve met)"
QString CurrentBidLine(const AuctionRecord& auction);
QString Prompt(bool dutch);
QString TimeLeft(const AuctionRecord& auction, std::time_t clockOffset);

// Shown in the current-bid line while a request is in flight.
QString SubmittingText();
QString ConfirmingText();
QString GettingKeyText();
// While the auction's page waits for another operation to end, and then is read.
QString ReadingAuctionText();
// While the item page decides a Bid Now whose reply did not tell.
QString CheckingOutcomeText();

QString ConnectFailedText();
QString BidErrorTitle();
// MakeBid problem codes 2, 3 and anything else (no key included).
QString BidNowProblemText(int makeBidCode);
QString SnipeProblemText(int makeBidCode);
// AcceptBid outcomes 1 to 7.
QString AcceptOutcomeText(AcceptOutcome outcome);
// The reply did not tell and the item page does not show the user as high bidder.
QString UnconfirmedBidText();

// What is wrong with the typed amount (any form but Ok).
QString AmountProblemText(const AmountCheck& check);
// The AcceptBid request would not fit the fetcher's request buffer.
QString RequestTooLongText(bool snipe);

} // namespace BidDialogTexts
