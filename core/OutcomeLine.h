#pragma once

#include "SnipeOutcome.h"

#include <string>
#include <string_view>

// The outcome's ls.cfg fields, after "4 outcome ": a word for the reason, then its facts
// separated by blanks ("outbid $31.00 30.00", "late 1767389999950 1767390000310",
// "refused login", "missed asleep", "earlieropen 123456789", "unknown replylost").
// An empty text is "-", a blank inside one "_".
std::string OutcomeFields(const SnipeOutcome& outcome);
// False, with outcome untouched, for fields that name no reason or lack its facts.
bool ReadOutcomeFields(std::string_view fields, SnipeOutcome& outcome);
