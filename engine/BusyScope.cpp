#include "BusyScope.h"

#include <algorithm>
#include <utility>

bool WaitingCommands::Add(int kind, std::string item) {
    if (Waiting(kind)) {
        return false;
    }
    m_entries.push_back(Entry{kind, std::move(item)});
    return true;
}

bool WaitingCommands::Waiting(int kind) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [kind](const Entry& entry) { return entry.kind == kind; });
}

std::optional<WaitingCommands::Entry> WaitingCommands::TakeNext() {
    if (m_entries.empty()) {
        return std::nullopt;
    }
    Entry next = std::move(m_entries.front());
    m_entries.erase(m_entries.begin());
    return next;
}
