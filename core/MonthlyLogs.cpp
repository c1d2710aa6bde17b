/*
 * Builds the text entries of the two monthly logs and appends them to a file. The Format functions
 * turn one record into a finished entry that closes with a line of hyphens, MonthlyLogPath names
 * the file, and AppendToLogFile does the writing. WriteEndedEntries joins these steps for ended
 * auctions; snipe entries are only formatted here, and appending them is left to the caller. No
 * state is kept between calls.
 */
#include "MonthlyLogs.h"

#include "OutcomeTexts.h"
#include "TimeFormats.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t EndedTitleChars = 66;
constexpr std::size_t EndedSeparatorLength = 79;
constexpr std::size_t SnipeSeparatorLength = 110;

// strnlen stops at size, so a field that fills its whole array without a terminator is still read
// within bounds. The view points into the record and must not outlive it.
std::string_view FieldText(const char* field, std::size_t size) {
    return std::string_view(field, strnlen(field, size));
}

template <std::size_t N> std::string_view FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}

} // namespace

std::string MonthlyLogPath(const std::string& directory, const char* name, bool current) {
    std::string prefix = directory;
    if (!prefix.empty() && prefix.back() != '/') {
        prefix += '/';
    }
    // The 32 spare bytes hold what follows the name: month, underscore, year, extension and
    // terminator, as in "7_99.txt".
    std::vector<char> out(prefix.size() + std::strlen(name) + 32, '\0');
    MakeLogFileName(prefix.c_str(), name, out.data(), out.size(), current);
    return std::string(out.data());
}

std::string FormatEndedEntry(const AuctionRecord& r) {
    const std::string_view bid = FieldText(r.CurrentBid);
    std::string entry;
    entry += "Auction     : ";
    entry += FieldText(r.ItemNumber);
    entry += " - ";
    entry += FieldText(r.Title).substr(0, EndedTitleChars);
    entry += "\nEnded       : ";
    entry += FieldText(r.EndsText);
    entry += "\nHigh Bid    : ";
    // Every read of a page fills the price, so an empty one was never read: saying
    // "No Bids" would state a fact nobody saw.
    entry += bid.empty() ? std::string_view("not read") : bid;
    entry += "\nHigh Bidder : ";
    entry += FieldText(r.HighBidder);
    entry += '\n';
    // Only for an auction the user sniped or bid on, so others keep their five lines.
    if (const std::string reason = OutcomeTexts::Line(r.Outcome); !reason.empty()) {
        entry += "Outcome     : " + reason + '\n';
    }
    entry.append(EndedSeparatorLength, '-');
    entry += '\n';
    return entry;
}

// Each text opens with a newline because FormatSnipeEntry puts it straight after the end text.
// RefusalReason in NotificationTexts.cpp cuts off the exact prefix "\nSnipe failed: ", so a change
// to that wording must be made in both places.
const char* SnipeOutcomeText(AcceptOutcome outcome) {
    switch (outcome) {
    case AcceptOutcome::HighBidder:
        return "\nSnipe was a success, you were the high bidder";
    case AcceptOutcome::Outbid:
        return "\nSnipe executed, but you were outbid.";
    case AcceptOutcome::AmountProblem:
        return "\nSnipe failed: bid under the current asking price";
    case AcceptOutcome::QuantityProblem:
        return "\nSnipe failed: problem with bid quantity";
    case AcceptOutcome::Ended:
        return "\nSnipe failed: auction ended before bid submitted";
    case AcceptOutcome::BadLogin:
        return "\nSnipe failed: invalid password or username";
    case AcceptOutcome::Unknown:
        break;
    }
    return "\nSnipe failed: unknown reason.";
}

std::string FormatSnipeEntry(const AuctionRecord& r, AcceptOutcome outcome) {
    return FormatSnipeEntry(r, std::string_view(SnipeOutcomeText(outcome)));
}

std::string FormatSnipeEntry(const AuctionRecord& r, std::string_view outcomeText) {
    std::string entry;
    entry += FieldText(r.ItemNumber);
    entry += ' ';
    entry += FieldText(r.Title);
    entry += '\n';
    entry += FieldText(r.EndsText);
    entry += outcomeText;
    entry += '\n';
    entry.append(SnipeSeparatorLength, '-');
    entry += '\n';
    return entry;
}

bool AppendToLogFile(const std::string& path, std::string_view text) {
    // O_APPEND puts each write at the end of the file as it is at that moment, even if another
    // process has added to it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                          S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            ok = false;
            break;
        }
        // write may take less than it was offered: after 40 of 100 bytes, the next turn offers the
        // remaining 60.
        done += static_cast<std::size_t>(written);
    }
    // close stands first so that it runs even after a failed write; with ok first, && would skip
    // it and leak the descriptor.
    return ::close(fd) == 0 && ok;
}

bool WriteEndedEntries(const std::string& directory, const AuctionRecord* records, int count) {
    // Having nothing to write counts as success, and no file is created for it.
    if (records == nullptr || count <= 0) {
        return true;
    }
    std::string batch;
    for (int i = 0; i < count; ++i) {
        batch += FormatEndedEntry(records[i]);
    }
    return AppendToLogFile(MonthlyLogPath(directory, "log", true), batch);
}
