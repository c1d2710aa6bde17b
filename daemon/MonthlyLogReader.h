#pragma once

#include "ControlBackend.h"

#include <string>

// A monthly log for the control interface: the snipe log ("snipeM_YY.txt") or the
// completed-auction log ("logM_YY.txt") of the month "YYYY-MM" (empty: this month, on the
// local calendar), its entries newest first. A month without a log has no entries;
// nullopt when month is not a month.
std::optional<ControlLog> ReadMonthlyLog(const std::string& folder, ControlLogKind kind,
                                         const std::string& month);
