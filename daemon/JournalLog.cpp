#include "JournalLog.h"

#include <unistd.h>
#include <utility>

namespace {

std::function<void(LogLevel, const std::string&)>& Sink() {
    static std::function<void(LogLevel, const std::string&)> sink;
    return sink;
}

} // namespace

void LogLine(LogLevel level, std::string_view text) {
    // One line, whatever the text holds, so that journald keeps it as one entry.
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        line += (c == '\n' || c == '\r') ? ' ' : c;
    }
    if (Sink()) {
        Sink()(level, line);
        return;
    }
    // Appended piece by piece: GCC 12's -Wrestrict misreads "<" + std::string in Release.
    std::string out;
    out.reserve(line.size() + 5);
    out += '<';
    out += std::to_string(static_cast<int>(level));
    out += '>';
    out += line;
    out += '\n';
    // One write, so that lines of a crash handler or a library never land inside it.
    std::size_t written = 0;
    while (written < out.size()) {
        const ssize_t wrote = write(STDERR_FILENO, out.data() + written, out.size() - written);
        if (wrote <= 0) {
            return;
        }
        written += static_cast<std::size_t>(wrote);
    }
}

void SetLogSink(std::function<void(LogLevel, const std::string&)> sink) {
    Sink() = std::move(sink);
}
