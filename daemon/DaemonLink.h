#pragma once

#include <QString>
#include <optional>

// The window's side of lotsentryd: whether lotsentryd holds a data folder (its lock names
// the program), and a one-time link to its web page, asked for on its control socket so
// that the token itself never leaves it.

// True when the folder's lock was taken by lotsentryd (the lock names the program's file).
bool DaemonHoldsFolder(const QString& folder);

// lotsentryd's control socket: $XDG_RUNTIME_DIR/lotsentry/lotsentryd.sock.
QString DaemonSocketPath();

// POST /api/session/code on the socket: the page's address with a code good for one
// sign-in within a minute, or nullopt with the reason in why. Blocks for at most a few
// seconds.
std::optional<QString> DaemonPageLink(const QString& socketPath, QString& why);
