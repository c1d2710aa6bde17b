#pragma once

#include "SnipeOutcome.h"

#include <cstdint>
#include <string>

// The outcome's reason in a buyer's words, one line: what the details window, the
// notification, both logs, the row's tooltip and its spoken text say. A snipe that never
// went out reads "Not sent: ...", an outbid one says "outbid". Empty for no reason.
namespace OutcomeTexts {

std::string Line(const SnipeOutcome& outcome);
// The site clock's moment in milliseconds as this computer's clock shows it, 21:39:59.95.
std::string SiteMoment(std::int64_t siteMs);
// The reason is final: the auction ended, or the snipe will never be sent.
bool Final(const SnipeOutcome& outcome);
// The reason tells of a snipe that never went out.
bool NotSent(const SnipeOutcome& outcome);

} // namespace OutcomeTexts
