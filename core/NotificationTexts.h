#pragma once

#include "AuctionRecord.h"
#include "BidReplies.h"
#include "NotificationRules.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// What the desktop notifications say. Amounts appear as the site writes them ('$7.25').
namespace NotificationTexts {

// '7.25' -> '$7.25'; an amount that already has its currency sign stays as it is.
std::string SiteAmount(std::string_view amount);
// "TITLE (NUMBER)"; the number alone for an auction without a title.
std::string AuctionLabel(const AuctionRecord& auction);

std::string SnipeSentSummary(const AuctionRecord& auction);
std::string BidPlacedSummary(const AuctionRecord& auction);
// For an AcceptBid outcome (1 high bidder, 2 outbid, anything else refused for its reason).
// The user's maximum and the auction's price are named apart, so that the maximum never
// reads as a price: the price as last read from the item page (before this bid), left out
// where it is unknown or no longer says anything (outbid: the price is past the maximum).
std::string OutcomeBody(AcceptOutcome outcome, std::string_view maximum,
                        std::string_view lastPrice);
std::string ReplyLostBody(std::string_view maximum);

std::string OverSummary(AuctionEnd end, const AuctionRecord& auction);
std::string FinalPriceBody(std::string_view price);

std::string AtRiskSummary(const AuctionRecord& auction);
std::string RiskBody(SnipeRisk risk);
// Every cause at once, one sentence each: a later warning replaces the earlier one.
std::string RiskBody(const std::vector<SnipeRisk>& risks);

std::string AlmostOverSummary(const AuctionRecord& auction);
std::string AlmostOverBody(std::time_t secondsLeft);

} // namespace NotificationTexts
