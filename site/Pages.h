#pragma once

#include "AuctionTypes.h"
#include "Market.h"

#include <string>
#include <vector>

// The site's pages, in the shapes the program's readers take apart: one label or value
// per line, no indentation, the markers ("/FORM", "Review bid for", "Pacific Time",
// lowercase table rows) where the readers look for them.

std::string ItemPage(const ItemView& view);
std::string NoSuchItemPage(const std::string& item);
std::string LandingPage(const std::vector<ItemView>& views, std::int64_t now);
std::string NotFoundPage();

std::string MakeBidReviewPage(const ItemView& view, Cents amount, int quantity,
                              const std::string& key);
std::string MakeBidProblemPage(BidOutcome problem, const ItemView* view, const std::string& item);
std::string AcceptBidPage(BidOutcome outcome, const ItemView* view, const std::string& item);

std::string TimeShowPage(std::int64_t now);

std::string ListPage(const std::string& heading, const std::string& user,
                     const std::vector<ItemView>& views);
std::string ListInvalidUserPage(const std::string& user);

std::string EmailFoundPage(const std::string& member, const std::string& address);
std::string EmailBadLoginPage();
std::string EmailUnknownMemberPage(const std::string& member);

// '2 days, 3 hours +' ... 'Auction has ended.'
std::string TimeLeftText(std::int64_t secondsLeft);
