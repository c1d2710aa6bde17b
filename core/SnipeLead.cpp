#include "SnipeLead.h"

std::optional<int> ReadLead(std::string_view typed) {
    while (!typed.empty() && typed.front() == ' ') {
        typed.remove_prefix(1);
    }
    while (!typed.empty() && typed.back() == ' ') {
        typed.remove_suffix(1);
    }
    if (typed.empty() || typed.size() > 6) {
        return std::nullopt;
    }
    int seconds = 0;
    for (const char c : typed) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        seconds = seconds * 10 + (c - '0');
    }
    if (!LeadInRange(seconds)) {
        return std::nullopt;
    }
    return seconds;
}

std::string LeadRefusal() {
    return "Send the snipe from " + std::to_string(MinSnipeLeadSeconds) + " to " +
           std::to_string(MaxSnipeLeadSeconds) + " seconds before the end.";
}
