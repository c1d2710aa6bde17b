/*
 * Converts a snipe outcome to a line of blank-separated words and back. OutcomeFields writes the
 * reason's word and then the facts that reason needs; ReadOutcomeFields splits the line and
 * expects the same facts in the same order. Both go through the same word tables, so a new reason
 * needs a table row and, if it carries facts, a matching case in both switches. Words already
 * written to a configuration must keep their spelling to stay readable.
 */
#include "OutcomeLine.h"

#include "AuctionRecord.h"

#include <cstring>
#include <vector>

namespace {

struct ReasonWord {
    OutcomeReason reason;
    std::string_view word;
};
constexpr ReasonWord ReasonWords[] = {
    {OutcomeReason::Leading, "leading"},         {OutcomeReason::Won, "won"},
    {OutcomeReason::OutbidAtMoment, "outbid"},   {OutcomeReason::OutbidLater, "outbidlater"},
    {OutcomeReason::ReserveNotMet, "reserve"},   {OutcomeReason::ArrivedLate, "late"},
    {OutcomeReason::Refused, "refused"},         {OutcomeReason::NoConnection, "noconnection"},
    {OutcomeReason::Missed, "missed"},           {OutcomeReason::GroupComplete, "groupcomplete"},
    {OutcomeReason::EarlierOpen, "earlieropen"}, {OutcomeReason::Cancelled, "cancelled"},
    {OutcomeReason::Unknown, "unknown"},
};
// The position of a word is the numeric value of its enumerator, both when writing (index) and
// when reading (WordToValue). These lists must therefore follow the order of SiteRefusal and
// UnknownWhy, and a new enumerator needs its word at the same place.
constexpr std::string_view RefusalWords[] = {"amount", "quantity", "login"};
constexpr std::string_view WhyWords[] = {"replylost", "endnotread", "stopped", "toolong",
                                         "notsynced"};

// Writes its own leading blank, then exactly one word. An empty text has to become "-", or the
// facts after it would move up one place when read.
template <std::size_t N> void AppendText(std::string& out, const char (&text)[N]) {
    const std::size_t length = strnlen(text, N);
    out += ' ';
    if (length == 0) {
        out += '-';
    }
    for (std::size_t i = 0; i < length; ++i) {
        // The unsigned cast keeps bytes from 0x80 up, which may be negative as char, from counting
        // as control characters. Blanks and control characters, newlines among them, become '_' so
        // that they can split neither the word nor the line.
        const auto c = static_cast<unsigned char>(text[i]);
        out += c <= ' ' ? '_' : text[i];
    }
}

template <std::size_t N> void ReadText(std::string_view word, char (&text)[N]) {
    std::string value = word == "-" ? std::string() : std::string(word);
    for (char& c : value) {
        c = c == '_' ? ' ' : c;
    }
    CopyField(text, value);
}

// Runs of blanks count as one separator and no empty word is produced; only ' ' separates, not a
// tab. The results are views into text and are valid only as long as it is.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ') {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] != ' ') {
            ++pos;
        }
        if (pos > start) {
            words.push_back(text.substr(start, pos - start));
        }
    }
    return words;
}

// An unknown word leaves out as it was and gives false.
template <typename E, std::size_t N>
bool WordToValue(std::string_view word, const std::string_view (&names)[N], E& out) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == word) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

bool ReadMs(std::string_view word, std::int64_t& value) {
    // Eighteen digits at most: the largest such number, 999999999999999999, fits into 64 signed
    // bits, so the sum below cannot overflow. A sign is refused like any other character that is
    // no digit.
    if (word.empty() || word.size() > 18) {
        return false;
    }
    std::int64_t result = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

} // namespace

std::string OutcomeFields(const SnipeOutcome& o) {
    std::string out;
    for (const ReasonWord& entry : ReasonWords) {
        if (entry.reason == o.Reason) {
            out = entry.word;
        }
    }
    // None has no row in the table, so it ends here as an empty text, as does any value without a
    // word.
    if (out.empty()) {
        return out;
    }
    switch (o.Reason) {
    case OutcomeReason::Leading:
        AppendText(out, o.Maximum);
        break;
    case OutcomeReason::Won:
        AppendText(out, o.Price);
        break;
    case OutcomeReason::OutbidAtMoment:
    case OutcomeReason::OutbidLater:
        AppendText(out, o.Price);
        AppendText(out, o.Maximum);
        break;
    case OutcomeReason::ArrivedLate:
        // A negative time is written as 0 because ReadMs accepts digits only and would refuse the
        // whole line.
        out += ' ' + std::to_string(o.SentMs < 0 ? 0 : o.SentMs);
        out += ' ' + std::to_string(o.AnsweredMs < 0 ? 0 : o.AnsweredMs);
        break;
    case OutcomeReason::Refused:
        out += ' ';
        out += RefusalWords[static_cast<int>(o.Refused)];
        break;
    case OutcomeReason::Missed:
        out += o.Asleep ? " asleep" : " running";
        break;
    case OutcomeReason::EarlierOpen:
        AppendText(out, o.Earlier);
        break;
    case OutcomeReason::Unknown:
        out += ' ';
        out += WhyWords[static_cast<int>(o.Why)];
        break;
    default:
        break;
    }
    return out;
}

bool ReadOutcomeFields(std::string_view fields, SnipeOutcome& outcome) {
    const std::vector<std::string_view> words = Words(fields);
    if (words.empty()) {
        return false;
    }
    // Everything is read into a local copy, so a line that fails halfway leaves the caller's
    // outcome unchanged. The lookup counts on a fresh copy having the reason None: a first word
    // that is not in the table then ends in the None case below.
    SnipeOutcome o{};
    for (const ReasonWord& entry : ReasonWords) {
        if (entry.word == words[0]) {
            o.Reason = entry.reason;
        }
    }
    // The number of words after the reason. "outbid $31.00 30.00" has 2, the price and then the
    // maximum; too few are refused, while further words are ignored.
    const std::size_t facts = words.size() - 1;
    switch (o.Reason) {
    case OutcomeReason::None:
        return false;
    case OutcomeReason::Leading:
        if (facts < 1) {
            return false;
        }
        ReadText(words[1], o.Maximum);
        break;
    case OutcomeReason::Won:
        if (facts < 1) {
            return false;
        }
        ReadText(words[1], o.Price);
        break;
    case OutcomeReason::OutbidAtMoment:
    case OutcomeReason::OutbidLater:
        if (facts < 2) {
            return false;
        }
        ReadText(words[1], o.Price);
        ReadText(words[2], o.Maximum);
        break;
    case OutcomeReason::ArrivedLate:
        if (facts < 2 || !ReadMs(words[1], o.SentMs) || !ReadMs(words[2], o.AnsweredMs)) {
            return false;
        }
        break;
    case OutcomeReason::Refused:
        if (facts < 1 || !WordToValue(words[1], RefusalWords, o.Refused)) {
            return false;
        }
        break;
    case OutcomeReason::Missed:
        if (facts < 1 || (words[1] != "asleep" && words[1] != "running")) {
            return false;
        }
        o.Asleep = words[1] == "asleep";
        break;
    case OutcomeReason::EarlierOpen:
        if (facts < 1) {
            return false;
        }
        ReadText(words[1], o.Earlier);
        break;
    case OutcomeReason::Unknown:
        if (facts < 1 || !WordToValue(words[1], WhyWords, o.Why)) {
            return false;
        }
        break;
    default:
        break;
    }
    outcome = o;
    return true;
}
