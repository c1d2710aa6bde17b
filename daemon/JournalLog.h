#pragma once

#include <functional>
#include <string>
#include <string_view>

// lotsentryd's log: one line per event on standard error, each starting with the
// journal's priority ("<3>" error ... "<7>" debug), which journald reads as the line's
// level. Callers never hand it the password or a bid key.
enum class LogLevel { Error = 3, Warning = 4, Notice = 5, Info = 6, Debug = 7 };

void LogLine(LogLevel level, std::string_view text);

// Tests: every line goes to sink instead of standard error; an empty sink restores it.
void SetLogSink(std::function<void(LogLevel, const std::string&)> sink);
