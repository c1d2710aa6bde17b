// The bid dialog as it opens: proposed amount, texts, Dutch quantity box, count-down,
// colours and the one-dialog rule.
#include "BidDialogTexts.h"
#include "Clock.h"
#include "ProgramIds.h"
#include "TMakeBid.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The faked clock and the auctions' end times both start from this instant, so the expected
// time-left texts are exact and do not depend on when the tests run.
constexpr std::time_t Now = 1'700'000'000;

// InitAuctionRecord runs first, so whatever is not copied here keeps its initial state. The
// dialog's time left follows EndTime, not EndsText: 3 * 3600 + 120 seconds after Now reads "3 hrs,
// 2 mins" when the site offset is 0.
AuctionRecord MakeAuction(const char* current, const char* first = "", const char* lowest = "") {
    AuctionRecord auction;
    InitAuctionRecord(auction);
    CopyField(auction.ItemNumber, "123456789");
    CopyField(auction.Title, "Brass ship's clock");
    CopyField(auction.CurrentBid, current);
    CopyField(auction.FirstBid, first);
    CopyField(auction.LowestBid, lowest);
    CopyField(auction.EndsText, "07/25/99 18:30:00 PDT");
    auction.EndTime = Now + 3 * 3600 + 120;
    return auction;
}

// The five colours all differ, so a pixel painted in the wrong one of them cannot pass the frame
// and band checks by accident.
WindowColors Colors() {
    return {QColor(16, 96, 128), QColor(20, 120, 160), QColor(8, 64, 96), QColor(4, 24, 32),
            QColor(192, 192, 192)};
}

// A label that does not exist yields a text that no test expects, so the comparison fails with a
// readable message instead of dereferencing null.
QString Text(TMakeBid& dialog, const char* name) {
    auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

// A closed dialog is deleted through a deferred-delete event, which waits for an event loop these
// tests never enter. Passing nullptr delivers such events for every object in this thread, so
// pointers to a closed dialog dangle after this call.
void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The open dialog is kept in the global ActiveBidDialog, so one left open would be raised again by
// the next test and show the wrong auction. TearDown therefore closes it and then flushes its
// deletion while mainWindow still exists, and only afterwards restores the clock.
class BidDialogOpening : public ::testing::Test {
protected:
    void SetUp() override { SetFakeTime(Now); }
    void TearDown() override {
        if (ActiveBidDialog) {
            ActiveBidDialog->CloseDialog();
        }
        FlushDeletes();
        ClearFakeTime();
    }
    QWidget mainWindow;
};

struct AmountCase {
    const char* current;
    const char* first;
    const char* lowest;
    const char* expected;
};

// The proposal depends on the kind of price. A numeric price goes up by one increment: "$12.50"
// gives 13.00 and "$1,250.00" gives 1275.00, both without dollar sign or comma. Without a numeric
// price the first bid is used, and for "Dutch" the lowest bid comes before it. When these are
// empty too, the amount stays empty.
TEST(BidDialogAmount, ProposesWhatTheSiteWillAccept) {
    const AmountCase cases[] = {
        {"$12.50", "$5.00", "", "13.00"},      // next minimum bid over the price
        {"", "$5.00", "", "5.00"},             // no bids yet: the first bid
        {"no bids", "", "", ""},               // nothing to go by
        {"Dutch", "$2.00", "$3.25", "3.25"},   // Dutch: lowest bid first
        {"Dutch", "$2.00", "", "2.00"},        // then the first bid
        {"Dutch", "", "", ""},                 // never NextMinimumBid's "no bids"
        {"$1,250.00", "$1.00", "", "1275.00"}, // grouping commas
    };
    for (const AmountCase& c : cases) {
        EXPECT_EQ(BidDialogTexts::PrefilledAmount(MakeAuction(c.current, c.first, c.lowest)),
                  QString::fromLatin1(c.expected))
            << "current '" << c.current << "' first '" << c.first << "' lowest '" << c.lowest
            << "'";
    }
}

// 'y', 'n' and 'x' each add a suffix in parentheses, while '0' leaves the line ending at the
// price. The leading spaces are part of the expected text.
TEST(BidDialogTextsTest, CurrentBidLineNamesTheReserveState) {
    const std::pair<char, const char*> cases[] = {
        {'y', "       Current High Bid : $12.50  (reserve met)"},
        {'n', "       Current High Bid : $12.50  (reserve not met)"},
        {'x', "       Current High Bid : $12.50  (no reserve)"},
        {'0', "       Current High Bid : $12.50"},
    };
    for (const auto& [state, expected] : cases) {
        AuctionRecord auction = MakeAuction("$12.50");
        auction.ReserveState = state;
        EXPECT_EQ(BidDialogTexts::CurrentBidLine(auction), QString::fromLatin1(expected)) << state;
    }
}

TEST_F(BidDialogOpening, OrdinaryAuctionShowsItsTextsWithoutQuantityBox) {
    AuctionRecord auction = MakeAuction("$12.50");
    auction.ReserveState = 'n';
    TMakeBid* dialog = TMakeBid::OpenOrRaise(&mainWindow, auction, "joe", "pw", 0, Colors());

    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("lotsentry - Place Bid"));
    EXPECT_EQ(dialog->size(), QSize(374, 255));
    EXPECT_EQ(Text(*dialog, "itemLine"), QStringLiteral("Item Number 123456789"));
    EXPECT_EQ(Text(*dialog, "title"), QStringLiteral("Brass ship's clock"));
    EXPECT_EQ(Text(*dialog, "currentBid"),
              QStringLiteral("       Current High Bid : $12.50  (reserve not met)"));
    EXPECT_EQ(Text(*dialog, "timeLeftLabel"), QStringLiteral("Time Left :"));
    EXPECT_EQ(Text(*dialog, "timeLeft"), QStringLiteral("3 hrs, 2 mins"));
    EXPECT_EQ(Text(*dialog, "prompt"), QStringLiteral("Your MAXIMUM bid"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("amount"))->text(),
              QStringLiteral("13.00"));
    // An ordinary auction has no quantity field at all, not merely a hidden one: findChild would
    // also find a hidden widget.
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("quantity")), nullptr);
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("bidNow"))->geometry(),
              QRect(67, 220, 80, 25));
}

// Both a lowest bid and a first bid are given, so the amount 3.25 shows that the lowest bid wins
// over $2.00. The prompt gains a second question two lines further down, beside the quantity box
// that starts at 1.
TEST_F(BidDialogOpening, DutchAuctionAsksForTheQuantity) {
    TMakeBid* dialog = TMakeBid::OpenOrRaise(&mainWindow, MakeAuction("Dutch", "$2.00", "$3.25"),
                                             "joe", "pw", 0, Colors());
    auto* quantity = dialog->findChild<QLineEdit*>(QStringLiteral("quantity"));
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(quantity->text(), QStringLiteral("1"));
    EXPECT_EQ(quantity->geometry(), QRect(81, 140, 70, 20));
    EXPECT_EQ(Text(*dialog, "prompt"),
              QStringLiteral("Your MAXIMUM bid\n\nNumber of items to bid on"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("amount"))->text(),
              QStringLiteral("3.25"));
}

// Pixels of a label that differ from its background.
int InkPixels(QLabel& label) {
    // The label is rendered together with its background, and each pixel that is not exactly the
    // palette's Window colour counts, including the blended edges of letters. The count only means
    // something while the label is filled with that one colour.
    const QImage image = label.grab().toImage();
    const QColor background = label.palette().color(QPalette::Window);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink += image.pixelColor(x, y) != background ? 1 : 0;
        }
    }
    return ink;
}

// What a label shows in its own box against what it shows with room to spare below (and
// to the right, unless a long text may run out there): equal when nothing is cut off.
void ExpectWholeText(TMakeBid& dialog, const char* name, bool roomToTheRight) {
    auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    // A failed ASSERT leaves only this helper, not the test that called it, so the remaining
    // labels are still checked.
    ASSERT_NE(label, nullptr) << name;
    const QSize box = label->size();
    const int shown = InkPixels(*label);
    // The extra room exposes anything the box was cutting off: a descender below the bottom edge
    // adds ink and makes whole larger than shown. For the title the width stays as it is, since a
    // long title may run out on the right.
    label->resize(roomToTheRight ? box.width() + 200 : box.width(), box.height() + 60);
    const int whole = InkPixels(*label);
    label->resize(box);
    // Without this check an empty label would pass, because 0 equals 0 in the comparison that
    // follows.
    EXPECT_GT(shown, 0) << name;
    EXPECT_EQ(shown, whole) << name << ": part of \"" << label->text().toStdString()
                            << "\" falls outside its " << box.width() << " x " << box.height()
                            << " box";
}

TEST_F(BidDialogOpening, EveryTextFitsItsBox) {
    for (const char* current : {"$12.50", "Dutch"}) {
        SCOPED_TRACE(current);
        AuctionRecord auction = MakeAuction(current, "$2.00", "$3.25");
        // Descenders and an underscore at the bottom of the title's 14 pixels.
        CopyField(auction.Title, "Gypsy jug_pq");
        // This state gives the current-bid line of the "$12.50" pass its longest suffix, "(reserve
        // not met)", and so the hardest fit.
        auction.ReserveState = 'n';
        TMakeBid* dialog = TMakeBid::OpenOrRaise(&mainWindow, auction, "joe", "pw", 0, Colors());
        ExpectWholeText(*dialog, "itemLine", true);
        ExpectWholeText(*dialog, "title", false);
        ExpectWholeText(*dialog, "currentBid", true);
        ExpectWholeText(*dialog, "timeLeftLabel", true);
        ExpectWholeText(*dialog, "timeLeft", true);
        ExpectWholeText(*dialog, "prompt", true);
        // Close and flush before the next pass. While a dialog is open, OpenOrRaise returns it
        // with its old auction, so the "Dutch" pass would measure the "$12.50" texts again.
        dialog->CloseDialog();
        FlushDeletes();
    }
}

// Time left is the end time minus the site's time, which is this computer's time plus the offset.
// At Now that is 100 - 35 = 65 seconds, or "1 mins, 5 secs". Ten seconds later it is 55. At Now +
// 66 the site is at Now + 101, one second past the end.
TEST_F(BidDialogOpening, CountdownFollowsTheSiteClockUntilTheEnd) {
    AuctionRecord auction = MakeAuction("$12.50");
    auction.EndTime = Now + 100;
    // The site runs 35 seconds ahead of this computer.
    TMakeBid* dialog = TMakeBid::OpenOrRaise(&mainWindow, auction, "joe", "pw", 35, Colors());
    EXPECT_EQ(Text(*dialog, "timeLeft"), QStringLiteral("1 mins, 5 secs"));

    SetFakeTime(Now + 10);
    EXPECT_EQ(Text(*dialog, "timeLeft"),
              QStringLiteral("1 mins, 5 secs")); // only the tick moves it
    dialog->TimerTick(Timer::BidDialogCountdown);
    EXPECT_EQ(Text(*dialog, "timeLeft"), QStringLiteral("55 seconds"));
    dialog->TimerTick(Timer::Update); // not ours
    SetFakeTime(Now + 66);
    dialog->TimerTick(Timer::BidDialogCountdown);
    EXPECT_EQ(Text(*dialog, "timeLeft"), QStringLiteral("Auction Ended"));
    // The site decides after the end; the buttons stay usable.
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("snipe"))->isEnabled());
}

TEST_F(BidDialogOpening, PaintsItsFrameAndBandsInTheSchemeColours) {
    TMakeBid* dialog =
        TMakeBid::OpenOrRaise(&mainWindow, MakeAuction("$12.50"), "joe", "pw", 0, Colors());
    // Grabbed pixels match widget coordinates only at a device pixel ratio of 1. The dialog is 374
    // x 255, so x = 373 and y = 254 are its last column and row: the dark line lies there and the
    // shadow line one pixel further in.
    const QImage image = dialog->grab().toImage();
    const WindowColors colors = Colors();
    const struct {
        QPoint at;
        QColor color;
    } pixels[] = {
        {{200, 1}, colors.LightColor},    {{1, 200}, colors.LightColor},
        {{372, 100}, colors.ShadowColor}, {{200, 253}, colors.ShadowColor},
        {{373, 100}, colors.DarkColor},   {{200, 254}, colors.DarkColor},
        {{3, 100}, colors.FaceColor},     {{360, 8}, colors.ShadowColor},    // heading band
        {{10, 150}, colors.ShadowColor},  {{25, 50}, QColor(255, 255, 255)}, // bid band
        {{30, 200}, QColor(0, 0, 0)},                                        // panel
    };
    for (const auto& pixel : pixels) {
        EXPECT_EQ(image.pixelColor(pixel.at), pixel.color) << pixel.at.x() << "," << pixel.at.y();
    }
}

// The second call gets another auction, yet the open dialog keeps the item number it was opened
// with. A bid being typed therefore cannot end up on a different auction.
TEST_F(BidDialogOpening, SecondOpenRaisesTheOpenDialogOnItsOwnAuction) {
    TMakeBid* first =
        TMakeBid::OpenOrRaise(&mainWindow, MakeAuction("$12.50"), "joe", "pw", 0, Colors());
    AuctionRecord other = MakeAuction("$40.00");
    CopyField(other.ItemNumber, "987654321");
    TMakeBid* again = TMakeBid::OpenOrRaise(&mainWindow, other, "joe", "pw", 0, Colors());
    EXPECT_EQ(again, first);
    EXPECT_EQ(Text(*again, "itemLine"), QStringLiteral("Item Number 123456789"));

    // Cancel closes it and forgets it at once; the next open is a new dialog.
    first->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    // Clicking cancel clears ActiveBidDialog at once, but the object lives until its deferred
    // deletion. That is why first may still be asked whether it is visible here, and must not be
    // used after the flush below.
    EXPECT_TRUE(ActiveBidDialog.isNull());
    EXPECT_FALSE(first->isVisible());
    FlushDeletes();
    TMakeBid* fresh = TMakeBid::OpenOrRaise(&mainWindow, other, "joe", "pw", 0, Colors());
    EXPECT_EQ(ActiveBidDialog.data(), fresh);
    EXPECT_EQ(Text(*fresh, "itemLine"), QStringLiteral("Item Number 987654321"));
}

// The owner is a separate heap widget, so it can be destroyed in mid-test while the fixture's
// mainWindow stays intact.
TEST_F(BidDialogOpening, ClosesWhenTheMainWindowGoesAway) {
    auto* owner = new QWidget;
    // A QPointer turns null when its object is destroyed, so it can show that the dialog is really
    // gone, where a raw pointer would only dangle.
    QPointer<TMakeBid> dialog =
        TMakeBid::OpenOrRaise(owner, MakeAuction("$12.50"), "joe", "pw", 0, Colors());
    delete owner;
    // The global must be clear as soon as the owner is gone, before pending deletions run, so that
    // a later open does not raise a dialog that is about to disappear.
    EXPECT_TRUE(ActiveBidDialog.isNull());
    FlushDeletes();
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
