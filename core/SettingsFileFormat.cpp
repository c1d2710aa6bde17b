#include "SettingsFileFormat.h"

#include "OutcomeLine.h"
#include "SnipeLead.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// Reads the file the way a text stream does: numbers after skipped white space, or the
// rest of a line. A CR before the line feed (or at the very end) belongs to the line end.
class SettingsCursor {
public:
    explicit SettingsCursor(std::string_view text) : m_text(text) {}

    bool AtEnd() {
        SkipSpace();
        return m_pos >= m_text.size();
    }

    bool ReadNumber(long long& value) {
        SkipSpace();
        bool negative = false;
        if (m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+')) {
            negative = m_text[m_pos] == '-';
            ++m_pos;
        }
        if (m_pos >= m_text.size() || !IsDigit(m_text[m_pos])) {
            return false;
        }
        // Accumulate as a negative number so that the lowest value fits too.
        long long result = 0;
        while (m_pos < m_text.size() && IsDigit(m_text[m_pos])) {
            const int digit = m_text[m_pos] - '0';
            if (result < (std::numeric_limits<long long>::min() + digit) / 10) {
                return false;
            }
            result = result * 10 - digit;
            ++m_pos;
        }
        if (!negative) {
            if (result == std::numeric_limits<long long>::min()) {
                return false;
            }
            result = -result;
        }
        value = result;
        return true;
    }

    template <typename T> bool ReadInteger(T& out) {
        long long value = 0;
        if (!ReadNumber(value) || value < std::numeric_limits<T>::min() ||
            value > std::numeric_limits<T>::max()) {
            return false;
        }
        out = static_cast<T>(value);
        return true;
    }

    // A boolean is the number 0 or 1; anything else is unreadable.
    bool ReadBool(bool& out) {
        long long value = 0;
        if (!ReadNumber(value) || (value != 0 && value != 1)) {
            return false;
        }
        out = value == 1;
        return true;
    }

    bool ReadChar(char& out) {
        SkipSpace();
        if (m_pos >= m_text.size()) {
            return false;
        }
        out = m_text[m_pos++];
        return true;
    }

    // The one blank between the kind number and a text field; never the line end.
    void SkipOneBlank() {
        if (m_pos < m_text.size() && !IsLineEnd(m_pos)) {
            ++m_pos;
        }
    }

    // The rest of the current line cut to limit characters; the whole line is consumed.
    std::string_view RestOfLine(std::size_t limit) {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !IsLineEnd(m_pos)) {
            ++m_pos;
        }
        std::string_view line = m_text.substr(start, m_pos - start);
        SkipLineEnd();
        return line.substr(0, limit);
    }

    void SkipLine() { RestOfLine(0); }

    // Where the next token starts, white space skipped.
    std::size_t Position() {
        SkipSpace();
        return m_pos;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    bool IsLineEnd(std::size_t pos) const {
        if (m_text[pos] == '\n') {
            return true;
        }
        return m_text[pos] == '\r' && (pos + 1 == m_text.size() || m_text[pos + 1] == '\n');
    }

    void SkipLineEnd() {
        if (m_pos < m_text.size() && m_text[m_pos] == '\r') {
            ++m_pos;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '\n') {
            ++m_pos;
        }
    }

    void SkipSpace() {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) {
            ++m_pos;
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Tab-separated tokens: a run of tabs is one separator and leading tabs are skipped.
// Rest() is what follows the single tab that ended the last token taken.
class TabTokens {
public:
    explicit TabTokens(std::string_view line) : m_line(line) {}

    std::string_view Next() {
        while (m_pos < m_line.size() && m_line[m_pos] == '\t') {
            ++m_pos;
        }
        const std::size_t start = m_pos;
        while (m_pos < m_line.size() && m_line[m_pos] != '\t') {
            ++m_pos;
        }
        std::string_view token = m_line.substr(start, m_pos - start);
        if (m_pos < m_line.size()) {
            ++m_pos; // the tab that ends the token
        }
        return token;
    }

    std::string_view Rest() const { return m_line.substr(m_pos); }

private:
    std::string_view m_line;
    std::size_t m_pos = 0;
};

constexpr std::size_t RecordLineLimit = 199;

bool ReadGeneralLine(SettingsCursor& in, StoredSettings& s) {
    ProgramSettings& p = s.Settings;
    if (!in.ReadInteger(s.VisibleRows) || !in.ReadBool(p.NotifyAlmostOver) ||
        !in.ReadBool(p.TrackOwnListings) || !in.ReadBool(p.TrackBidItems) ||
        !in.ReadBool(p.DeleteWhenOver) || !in.ReadBool(p.CheckOnStartup) ||
        !in.ReadInteger(p.SnipeOffset) || !in.ReadBool(s.ClockSynced)) {
        return false;
    }
    // Unsynchronised, the line holds no offset: a repeated line replaces all of an
    // earlier one's.
    s.ClockOffset = 0;
    if (s.ClockSynced && !in.ReadInteger(s.ClockOffset)) {
        return false;
    }
    in.SkipLine();
    return true;
}

void ReadLegacyPassword(SettingsCursor& in, StoredSettings& s) {
    in.SkipOneBlank();
    const std::string_view stored = in.RestOfLine(StoredPasswordSize - 1);
    std::memset(s.LegacyPassword, 0, sizeof s.LegacyPassword);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        s.LegacyPassword[i] =
            static_cast<char>(static_cast<unsigned char>(stored[i]) - LegacyPasswordShift);
    }
    s.HasLegacyPassword = true;
}

constexpr std::string_view NotificationsLine = "notifications ";
constexpr std::string_view KeyTimeLine = "keytime ";
constexpr std::string_view EndToldLine = "endtold";
constexpr std::string_view LeadLine = "lead ";
constexpr std::string_view OutcomeLine = "outcome ";

// A text as the record keeps it and the writer writes it back: up to a NUL, with a lone CR
// (the only line break a line can hold) as a blank.
std::string StoredText(std::string_view text) {
    std::string out(text.substr(0, text.find('\0')));
    std::replace(out.begin(), out.end(), '\r', ' ');
    return out;
}

// Line numbers of positions that mostly move forward.
class LineCounter {
public:
    explicit LineCounter(std::string_view text) : m_text(text) {}

    int LineOf(std::size_t pos) {
        if (pos < m_pos) {
            m_pos = 0;
            m_line = 1;
        }
        for (; m_pos < pos && m_pos < m_text.size(); ++m_pos) {
            m_line += m_text[m_pos] == '\n' ? 1 : 0;
        }
        return m_line;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
};

// One reading of a settings text: the cursor, what it fills, and what the group lines
// have stated so far.
struct Reading {
    Reading(std::string_view text, StoredSettings& settings)
        : in(text), s(settings), lines(text), last(settings.AuctionCount - 1) {}

    void Damage(std::string itemNumber, const char* what) {
        s.Damaged.push_back({line, std::move(itemNumber), what});
    }

    SettingsCursor in;
    StoredSettings& s;
    LineCounter lines;
    int line = 1; // the line of the kind number being handled
    int last;     // the auction that the next kind-4 lines belong to; -1 when none
    int statedWanted[SnipeGroupCount + 1] = {}; // 0: no member has stated it yet
    int winsLine[SnipeGroupCount + 1] = {};     // where the group's tally was stated
    bool full = false;                          // a kind-5 line found the list full
};

// A whole decimal number, or nothing.
bool ParseWholeNumber(std::string_view text, std::time_t& value) {
    if (text.empty() || text.size() > 18) {
        return false;
    }
    std::time_t result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

constexpr std::string_view GroupLine = "group ";
constexpr std::string_view GroupWinsLine = "groupwins ";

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

// A number from 1 to 9 written as one digit.
int Digit(std::string_view word) {
    return word.size() == 1 && word[0] >= '1' && word[0] <= '9' ? word[0] - '0' : 0;
}

constexpr std::string_view SnipeWords[] = {"prepared", "sent", "cancelled", "dropped"};
constexpr std::string_view EndWords[] = {"open", "won", "lost"};

template <typename E, std::size_t N>
bool WordToState(std::string_view word, const std::string_view (&names)[N], E& out) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == word) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

// "4 group G N" after a prepared snipe's 7, or with the member's state after a 6. Only
// the first group line of an auction counts; members that disagree on the wanted count
// get the lowest, so that the group never wins more than the user asked for.
void ReadGroupLine(std::string_view fields, Reading& r) {
    if (r.last < 0 || r.last >= MaxWatchedAuctions) {
        r.Damage("", "group line before an auction");
        return;
    }
    const AuctionRecord& record = r.s.Auctions[r.last];
    const std::vector<std::string_view> words = Words(fields);
    if (words.size() < 2 || Digit(words[0]) == 0 || Digit(words[1]) == 0) {
        r.Damage(record.ItemNumber, "group or wanted count out of range");
        return;
    }
    GroupMember member;
    member.ItemNumber = record.ItemNumber;
    member.Group = Digit(words[0]);
    member.EndTime = record.EndTime;
    if (words.size() == 2) {
        // A plain group line belongs to a prepared snipe only.
        if (record.SnipeScheduled != 1) {
            r.Damage(record.ItemNumber, "group line without a prepared snipe");
            return;
        }
    } else {
        if (words.size() < 4 || !WordToState(words[2], SnipeWords, member.Snipe) ||
            !WordToState(words[3], EndWords, member.End) ||
            (member.Snipe == GroupSnipe::Prepared && record.SnipeScheduled != 1)) {
            r.Damage(record.ItemNumber, "unreadable group member state");
            return;
        }
        for (std::size_t i = 4; i < words.size(); ++i) {
            member.Leading = member.Leading || words[i] == "leading";
            member.ReplyKnown = member.ReplyKnown || words[i] == "known";
        }
    }
    int& stated = r.statedWanted[member.Group];
    const int wanted = stated == 0 ? Digit(words[1]) : std::min(stated, Digit(words[1]));
    if (!r.s.Groups.Restore(member, wanted)) {
        r.Damage(record.ItemNumber, "repeated group line");
        return;
    }
    if (stated != 0 && stated != Digit(words[1])) {
        r.Damage(record.ItemNumber, "wanted count differs from the group's");
    }
    stated = wanted;
}

// A repeated tally keeps the highest; a tally for a group without members is dropped at
// the end of the reading.
void ReadGroupWinsLine(std::string_view fields, Reading& r) {
    const std::vector<std::string_view> words = Words(fields);
    const bool readable = words.size() == 2 && Digit(words[0]) != 0 && words[1].size() == 1 &&
                          words[1][0] >= '0' && words[1][0] <= '9';
    if (!readable || !r.s.Groups.RestoreWins(Digit(words[0]), words[1][0] - '0')) {
        r.Damage("", "group tally out of range");
        return;
    }
    r.winsLine[Digit(words[0])] = r.line;
}

// Kind 4 holds settings that came after the kind-1 line was fixed; anything else there is
// skipped as before.
void ReadOptionalLine(Reading& r) {
    r.in.SkipOneBlank();
    const std::string_view line = r.in.RestOfLine(RecordLineLimit);
    if (line.substr(0, NotificationsLine.size()) == NotificationsLine) {
        const std::string_view value = line.substr(NotificationsLine.size());
        if (value == "0" || value == "1") {
            r.s.Settings.DesktopNotifications = value == "1";
        }
        return;
    }
    if (line.substr(0, GroupWinsLine.size()) == GroupWinsLine) {
        ReadGroupWinsLine(line.substr(GroupWinsLine.size()), r);
        return;
    }
    if (line.substr(0, GroupLine.size()) == GroupLine) {
        ReadGroupLine(line.substr(GroupLine.size()), r);
        return;
    }
    // Belongs to the auction just read.
    if (r.last < 0 || r.last >= MaxWatchedAuctions) {
        return;
    }
    if (line == EndToldLine) {
        r.s.EndTold[r.last] = true;
        return;
    }
    AuctionRecord& record = r.s.Auctions[r.last];
    if (line.substr(0, OutcomeLine.size()) == OutcomeLine) {
        if (!ReadOutcomeFields(line.substr(OutcomeLine.size()), record.Outcome)) {
            r.Damage(record.ItemNumber, "unreadable outcome");
        }
        return;
    }
    if (line.substr(0, LeadLine.size()) == LeadLine) {
        std::time_t lead = 0;
        if (!ParseWholeNumber(line.substr(LeadLine.size()), lead) || lead > MaxSnipeLeadSeconds ||
            !LeadInRange(static_cast<int>(lead))) {
            r.Damage(record.ItemNumber, "snipe lead out of range");
        } else if (record.SnipeScheduled == 1) {
            record.SnipeLead = static_cast<int>(lead);
        }
        return;
    }
    std::time_t obtained = 0;
    if (line.substr(0, KeyTimeLine.size()) == KeyTimeLine &&
        r.s.Auctions[r.last].SnipeScheduled == 1 &&
        ParseWholeNumber(line.substr(KeyTimeLine.size()), obtained)) {
        r.s.KeyObtained[r.last] = obtained;
    }
}

bool IsWatched(const StoredSettings& s, const char* itemNumber) {
    for (int i = 0; i < s.AuctionCount; ++i) {
        if (std::strcmp(s.Auctions[i].ItemNumber, itemNumber) == 0) {
            return true;
        }
    }
    return false;
}

// How far the kind-6 and kind-7 lines of one auction could be read.
enum class StateRead { Whole, NoSnipe, CutSnipe, Unreadable };

// The writer's form of a status, so that what is read is what is written back.
UserRole StoredStatus(char code) {
    const auto byte = static_cast<unsigned char>(code);
    return byte > ' ' && byte < 0x7f ? UserRoleFromCode(code) : UserRole::NotInvolved;
}

StateRead ReadAuctionState(SettingsCursor& in, AuctionRecord& r) {
    int kind = 0;
    bool scheduled = false;
    char status = 0;
    if (!in.ReadInteger(kind) || kind != 6 || !in.ReadChar(status) || !in.ReadInteger(r.EndTime) ||
        !in.ReadBool(scheduled)) {
        return StateRead::Unreadable;
    }
    r.UserStatus = StoredStatus(status); // an unknown printable code is kept as it came
    if (!scheduled) {
        return StateRead::Whole;
    }
    // A snipe is restored only together with its amount, quantity and key.
    if (!in.ReadInteger(kind) || kind != 7) {
        return StateRead::NoSnipe;
    }
    in.SkipOneBlank();
    TabTokens tokens(in.RestOfLine(RecordLineLimit));
    CopyField(r.SnipeQuantity, StoredText(tokens.Next()));
    CopyField(r.SnipeMaxBid, StoredText(tokens.Next()));
    CopyField(r.BidKey, StoredText(tokens.Rest()));
    if (r.SnipeQuantity[0] == '\0' || r.SnipeMaxBid[0] == '\0' || r.BidKey[0] == '\0') {
        return StateRead::CutSnipe;
    }
    r.SnipeScheduled = 1;
    return StateRead::Whole;
}

// One watched auction. False when the reading must end. A record without its kind-6 line,
// without an item number or repeating one is left out; one whose snipe is cut short is
// kept without the snipe.
bool ReadAuction(Reading& r) {
    AuctionRecord record;
    InitAuctionRecord(record);
    r.in.SkipOneBlank();
    TabTokens tokens(r.in.RestOfLine(RecordLineLimit));
    CopyField(record.ItemNumber, StoredText(tokens.Next()));
    CopyField(record.Title, StoredText(tokens.Rest()));

    const StateRead state = ReadAuctionState(r.in, record);
    if (record.SnipeScheduled != 1) {
        CopyField(record.SnipeQuantity, "");
        CopyField(record.SnipeMaxBid, "");
        CopyField(record.BidKey, "");
        record.SnipeScheduled = 0;
    }
    if (state == StateRead::Unreadable) {
        r.Damage(record.ItemNumber, "auction cut short");
        return false;
    }
    if (record.ItemNumber[0] == '\0') {
        r.Damage("", "auction without an item number");
    } else if (IsWatched(r.s, record.ItemNumber)) {
        r.Damage(record.ItemNumber, "auction repeated");
    } else {
        r.s.Auctions[r.s.AuctionCount++] = record;
        r.s.SnipePending = r.s.SnipePending || record.SnipeScheduled == 1;
        r.last = r.s.AuctionCount - 1;
        if (state != StateRead::Whole) {
            r.Damage(record.ItemNumber, "snipe cut short, kept unscheduled");
        }
        return state != StateRead::NoSnipe;
    }
    r.last = -1;
    return state != StateRead::NoSnipe;
}

// One line (or, for kind 5, one auction) after its kind number. False when the reading
// must end.
bool ReadLineOfKind(Reading& r, int kind) {
    switch (kind) {
    case 1:
        return ReadGeneralLine(r.in, r.s);
    case 2:
        r.in.SkipOneBlank();
        CopyField(r.s.UserId, StoredText(r.in.RestOfLine(UserIdSize - 1)));
        return true;
    case 3:
        ReadLegacyPassword(r.in, r.s);
        return true;
    case 4:
        ReadOptionalLine(r);
        return true;
    case 5:
        if (r.s.AuctionCount < 0 || r.s.AuctionCount >= MaxWatchedAuctions) {
            r.full = true;
            return false;
        }
        return ReadAuction(r);
    default:
        return false;
    }
}

// The item numbers of the kind-5 lines from pos on, which a stopped reading left out.
std::vector<std::string> ItemsFrom(std::string_view text, std::size_t pos) {
    std::vector<std::string> items;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        if (line.substr(0, 2) == "5 ") {
            const std::string_view rest = line.substr(2);
            const std::string item = StoredText(rest.substr(0, rest.find_first_of("\t\r")));
            if (!item.empty()) {
                items.push_back(item.substr(0, sizeof AuctionRecord{}.ItemNumber - 1));
            }
        }
        pos = end + 1;
    }
    return items;
}

void AppendText(std::string& out, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        out.push_back(*c == '\r' || *c == '\n' ? ' ' : *c);
    }
}

void AppendNumber(std::string& out, long long value) {
    out += std::to_string(value);
}

void AppendGroupLine(std::string& out, const GroupMember& member, int wanted, bool withState) {
    out += "4 ";
    out += GroupLine;
    AppendNumber(out, member.Group);
    out += ' ';
    AppendNumber(out, wanted);
    if (withState) {
        out += ' ';
        out += SnipeWords[static_cast<int>(member.Snipe)];
        out += ' ';
        out += EndWords[static_cast<int>(member.End)];
        out += member.Leading ? " leading" : "";
        out += member.ReplyKnown ? " known" : "";
    }
    out += "\r\n";
}

} // namespace

StoredSettings StartValues() {
    return StoredSettings{};
}

StoredSettings MissingFileValues() {
    StoredSettings s;
    s.VisibleRows = 4;
    s.Settings.NotifyAlmostOver = true;
    return s;
}

bool ReadSettingsText(std::string_view text, StoredSettings& settings) {
    Reading r(text, settings);
    bool whole = true;
    while (!r.in.AtEnd()) {
        r.line = r.lines.LineOf(r.in.Position());
        const std::size_t noted = settings.Damaged.size();
        int kind = 0;
        if (!r.in.ReadInteger(kind) || !ReadLineOfKind(r, kind)) {
            whole = false;
            // The 101st auction ends the reading as it always did; anything else is damage,
            // and the auctions on the lines not read are named. A file cut short ends in
            // the line that was cut.
            const std::size_t stop = r.in.Position();
            const bool atEnd = stop >= text.size();
            if (!r.full && !(atEnd && settings.Damaged.size() > noted)) {
                const std::size_t lineStart =
                    stop == 0 ? 0 : text.rfind('\n', stop - 1) + 1; // npos + 1 is 0
                r.line = atEnd ? r.line : r.lines.LineOf(stop);
                r.Damage("", atEnd ? "line cut short" : "unreadable, the reading stopped here");
                for (std::string& item : ItemsFrom(text, lineStart)) {
                    r.Damage(std::move(item), "not read");
                }
            }
            break;
        }
    }
    // A tally without members would count against the next group of that number.
    for (int group = 1; group <= SnipeGroupCount; ++group) {
        if (r.winsLine[group] != 0 && settings.Groups.MembersOf(group).empty()) {
            r.line = r.winsLine[group];
            r.Damage("", "group tally for a group without members");
        }
    }
    settings.Groups.ForgetEmptyGroups();
    return whole;
}

std::string SettingsDamageText(const std::vector<SettingsDamage>& damaged) {
    if (damaged.empty()) {
        return "";
    }
    constexpr std::size_t shown = 10;
    // A file of 4 MiB may hold hundreds of thousands of damaged lines.
    std::vector<int> lines;
    std::vector<std::string> items;
    std::unordered_set<int> seenLines;
    std::unordered_set<std::string> seenItems;
    for (const SettingsDamage& d : damaged) {
        if (seenLines.insert(d.Line).second) {
            lines.push_back(d.Line);
        }
        if (!d.ItemNumber.empty() && seenItems.insert(d.ItemNumber).second) {
            items.push_back(d.ItemNumber);
        }
    }
    std::sort(lines.begin(), lines.end());
    const auto more = [](std::size_t count) {
        return count > shown ? " and " + std::to_string(count - shown) + " more" : std::string();
    };
    std::string text =
        lines.size() == 1 ? "ls.cfg had a damaged line: " : "ls.cfg had damaged lines: ";
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(lines[i]);
    }
    text += more(lines.size()) + ".";
    if (!items.empty()) {
        text += items.size() == 1 ? "\nThe item it touched: " : "\nThe items they touched: ";
        for (std::size_t i = 0; i < items.size() && i < shown; ++i) {
            text += (i > 0 ? ", " : "") + items[i];
        }
        text += more(items.size()) + ".";
    }
    text += "\nWhat could not be read was left out, and ls.cfg is written without it at exit.";
    return text;
}

std::string WriteSettingsText(const StoredSettings& s) {
    const ProgramSettings& p = s.Settings;
    std::string out;
    out += "1 ";
    const long long general[] = {s.VisibleRows,   p.NotifyAlmostOver, p.TrackOwnListings,
                                 p.TrackBidItems, p.DeleteWhenOver,   p.CheckOnStartup,
                                 p.SnipeOffset,   s.ClockSynced,      s.ClockOffset};
    for (std::size_t i = 0; i < std::size(general); ++i) {
        if (i > 0) {
            out += ' ';
        }
        AppendNumber(out, general[i]);
    }
    out += "\r\n";
    if (!p.DesktopNotifications) {
        // Only when switched off, so that a file with the defaults stays as it always was.
        out += "4 ";
        out += NotificationsLine;
        out += "0\r\n";
    }

    for (const int group : s.Groups.UsedGroups()) {
        if (s.Groups.Wins(group) > 0) {
            out += "4 ";
            out += GroupWinsLine;
            AppendNumber(out, group);
            out += ' ';
            AppendNumber(out, s.Groups.Wins(group));
            out += "\r\n";
        }
    }

    if (strnlen(s.UserId, sizeof s.UserId) > 1) {
        out += "2 ";
        AppendText(out, s.UserId);
        out += "\r\n";
    }

    const int count = s.AuctionCount < 0 ? 0 : std::min(s.AuctionCount, MaxWatchedAuctions);
    for (int i = 0; i < count; ++i) {
        const AuctionRecord& r = s.Auctions[i];
        out += "5 ";
        AppendText(out, r.ItemNumber);
        out += '\t';
        AppendText(out, r.Title);
        out += "\r\n6 ";
        // The reader takes the next non-blank character, so a blank status would shift.
        const char status = UserRoleCode(r.UserStatus);
        const auto code = static_cast<unsigned char>(status);
        out += code > ' ' && code < 0x7f ? status : UserRoleCode(UserRole::NotInvolved);
        out += ' ';
        AppendNumber(out, r.EndTime);
        out += r.SnipeScheduled == 1 ? " 1\r\n" : " 0\r\n";
        // A group line follows the auction's last 6 or 7; a prepared member's is the plain one.
        const GroupMember* member = s.Groups.Member(r.ItemNumber);
        const bool prepared = member != nullptr && member->Snipe == GroupSnipe::Prepared;
        if (member != nullptr && r.SnipeScheduled != 1 && !prepared) {
            AppendGroupLine(out, *member, s.Groups.Wanted(member->Group), true);
        }
        if (r.SnipeScheduled == 1) {
            out += "7 ";
            AppendText(out, r.SnipeQuantity);
            out += '\t';
            AppendText(out, r.SnipeMaxBid);
            out += '\t';
            AppendText(out, r.BidKey);
            out += "\r\n";
            if (member != nullptr) {
                AppendGroupLine(out, *member, s.Groups.Wanted(member->Group), !prepared);
            }
            if (s.KeyObtained[i] > 0) {
                out += "4 ";
                out += KeyTimeLine;
                AppendNumber(out, s.KeyObtained[i]);
                out += "\r\n";
            }
            if (LeadInRange(r.SnipeLead)) {
                out += "4 ";
                out += LeadLine;
                AppendNumber(out, r.SnipeLead);
                out += "\r\n";
            }
        }
        if (s.EndTold[i]) {
            out += "4 ";
            out += EndToldLine;
            out += "\r\n";
        }
        if (const std::string outcome = OutcomeFields(r.Outcome); !outcome.empty()) {
            out += "4 ";
            out += OutcomeLine;
            AppendText(out, outcome.c_str());
            out += "\r\n";
        }
    }
    return out;
}

SettingsFileState LoadSettingsFile(const std::string& path, StoredSettings& settings) {
    // Non-blocking, so that a FIFO in its place cannot hold the start-up; anything but a
    // regular file is not read at all.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
        struct stat info = {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            settings = MissingFileValues();
            return SettingsFileState::NotAFile;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    if (fd < 0) {
        settings = MissingFileValues();
        return errno == ENOENT || errno == ENOTDIR ? SettingsFileState::Missing
                                                   : SettingsFileState::Unreadable;
    }
    std::string text;
    bool readable = true;
    {
        char buffer[16384];
        while (text.size() < MaxSettingsFileBytes) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                readable = false; // an I/O error
                break;
            }
            if (got == 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fd);
    }
    if (!readable) {
        settings = MissingFileValues();
        return SettingsFileState::Unreadable;
    }
    if (text.size() > MaxSettingsFileBytes) {
        text.resize(MaxSettingsFileBytes);
    }
    settings = StartValues();
    ReadSettingsText(text, settings);
    return SettingsFileState::Read;
}

namespace {

long PlainWrite(int fd, const void* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}

WriteCall g_writeCall = PlainWrite;

bool WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const long written = g_writeCall(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable; a failure here no longer endangers the old file.
void SyncDirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void SetWriteCallForTests(WriteCall call) {
    g_writeCall = call != nullptr ? call : PlainWrite;
}

bool WriteFileAtomically(const std::string& path, std::string_view text) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncDirectoryOf(path);
    return true;
}
