#include "RowMarks.h"
#include "RowText.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

struct Case {
    const char* name;
    QString text;
    QString item, price, timeLeft, title;
    char involvement;
    bool snipe, lastHour;
};

TEST(RowText, SplitsColumnsAndCodes) {
    const QString longTitle(200, QLatin1Char('t'));
    const Case cases[] = {
        {"typical", "123456789\t$12.50 (3)\t2 hrs, 5 mins\tVintage clock0210", "123456789",
         "$12.50 (3)", "2 hrs, 5 mins", "Vintage clock", '2', true, false},
        {"last hour", "12345678\t-\t4 mins, 2 secs\tLamp0301", "12345678", "-", "4 mins, 2 secs",
         "Lamp", '3', false, true},
        {"empty title", "12345678\t-\t1 day\t0000", "12345678", "-", "1 day", "", '0', false,
         false},
        {"columns cut",
         "12345678901234\t" + QString(30, 'p') + "\t" + QString(30, 'l') + "\t" + longTitle +
             "0101",
         "1234567890", QString(24, 'p'), QString(24, 'l'), QString(138, 't'), '1', false, true},
        {"tabs in title stay", "1\t2\t3\ta\tb0000", "1", "2", "3", "a\tb", '0', false, false},
        {"no tabs", "plain0100", "plain", "", "", "", '1', false, false},
        // Too short to carry the codes: shown whole, as a plain watched row.
        {"empty", "", "", "", "", "", '0', false, false},
        {"three characters", "abc", "abc", "", "", "", '0', false, false},
        {"four codes only", "0211", "", "", "", "", '2', true, true},
    };
    for (const Case& c : cases) {
        const RowText row = RowText::Split(c.text);
        EXPECT_EQ(row.ItemNumber, c.item) << c.name;
        EXPECT_EQ(row.Price, c.price) << c.name;
        EXPECT_EQ(row.TimeLeft, c.timeLeft) << c.name;
        EXPECT_EQ(row.Title, c.title) << c.name;
        EXPECT_EQ(row.Involvement, UserRoleFromCode(c.involvement)) << c.name;
        EXPECT_EQ(row.Snipe, c.snipe) << c.name;
        EXPECT_EQ(row.LastHour, c.lastHour) << c.name;
    }
}

// The first code names the snipe group; anything but 1 to 9 is none.
TEST(RowText, FirstCodeIsTheGroup) {
    const std::pair<QString, int> cases[] = {{"1\t-\t1 day\tCamera3010", 3},
                                             {"1\t-\t1 day\tCamera9010", 9},
                                             {"1\t-\t1 day\tCamera0010", 0},
                                             {"1\t-\t1 day\tCameraA010", 0},
                                             {"abc", 0}};
    for (const auto& [text, group] : cases) {
        const RowText row = RowText::Split(text);
        EXPECT_EQ(row.Group, group) << text.toStdString();
        if (text.size() > 4) {
            EXPECT_EQ(row.Title, QStringLiteral("Camera"));
            EXPECT_TRUE(row.Snipe);
        }
    }
}

TEST(RowText, ReadsAtMost511Characters) {
    // The codes are taken from the end of what is read, not from the end of the text.
    const QString text = QString(507, QLatin1Char('x')) + "0111" + "0000";
    const RowText row = RowText::Split(text);
    EXPECT_EQ(row.Involvement, UserRole::Seller);
    EXPECT_TRUE(row.Snipe);
    EXPECT_TRUE(row.LastHour);
}

TEST(RowMarks, EveryMarkOfARowInWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"11111111\t-\t1 day\twatched0000", "Black dot: you only watch it."},
        {"11111111\t-\t1 day\tmine0100", "Red dot: your own listing."},
        {"11111111\t$5.00 (1)\t1 day\toutbid0300", "Blue dot: you have bid on it."},
        {"11111111\t$5.00 (1)\t1 day\thigh0200",
         "Blue dot: you have bid on it.\nBlue price: you are the high bidder."},
        {"11111111\t-\t1 day\tsniped0010", "Red arrow: a snipe is set."},
        {"11111111\t$5.00 (1)\t4 mins\tgroup3211",
         "Red arrow: a snipe is set.\nYou have bid on it.\n3 by the mark: snipe group 3.\n"
         "Blue price: you are the high bidder.\nRed text: less than an hour left."},
        {"11111111\t-\tAuction Ended\tover0101",
         "Red dot: your own listing.\nRed text: the auction has ended."},
    };
    for (const auto& [row, words] : cases) {
        EXPECT_EQ(RowMarksText(QString::fromLatin1(row)).toStdString(), words) << row;
    }
}

} // namespace
