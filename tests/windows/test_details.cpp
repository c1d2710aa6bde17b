/*
 * Exercises the auction details window: its texts, links, count-down, colours and closing. Each
 * test fills an AuctionRecord, opens the window through OpenOrRaise under a faked clock, and reads
 * the result back from the widgets found at fixed positions. Only one window exists at a time,
 * held in the global ActiveDetailsWindow, so opening again refills it. Closing clears that global
 * at once, but the object goes only when pending events are drained, so tests must finish with the
 * old pointer before draining.
 */
#include "AuctionRecord.h"
#include "Clock.h"
#include "CommandRecorder.h"
#include "LineColumn.h"
#include "ProgramIds.h"
#include "ScopedTimeZone.h"
#include "TDetails.h"
#include "THyperLink.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {
// Clock and end times share this base, so every expected time left can be worked out from the
// offsets in the tests.
constexpr std::time_t Now = 1'000'000'000;

const WindowColors Colors{QColor(192, 192, 192), QColor(255, 255, 255), QColor(128, 128, 128),
                          QColor(0, 0, 0), QColor(0, 0, 128)};

// A complete, already read auction that tests alter one aspect at a time. TimeLeftText is filled
// because an empty one makes the window treat the auction as not yet read. Its wording is not what
// appears: 3'661 seconds before EndTime the window shows its own "1 hrs, 1 mins".
AuctionRecord Watched() {
    AuctionRecord r;
    InitAuctionRecord(r);
    CopyField(r.ItemNumber, "123456789");
    CopyField(r.Title, "Brass <b>lamp</b>, 1920s");
    CopyField(r.CurrentBid, "$12.50");
    CopyField(r.FirstBid, "$5.00");
    CopyField(r.Quantity, "1");
    CopyField(r.BidCount, "4");
    CopyField(r.TimeLeftText, "1 hour, 1 min");
    CopyField(r.EndsText, "09/09/01 02:47:40 PDT");
    CopyField(r.Seller, "lampseller");
    CopyField(r.SellerRating, "(153)");
    CopyField(r.HighBidder, "collector");
    CopyField(r.HighBidderRating, "(7)");
    CopyField(r.LowestBid, "$0.00");
    r.ReserveState = 'n';
    r.EndTime = Now + 3'661;
    return r;
}

// What the window system shows: the window's backing store, not a fresh rendering.
QImage OnScreen(QWidget* w) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    // Pending paint events have to reach the screen before the picture is taken. QWidget::grab
    // would paint everything anew and so hide remains of earlier contents.
    QCoreApplication::processEvents();
    return w->screen()->grabWindow(w->winId()).toImage();
}

// Where two pictures of the same size differ, as "(x,y) rgb vs rgb" for the first few.
std::string Differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return "sizes differ";
    }
    std::string out;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            // The count goes up for each differing pixel, but only the first eight are described.
            // With 20 differences the text starts with "20 pixels: " and lists eight of them. The
            // order of the && operands matters, since equal pixels must not be counted.
            if (p != q && ++count <= 8) {
                out += "(" + std::to_string(x) + "," + std::to_string(y) + ") " +
                       p.name().toStdString() + " vs " + q.name().toStdString() + "; ";
            }
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " pixels: " + out;
}

class DetailsTest : public ::testing::Test {
protected:
    ScopedTimeZone zone{"UTC"};
    void SetUp() override { SetFakeTime(Now); }
    // ActiveDetailsWindow outlives a single test, so the window is closed and its deletion drained
    // here. This also has to happen before the fixture goes, because the lambda connected in Open
    // writes to its emails member.
    void TearDown() override {
        if (ActiveDetailsWindow) {
            ActiveDetailsWindow->close();
        }
        DrainEvents();
        ClearFakeTime();
    }

    TDetails* Open(const AuctionRecord& record, std::time_t offset = 0) {
        TDetails* w = TDetails::OpenOrRaise(&main, Colors, record, offset);
        // OpenOrRaise may return the window that is already open. Without removing the earlier
        // connection, a second Open would record each e-mail request twice. The null arguments
        // drop every receiver of this signal, not just the one made here.
        QObject::disconnect(w, &TDetails::EmailRequested, nullptr, nullptr);
        QObject::connect(w, &TDetails::EmailRequested,
                         [this](const std::string& member) { emails.push_back(member); });
        return w;
    }
    static QString Text(TDetails* w, int x, int y) {
        // childAt finds only visible widgets, so reading a text this way also checks that its
        // label lies at that point. Anything there that is not a QLabel gives "<no static>".
        auto* label = qobject_cast<QLabel*>(w->childAt(x, y));
        return label != nullptr ? label->text() : QStringLiteral("<no static>");
    }
    static QString Values(TDetails* w) { return Text(w, 300, 280); }
    // Index in this list is the row of the value column: 2 the end, 4 the quantity, 5 the number
    // of bids, 7 to 9 the lowest, minimum and first bid, 10 and 11 the snipe. Rows 1, 3 and 6 stay
    // empty, because seller, time left and high bidder have widgets of their own.
    static QStringList ValueLines(TDetails* w) { return Values(w).split(QLatin1Char('\n')); }
    static THyperLink* Link(TDetails* w, int y) {
        // The result is null when no THyperLink lies at that height. The tests use y = 90 for the
        // seller and y = 165 for the high bidder.
        return qobject_cast<THyperLink*>(w->childAt(180, y));
    }

    // The position is not the origin, so the check that the window opens 50 pixels right of and
    // below its owner cannot pass by chance.
    CommandRecorder main{QPoint(100, 80)};
    std::vector<std::string> emails; // the members handed to the main window
};

TEST_F(DetailsTest, ShowsEverythingOfAReadAuction) {
    TDetails* w = Open(Watched());
    EXPECT_EQ(w->DisplayMode(), TDetails::Shown::Everything);
    EXPECT_EQ(w->windowTitle(), "lotsentry - Auction Details");
    EXPECT_EQ(w->size(), QSize(375, 297));
    EXPECT_EQ(w->pos(), main.pos() + QPoint(50, 50));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);

    EXPECT_EQ(Text(w, 150, 10), "Item Number 123456789");
    EXPECT_EQ(Text(w, 50, 30), "Brass <b>lamp</b>, 1920s") << "shown as written, not as markup";
    EXPECT_EQ(Text(w, 50, 50), "       Current Bid  :  $12.50  (reserve not met)");
    EXPECT_EQ(Text(w, 200, 120), "1 hrs, 1 mins");
    EXPECT_STREQ(Link(w, 90)->LinkText(), "lampseller(153)");
    EXPECT_STREQ(Link(w, 165)->LinkText(), "collector(7)");
    EXPECT_EQ(Values(w), "\n\n09/09/01 02:47:40 PDT\n\n1\n4\n\n$0.00\n13.00\n$5.00\n\n");

    const QStringList labels = Text(w, 30, 280).split(QLatin1Char('\n'));
    ASSERT_EQ(labels.size(), 13); // twelve lines and the final line feed
    EXPECT_EQ(labels[1], "             Seller :");
    EXPECT_EQ(labels[3], "          Time Left :");
    EXPECT_EQ(labels[6], "        High Bidder :");
    EXPECT_EQ(labels[11], "       Snipe Amount :");
    // Labels are padded on the left to 21 characters so that their colons line up: "Seller :" has
    // 8 characters and gets 13 spaces. A label of another length would break the column.
    for (int n = 1; n < 12; ++n) {
        EXPECT_EQ(labels[n].size(), 21) << labels[n].toStdString();
    }
}

// The minimum is worked out only from a numeric price, as in "$12.50" to 13.00. With "no bids" it
// is the first bid and with "Dutch" the lowest bid, both shown as stored, dollar sign included.
// From the second case on, the window is still open, so these rows test refilling as well.
TEST_F(DetailsTest, ReserveAndMinimumBidFollowTheKindOfAuction) {
    struct Case {
        const char* currentBid;
        char reserve;
        const char* highBidder;
        const char* bidLine;
        const char* minimum;
    };
    const Case cases[] = {
        {"$12.50", 'y', "collector", "$12.50  (reserve met)", "13.00"},
        {"no bids", 'x', "--", "no bids  (no reserve)", "$5.00"},
        {"Dutch", '0', "Dutch Auction", "Dutch", "$0.00"},
        {"$1,250.00", 'x', "collector", "$1,250.00  (no reserve)", "1275.00"},
    };
    for (const Case& c : cases) {
        AuctionRecord r = Watched();
        CopyField(r.CurrentBid, c.currentBid);
        CopyField(r.HighBidder, c.highBidder);
        r.ReserveState = c.reserve;
        TDetails* w = Open(r);
        EXPECT_EQ(Text(w, 50, 50), QStringLiteral("       Current Bid  :  ") + c.bidLine);
        EXPECT_EQ(ValueLines(w)[8], c.minimum) << c.currentBid;
    }
}

TEST_F(DetailsTest, AnAuctionNotYetReadShowsPriceAndCountsDownFromTheFirstTick) {
    TDetails* w = Open(Watched());
    AuctionRecord tracked = Watched();
    CopyField(tracked.ItemNumber, "987654321");
    // An empty TimeLeftText marks the auction as not yet read. As it still has a price, the window
    // shows PriceOnly and leaves the other values blank.
    tracked.TimeLeftText[0] = '\0';
    tracked.EndTime = Now + 59;
    EXPECT_EQ(Open(tracked), w) << "refilled, not reopened";
    EXPECT_EQ(w->DisplayMode(), TDetails::Shown::PriceOnly);
    EXPECT_EQ(Text(w, 150, 10), "Item Number 987654321");
    EXPECT_EQ(Text(w, 50, 50), "       Current Bid  :  $12.50  (reserve not met)");
    // The previous auction's members and values are gone.
    EXPECT_STREQ(Link(w, 90)->LinkText(), "");
    EXPECT_STREQ(Link(w, 165)->LinkText(), "");
    EXPECT_EQ(Values(w), "");
    // The time left stays blank after the refill although EndTime is known. The running count-down
    // fills it at its next tick.
    EXPECT_EQ(Text(w, 200, 120), "");
    EXPECT_TRUE(w->CountDownRunning());
    w->TimerTick(Timer::DetailsCountdown);
    EXPECT_EQ(Text(w, 200, 120), "59 seconds");

    // A record that holds only its item number has no price either, which gives the third mode,
    // NothingRead. Its initial end time is not in the future, so the first tick reads "Auction
    // Ended".
    AuctionRecord fresh;
    InitAuctionRecord(fresh);
    CopyField(fresh.ItemNumber, "11112222");
    Open(fresh);
    EXPECT_EQ(w->DisplayMode(), TDetails::Shown::NothingRead);
    EXPECT_EQ(Text(w, 50, 50), "       Current Bid  :  ");
    w->TimerTick(Timer::DetailsCountdown);
    EXPECT_EQ(Text(w, 200, 120), "Auction Ended");
}

TEST_F(DetailsTest, CountDownFollowsTheSiteClockEachTick) {
    // With the site 61 seconds behind, 3'661 + 61 = 3'722 seconds remain, which is 1 hour, 2
    // minutes and 2 seconds. Below, the local clock must pass EndTime by the same 61 seconds
    // before the auction counts as ended.
    TDetails* w = Open(Watched(), -61); // the site is 61 seconds behind this computer
    EXPECT_EQ(Text(w, 200, 120), "1 hrs, 2 mins");
    SetFakeTime(Now + 3'661 + 61 - 60);
    w->TimerTick(Timer::DetailsCountdown);
    EXPECT_EQ(Text(w, 200, 120), "1 mins, 0 secs");
    SetFakeTime(Now + 3'661 + 61 + 1);
    w->TimerTick(Timer::DetailsCountdown);
    EXPECT_EQ(Text(w, 200, 120), "Auction Ended");
}

TEST_F(DetailsTest, SnipeLinesShowOnlyAScheduledSnipe) {
    AuctionRecord r = Watched();
    CopyField(r.SnipeQuantity, "2");
    CopyField(r.SnipeMaxBid, "40.00");
    r.SnipeScheduled = 1;
    TDetails* w = Open(r);
    EXPECT_EQ(ValueLines(w).mid(10), (QStringList{"2", "40.00"}));
    // The quantity and maximum remain in the record. The flag alone decides whether they are
    // shown, so an unscheduled snipe leaves both rows empty.
    r.SnipeScheduled = 0;
    Open(r);
    EXPECT_EQ(ValueLines(w).mid(10), (QStringList{"", ""}));
}

// A snipe in a group has a line of its own under the snipe's; another auction has none.
TEST_F(DetailsTest, NamesTheSnipeGroup) {
    AuctionRecord r = Watched();
    CopyField(r.SnipeQuantity, "1");
    CopyField(r.SnipeMaxBid, "40.00");
    r.SnipeScheduled = 1;
    // The group text is passed as a separate argument, not taken from the record, so this calls
    // OpenOrRaise directly instead of the fixture's Open.
    TDetails* w = TDetails::OpenOrRaise(&main, Colors, r, 0, QStringLiteral("2, wants 1, won 0"));
    EXPECT_EQ(ValueLines(w).mid(10), (QStringList{"1", "40.00", "2, wants 1, won 0"}));
    QStringList labels = Text(w, 30, 280).split(QLatin1Char('\n'));
    // Thirteen label lines plus the empty piece after the final line feed. The value column has no
    // such final line feed and so splits into thirteen.
    ASSERT_EQ(labels.size(), 14);
    EXPECT_EQ(labels[12], "        Snipe Group :");
    EXPECT_EQ(labels[12].size(), 21);
    // Opening without a group must take the extra line out of both columns again, or labels and
    // values would no longer stand side by side.
    Open(r);
    EXPECT_EQ(ValueLines(w).mid(10), (QStringList{"1", "40.00"}));
    EXPECT_EQ(Text(w, 30, 280).split(QLatin1Char('\n')).size(), 13);
}

// Once an auction has a reason, it is one line of its own, whole in its tooltip.
TEST_F(DetailsTest, TellsWhyTheAuctionEndedAsItDid) {
    AuctionRecord r = Watched();
    TDetails* w = Open(r);
    // The label is looked up by name because it is hidden at first, and childAt would not find it.
    auto* outcome = w->findChild<QLabel*>(QStringLiteral("outcome"));
    ASSERT_NE(outcome, nullptr);
    EXPECT_FALSE(outcome->isVisible());
    r.Outcome.Reason = OutcomeReason::OutbidLater;
    // The price is stored with its dollar sign and the maximum without one, yet the sentence shows
    // both with it: $31.00 and $30.00.
    CopyField(r.Outcome.Price, "$31.00");
    CopyField(r.Outcome.Maximum, "30.00");
    TDetails::OpenOrRaise(&main, Colors, r, 0, QStringLiteral("2, wants 1, won 0"));
    EXPECT_TRUE(outcome->isVisible());
    const QString reason =
        QStringLiteral("Lost: outbid at $31.00; your maximum was $30.00 (a later bid beat yours)");
    EXPECT_EQ(outcome->toolTip(), reason);
    EXPECT_TRUE(outcome->text().startsWith(QStringLiteral(" Outcome : Lost: outbid")))
        << outcome->text().toStdString();
    EXPECT_EQ(outcome->text().count(QLatin1Char('\n')), 0);
    EXPECT_EQ(ValueLines(w).size(), 12) << "the group line gives way to the reason";
    r.Outcome = SnipeOutcome{};
    Open(r);
    EXPECT_FALSE(outcome->isVisible());
}

TEST_F(DetailsTest, SellerLinkHandsTheSellerToTheMainWindowAndCloses) {
    AuctionRecord r = Watched();
    const std::string longest(75, 's'); // the longest user ID a record holds
    CopyField(r.Seller, longest);
    TDetails* w = Open(r);
    QPointer<TDetails> guard(w);
    // A double-click: the second click finds the window closed.
    THyperLink* link = Link(w, 90);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(emails.empty()) << "nothing before the event loop runs";
    // Only command events for this window are delivered here. Deferred deletion stays pending, so
    // the window still exists, already closed, when the second click's command arrives. One e-mail
    // request must come out of the two clicks.
    QCoreApplication::sendPostedEvents(w, CommandEvent::Type());
    EXPECT_EQ(ActiveDetailsWindow, nullptr);
    EXPECT_EQ(emails, std::vector<std::string>{longest});
    DrainEvents();
    EXPECT_TRUE(guard.isNull());
}

// "Dutch Auction" stands in the bidder's place but is no member. The click must therefore hand
// over nothing and leave the window open with its count-down running.
TEST_F(DetailsTest, HighBidderLinkOfADutchAuctionDoesNothing) {
    AuctionRecord r = Watched();
    CopyField(r.CurrentBid, "Dutch");
    CopyField(r.HighBidder, "Dutch Auction");
    CopyField(r.HighBidderRating, "");
    TDetails* w = Open(r);
    THyperLink* link = Link(w, 165);
    EXPECT_STREQ(link->LinkText(), "Dutch Auction");
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    DrainEvents();
    EXPECT_TRUE(main.Ids().empty());
    EXPECT_EQ(ActiveDetailsWindow, w);
    EXPECT_TRUE(w->CountDownRunning());
    EXPECT_TRUE(emails.empty());
}

// Unlike "Dutch Auction", the "--" of an auction without bids is handed on like any member name,
// and the window closes.
TEST_F(DetailsTest, HighBidderLinkWithoutBidsStillHandsOverAndCloses) {
    AuctionRecord r = Watched();
    CopyField(r.HighBidder, "--");
    CopyField(r.HighBidderRating, "");
    TDetails* w = Open(r);
    QTest::mouseClick(Link(w, 165), Qt::LeftButton, {}, QPoint(5, 5));
    DrainEvents();
    EXPECT_EQ(emails, std::vector<std::string>{"--"});
    EXPECT_EQ(ActiveDetailsWindow, nullptr);
}

TEST_F(DetailsTest, CloseButtonClosesAndTheNextOpenIsAFreshWindow) {
    TDetails* w = Open(Watched());
    auto* close = qobject_cast<QPushButton*>(w->childAt(170, 270));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "close");
    close->click();
    EXPECT_EQ(ActiveDetailsWindow, nullptr);
    // The count-down must stop on closing, not on destruction. The old pointer is still valid here
    // only because events have not been drained yet.
    EXPECT_FALSE(w->CountDownRunning());
    DrainEvents();
    EXPECT_TRUE(main.Ids().empty());
    TDetails* again = Open(Watched());
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(ActiveDetailsWindow, again);
}

TEST_F(DetailsTest, ARefilledWindowLooksExactlyLikeAFreshOne) {
    AuctionRecord before = Watched();
    CopyField(before.ItemNumber, "555566667");
    CopyField(before.Seller, "someone_else_entirely");
    CopyField(before.HighBidder, "another_bidder");
    AuctionRecord notRead = Watched();
    notRead.TimeLeftText[0] = '\0';

    for (const AuctionRecord& shown : {Watched(), notRead}) {
        SCOPED_TRACE(shown.TimeLeftText[0] == '\0' ? "not yet read" : "read");
        TDetails* w = Open(before);
        // The earlier auction has to be on the screen before the refill. Otherwise nothing old
        // would be there to shine through, and the comparison would prove little. Its longer
        // seller name covers pixels that the shorter one must clear.
        OnScreen(w);
        Open(shown);
        const QImage refilled = OnScreen(w);
        w->close();
        // Draining completes the close, so the next Open builds a new window to compare with
        // instead of refilling this one.
        DrainEvents();
        TDetails* fresh = Open(shown);
        EXPECT_EQ(Differences(refilled, OnScreen(fresh)), "");
        fresh->close();
        DrainEvents();
    }
}

TEST_F(DetailsTest, KeepsTheColoursItOpenedWithAndPaintsItsFrame) {
    TDetails* w = Open(Watched());
    WindowColors other = Colors;
    other.FaceColor = QColor(0, 128, 0);
    other.LightColor = QColor(10, 20, 30);
    // The second call brings other face and light colours but only raises the window. The pixels
    // at (100, 1) and (3, 150) would turn to these new colours if it took them over.
    EXPECT_EQ(TDetails::OpenOrRaise(&main, other, Watched(), 0), w);
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.pixelColor(100, 1), Colors.LightColor);
    EXPECT_EQ(shot.pixelColor(373, 100), Colors.ShadowColor);
    EXPECT_EQ(shot.pixelColor(374, 100), Colors.DarkColor);
    EXPECT_EQ(shot.pixelColor(3, 150), Colors.FaceColor);
    EXPECT_EQ(shot.pixelColor(10, 100), Colors.ShadowColor) << "left stripe";
    EXPECT_EQ(shot.pixelColor(300, 200), QColor(0, 0, 0)) << "value column";
}
} // namespace

TEST_F(DetailsTest, LinksAndButtonSayWhatTheyDoToAssistiveTools) {
    TDetails* w = Open(Watched());
    THyperLink* seller = Link(w, 90);
    THyperLink* bidder = Link(w, 165);
    // The tooltip and accessible name tell what a click does, while the description carries the
    // visible text with the rating. A screen reader thus gets both the action and the member.
    EXPECT_EQ(seller->toolTip(), "E-mail the seller");
    EXPECT_EQ(seller->accessibleName(), "E-mail the seller");
    EXPECT_EQ(seller->accessibleDescription(), "lampseller(153)");
    EXPECT_EQ(bidder->accessibleName(), "E-mail the high bidder");
    EXPECT_EQ(bidder->accessibleDescription(), "collector(7)");
    auto* close = qobject_cast<QPushButton*>(w->childAt(190, 275));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), "Close this window");
    // Escape pressed while the button has the key input must close the window just as a click
    // does.
    QTest::keyClick(close, Qt::Key_Escape);
    EXPECT_EQ(ActiveDetailsWindow, nullptr);
}
