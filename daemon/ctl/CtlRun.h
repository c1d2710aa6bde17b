#pragma once

#include "CtlCommand.h"

#include <cstddef>
#include <ostream>

// Exit codes: done, refused or failed, bad arguments.
constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitBadArguments = 2;

// Runs command against the daemon: its calls, their answers printed to out (the table,
// or the daemon's JSON with --json), a refusal or failure told on err. width is the
// terminal's (0: not a terminal). Returns the exit code.
int RunCtl(const CtlCommand& command, std::ostream& out, std::ostream& err, std::size_t width);
