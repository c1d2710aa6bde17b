#include "AuctionRecord.h"

#include <cstddef>
#include <cstring>
#include <ostream>

namespace {

struct TextField {
    const char* name;
    std::size_t offset;
    std::size_t size;
};

// The printed name is made from the member's own name, so the two cannot drift apart.
#define LOTSENTRY_TEXT_FIELD(f)                                                                    \
    TextField {                                                                                    \
#f, offsetof(AuctionRecord, f), sizeof(AuctionRecord::f)                                   \
    }

constexpr TextField TextFields[] = {
    LOTSENTRY_TEXT_FIELD(ItemNumber),       LOTSENTRY_TEXT_FIELD(Title),
    LOTSENTRY_TEXT_FIELD(CurrentBid),       LOTSENTRY_TEXT_FIELD(FirstBid),
    LOTSENTRY_TEXT_FIELD(Quantity),         LOTSENTRY_TEXT_FIELD(BidCount),
    LOTSENTRY_TEXT_FIELD(TimeLeftText),     LOTSENTRY_TEXT_FIELD(Location),
    LOTSENTRY_TEXT_FIELD(StartedText),      LOTSENTRY_TEXT_FIELD(EndsText),
    LOTSENTRY_TEXT_FIELD(Seller),           LOTSENTRY_TEXT_FIELD(HighBidder),
    LOTSENTRY_TEXT_FIELD(LowestBid),        LOTSENTRY_TEXT_FIELD(SellerRating),
    LOTSENTRY_TEXT_FIELD(HighBidderRating), LOTSENTRY_TEXT_FIELD(SnipeMaxBid),
    LOTSENTRY_TEXT_FIELD(SnipeQuantity),    LOTSENTRY_TEXT_FIELD(BidKey),
};

#undef LOTSENTRY_TEXT_FIELD

const char* FieldOf(const AuctionRecord& record, const TextField& field) {
    return reinterpret_cast<const char*>(&record) + field.offset;
}

// Field text up to its terminator, never past the buffer even if a writer forgot one.
std::string_view TextOf(const AuctionRecord& record, const TextField& field) {
    const char* text = FieldOf(record, field);
    return {text, strnlen(text, field.size)};
}

void PrintQuoted(std::ostream& out, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    out << '"';
    // unsigned char keeps bytes above 127 from becoming negative indexes: a newline prints as
    // \x0a, the byte 0xE9 as \xe9.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (c >= 32 && c <= 126) {
            out << c;
        } else {
            out << "\\x" << hex[c >> 4] << hex[c & 15];
        }
    }
    out << '"';
}

// The character '0' prints in quotes and the zero byte as a bare 0, so the two can be told apart.
void PrintChar(std::ostream& out, char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u <= 126) {
        out << '\'' << c << '\'';
    } else {
        out << static_cast<int>(u);
    }
}

} // namespace

void InitAuctionRecord(AuctionRecord& record) {
    // Zero the whole record, not just the first byte of each field, so that no stale
    // text survives past a terminator into a copy or a comparison.
    std::memset(&record, 0, sizeof record);
    record.EndTime = 0;
    record.UserStatus = UserRole::NotInvolved;
    // The character '0', not the zero byte that memset left.
    record.ReserveState = '0';
    record.SnipeScheduled = 0;
}

void CopyText(char* dest, std::size_t size, std::string_view text) {
    // With no room even for a terminator, dest is left untouched.
    if (size == 0) {
        return;
    }
    // One byte is kept for the terminator: with size 8, ten characters are cut to seven and
    // dest[7] ends them.
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n > 0) { // an empty view may have no data pointer at all
        // memmove allows text to overlap dest, such as a part of the same field.
        std::memmove(dest, text.data(), n);
    }
    dest[n] = '\0';
}

bool operator==(const AuctionRecord& a, const AuctionRecord& b) {
    for (const TextField& field : TextFields) {
        if (TextOf(a, field) != TextOf(b, field)) {
            return false;
        }
    }
    return a.EndTime == b.EndTime && a.UserStatus == b.UserStatus &&
           a.ReserveState == b.ReserveState && a.SnipeScheduled == b.SnipeScheduled &&
           a.SnipeLead == b.SnipeLead && a.Outcome == b.Outcome;
}

bool operator==(const SnipeOutcome& a, const SnipeOutcome& b) {
    return a.Reason == b.Reason && std::strncmp(a.Price, b.Price, sizeof a.Price) == 0 &&
           std::strncmp(a.Maximum, b.Maximum, sizeof a.Maximum) == 0 && a.SentMs == b.SentMs &&
           a.AnsweredMs == b.AnsweredMs && a.Refused == b.Refused && a.Why == b.Why &&
           a.Asleep == b.Asleep && std::strncmp(a.Earlier, b.Earlier, sizeof a.Earlier) == 0;
}

std::ostream& operator<<(std::ostream& out, const AuctionRecord& record) {
    out << '{';
    for (const TextField& field : TextFields) {
        out << field.name << ": ";
        PrintQuoted(out, TextOf(record, field));
        out << ", ";
    }
    out << "EndTime: " << static_cast<long long>(record.EndTime)
        << ", UserStatus: " << record.UserStatus << ", ReserveState: ";
    PrintChar(out, record.ReserveState);
    out << ", SnipeScheduled: " << static_cast<int>(record.SnipeScheduled)
        << ", SnipeLead: " << record.SnipeLead
        << ", Outcome: " << static_cast<int>(record.Outcome.Reason) << '}';
    return out;
}
