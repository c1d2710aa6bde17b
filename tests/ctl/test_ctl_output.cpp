// What lotsentryctl prints: times left, the auction table at a terminal's width, and
// text from the daemon made safe for a terminal.
#include "CtlOutput.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

TEST(CtlOutput, TimeLeftIsTwoUnitsAtMost) {
    // The smaller unit is cut, not rounded, and kept when it is zero: 86399 s is "23h 59m" and
    // 3600 s is "1h 0m". 273600 s is 3 days of 86400 plus 14400, so "3d 4h". Zero and negative
    // times read as ended.
    const struct {
        long long seconds;
        const char* text;
    } cases[] = {
        {-5, "ended"},      {0, "ended"},      {1, "1s"},         {59, "59s"},
        {60, "1m 0s"},      {3599, "59m 59s"}, {3600, "1h 0m"},   {8040, "2h 14m"},
        {86399, "23h 59m"}, {86400, "1d 0h"},  {273600, "3d 4h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeLeftText(c.seconds), c.text) << c.seconds;
    }
}

TEST(CtlOutput, TextFromTheDaemonCannotDriveTheTerminal) {
    // One "?" stands for each control byte, and the printable rest of the sequence stays as
    // harmless text. Carriage return and newline count as control bytes here.
    EXPECT_EQ(TerminalSafe("Brass \x1b[2Jcompass\r\n"), "Brass ?[2Jcompass??");
    // A tab becomes a space rather than a "?", and the delete byte 0x7f is replaced too.
    EXPECT_EQ(TerminalSafe("a\tb\x7f"), "a b?");
    // The two bytes c2 9b are one character and give one "?", while c3 a9 passes through. The
    // literal is split because the hex escape would otherwise take in the digits 31.
    EXPECT_EQ(TerminalSafe("K\xc2\x9b"
                           "31m\xc3\xa9"),
              "K?31m\xc3\xa9")
        << "C1 CSI goes, é stays";
    // With true as the second argument newlines stay, for texts of several lines; other control
    // bytes are still replaced.
    EXPECT_EQ(TerminalSafe("line one\nline two\x07", true), "line one\nline two?");
}

// Builds one auction as the daemon lists it. "ended" follows from the time left, so a test passes
// zero or less for an auction that is over; snipe and outcome are null unless given.
json Auction(const char* item, long long left, const char* title, json snipe = nullptr,
             json outcome = nullptr) {
    return json{
        {"item", item},        {"title", title},     {"price", "$12.00"},          {"bids", 3},
        {"time_left_s", left}, {"ended", left <= 0}, {"user_part", "high bidder"}, {"snipe", snipe},
        {"outcome", outcome}};
}

TEST(CtlOutput, TheTableFitsTheTerminalByCuttingTheTitle) {
    const json list{
        {"auctions",
         {Auction("123456789", 8040, "Brass compass",
                  {{"amount", "$12.50"}, {"quantity", 2}, {"group", "1/2"}, {"state", "armed"}}),
          Auction("987654321", -1, "A very long title of an old \xc3\xa9tagere in oak", nullptr,
                  {{"result", "won"}, {"reason", ""}})}}};
    // A width of 0 means no limit, so the long title is printed whole. The ended auction has no
    // snipe and shows its outcome in that column.
    EXPECT_EQ(AuctionTable(list, 0),
              "ITEM       ENDS IN  PRICE   BIDS  YOU          SNIPE                 TITLE\n"
              "123456789  2h 14m   $12.00  3     high bidder  $12.50 x2 g1/2 armed  Brass compass\n"
              "987654321  ended    $12.00  3     high bidder  won                   A very long "
              "title of an old \xc3\xa9tagere in oak\n");
    // The columns before the title take 69, which leaves 21. Less three for the dots, that is 18
    // characters, the last of them a space, which is dropped before the dots.
    const std::string cut = AuctionTable(list, 90);
    EXPECT_NE(cut.find("Brass compass\n"), std::string::npos);
    EXPECT_NE(cut.find("A very long title...\n"), std::string::npos) << cut;
    std::size_t start = 0;
    while (start < cut.size()) {
        const std::size_t end = cut.find('\n', start);
        // Measured in bytes, which equals the width here because the cut falls before the accented
        // letter.
        EXPECT_LE(end - start, 90u) << cut.substr(start, end - start);
        start = end + 1;
    }
    // Cut inside a character's bytes, the line would no longer be text.
    const std::string accent = AuctionTable(list, 102);
    EXPECT_NE(accent.find("old \xc3\xa9t...\n"), std::string::npos) << accent;

    // An empty list gives a sentence and no header row.
    EXPECT_EQ(AuctionTable(json{{"auctions", json::array()}}, 80), "No auctions are watched.\n");
}

TEST(CtlOutput, StatusSnipeAddAndLogReadAsSentences) {
    // The count of 1 gives the singular "snipe", and the next snipe's seconds are written as a
    // time left. status_text is passed on in its own wording.
    EXPECT_EQ(StatusText(json{{"state", "running"},
                              {"version", "1.0.2"},
                              {"clock", {{"synced", true}, {"offset_ms", -120}}},
                              {"armed", 1},
                              {"next_snipe", {{"item", "123456789"}, {"in_s", 8040}}},
                              {"status_text", "1 snipe armed, next in 2 h 14 min"}}),
              "lotsentryd 1.0.2: running\n"
              "clock:       synced, offset -120 ms\n"
              "armed:       1 snipe\n"
              "next snipe:  123456789 in 2h 14m\n"
              "status:      1 snipe armed, next in 2 h 14 min\n");
    // A null group leaves its clause out of the sentence.
    EXPECT_EQ(
        SnipeText(Auction("123456789", 90, "Brass compass",
                          {{"amount", "$12.50"},
                           {"quantity", 1},
                           {"lead_s", 5},
                           {"group", nullptr},
                           {"state", "armed"}})),
        "Snipe armed on 123456789: $12.50, quantity 1, 5 s before the end; ends in 1m 30s.\n");
    EXPECT_EQ(AddText(json{{"added", {"1"}},
                           {"refused", {{{"item", "2"}, {"why", "not found"}}}},
                           {"message", "1 auction added."}}),
              "1 auction added.\nadded    1\nrefused  2: not found\n");
    // Entries are set apart by one blank line. The first already ends in a newline, which must not
    // add a second blank line.
    EXPECT_EQ(LogText(json{{"month", "2027-01"},
                           {"file", "snipe1_27.txt"},
                           {"entries", {"second\nline two\n", "first"}}},
                      "snipe"),
              "Snipes, 2027-01 (snipe1_27.txt)\n\nsecond\nline two\n\nfirst\n");
    // Without a file name the heading has no parentheses, and "No entries." follows it directly.
    EXPECT_EQ(LogText(json{{"month", "2026-12"}, {"entries", json::array()}}, "ended"),
              "Ended auctions, 2026-12\nNo entries.\n");
}

} // namespace
