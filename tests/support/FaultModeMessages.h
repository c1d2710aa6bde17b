#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <string>

// What the user is told when an item page cannot be read because of a fault mode of the
// sandbox site, by the operation that reads it; a mode not listed (flood, trickle: the
// page arrives whole) shows nothing. One table for every suite that checks the messages.
namespace FaultModeMessages {

inline const QString CantConnect = QStringLiteral("Can't connect to server");

// The add command, typed or pasted.
inline const std::map<std::string, QString> Adding = {
    {"refuse", CantConnect},   {"silent", QStringLiteral("Timeout")},
    {"close", CantConnect},    {"midreply", CantConnect},
    {"truncate", CantConnect}, {"garble", CantConnect},
};

// The update command on the selected auction. A short 503 page has the size of the site's
// "no such item" page and must not read as one.
inline const std::map<std::string, QString> UpdatingOne = {
    {"refuse", CantConnect},     {"silent", QStringLiteral("Request Timeout")},
    {"close", CantConnect},      {"midreply", CantConnect},
    {"truncate", CantConnect},   {"garble", CantConnect},
    {"overloaded", CantConnect},
};

// The same table as the lists of texts shown, one per mode.
inline std::map<std::string, QStringList> Shown(const std::map<std::string, QString>& table) {
    std::map<std::string, QStringList> shown;
    for (const auto& [mode, text] : table) {
        shown[mode] = QStringList{text};
    }
    return shown;
}

} // namespace FaultModeMessages
