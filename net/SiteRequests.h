#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every request of the auction site, built in one place. Inserted values are
// percent-encoded (all but letters, digits, '-', '_', '.', '~').
std::string PercentEncode(std::string_view value);

std::string ViewItemPath(std::string_view item);
std::string MakeBidPath(std::string_view item, std::string_view amount, std::string_view quantity);
// Clears a built request that holds the password from memory, and empties it.
void WipeSecret(std::string& secret);
std::string AcceptBidPath(std::string_view item, std::string_view key, std::string_view user,
                          std::string_view password, std::string_view amount,
                          std::string_view quantity);
// The length of AcceptBidPath for these values, worked out without building the
// request, so that no further copy of the password is made.
std::size_t AcceptBidPathLength(std::string_view item, std::string_view key, std::string_view user,
                                std::string_view password, std::string_view amount,
                                std::string_view quantity);
std::string TimeShowPath();
std::string ViewListedItemsPath(std::string_view user);
std::string ViewBidItemsPath(std::string_view user);
std::string ReturnUserEmailPath(std::string_view member, std::string_view user,
                                std::string_view password);

// 'http://host/aw-cgi/eBayISAPI.dll?ViewItem&item=N' for the browser.
std::string ItemPageUrl(std::string_view host, std::string_view item);
