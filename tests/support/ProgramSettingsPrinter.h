#pragma once

#include "ProgramSettings.h"

#include <ostream>

// How a test failure shows the program-wide settings, field by field.
inline void PrintTo(const ProgramSettings& s, std::ostream* out) {
    *out << "{NotifyAlmostOver " << s.NotifyAlmostOver << ", TrackOwnListings "
         << s.TrackOwnListings << ", TrackBidItems " << s.TrackBidItems << ", DeleteWhenOver "
         << s.DeleteWhenOver << ", CheckOnStartup " << s.CheckOnStartup << ", SnipeOffset "
         << s.SnipeOffset << ", DesktopNotifications " << s.DesktopNotifications << "}";
}
