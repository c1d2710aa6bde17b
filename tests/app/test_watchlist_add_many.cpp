// Several auctions at once: dropped links and text, Ctrl+V, against lotsentry-site.
#include "ProgramIds.h"
#include "SiteConfig.h"
#include "SiteWindowSuites.h"
#include "TODButton.h"
#include "WaitUntil.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// The item page as the browser shows it; the site's own address unless another is given.
std::string PageOf(const std::string& item, std::string host = {}) {
    if (host.empty()) {
        host = CurrentSiteConfig().primary.Text();
    }
    return "http://" + host + "/aw-cgi/eBayISAPI.dll?ViewItem&item=" + item;
}

// Each test starts with an empty watch list and a fresh site from WatchListTest, hands over
// several numbers by one route (drop, paste, AddHandedOver or AddAuctions), then checks the count
// and the exact number and wording of the message boxes.
class AddManyTest : public WatchListTest {
protected:
    // A drop as the window system delivers it, then the adding it queued.
    void Drop(QMimeData* mime) {
        const QPoint at(250, 100);
        // Both events only point to the mime data, so Drop keeps it alive until the queued work
        // has run and deletes it last. Callers pass a heap object and must not use it afterwards.
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window.get(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        // Accepting the drop must only queue the work; a handler that added at once would already
        // have changed the count here.
        EXPECT_EQ(window->Session().AuctionCount, watchedBefore) << "added inside the drop";
        // With a receiver given, sendPostedEvents delivers only what was posted to that object, so
        // the window and its session are flushed one after the other; processEvents then takes
        // what is left.
        QCoreApplication::sendPostedEvents(window.get());
        QCoreApplication::sendPostedEvents(&window->Session());
        QCoreApplication::processEvents();
        delete mime;
    }
    bool Watched(const std::string& item) const { return Index(item) >= 0; }
    // How many auctions the list holds before Drop. A test that watches some first must set this,
    // or the check inside Drop fails.
    int watchedBefore = 0;
};

// Five links, one of each outcome: two new items, one already watched, one on a foreign host and
// one the site doesn't know. The count goes from 1 to 3 and everything else is told in a single
// message.
TEST_F(AddManyTest, ADroppedUriListAddsEveryItemAndTellsTheRestOnce) {
    const std::string a = CreateItem(7200, "alice", {{"title", "Brass compass"}});
    const std::string b = CreateItem(3600);
    const std::string watched = CreateItem(9000);
    Watch(watched);
    watchedBefore = 1;
    dialogs.shown.clear();
    auto* mime = new QMimeData;
    mime->setUrls(
        {QUrl(QString::fromStdString(PageOf(a))), QUrl(QString::fromStdString(PageOf(b))),
         QUrl(QString::fromStdString(PageOf(watched))),
         QUrl(QStringLiteral("http://10.9.9.9/aw-cgi/eBayISAPI.dll?ViewItem&item=123456789")),
         QUrl(QString::fromStdString(PageOf("99999999")))});
    Drop(mime);

    EXPECT_EQ(window->Session().AuctionCount, 3);
    EXPECT_TRUE(Watched(a));
    EXPECT_TRUE(Watched(b));
    // The link carries only the number, so this title can only have come from reading the item's
    // page.
    EXPECT_STREQ(Record(a).Title, "Brass compass");
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const QString told = dialogs.texts().first();
    EXPECT_TRUE(told.startsWith(QStringLiteral("2 auctions added.\n"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Invalid Auction Number: 99999999")));
    EXPECT_TRUE(told.contains(QString::fromStdString("Already on your list: " + watched)));
    EXPECT_TRUE(told.contains(QStringLiteral("Not an auction number: http://10.9.9.9/")));
    EXPECT_FALSE(window->Session().Busy);
    // A drop on the list reaches the window: the list takes no drops of its own.
    EXPECT_TRUE(window->acceptDrops());
    // Qt offers a drop to the widget under the pointer and climbs to the parent if that one takes
    // none. In a scroll area that widget is the viewport, so both it and the list must decline.
    EXPECT_FALSE(window->List->acceptDrops());
    EXPECT_FALSE(window->List->viewport()->acceptDrops());
    // End-time order, as after any add.
    EXPECT_STREQ(window->Session().Auctions[0].ItemNumber, b.c_str());
}

TEST_F(AddManyTest, PastedTextWithNumbersDuplicatesAndJunk) {
    const std::string a = CreateItem(7200);
    const std::string b = CreateItem(7300);
    // The browser host of site.cfg counts as the site too.
    SiteConfig config = CurrentSiteConfig();
    config.host = *ParseSiteAddress("10.1.2.3:8080");
    SetSiteConfig(config);
    QGuiApplication::clipboard()->setText(QString::fromStdString(
        "lot 42: " + a + "\n" + PageOf(b, "10.1.2.3:8080") + " and again " + a + "\n"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The key press goes to the list, yet the paste has to reach the window. Focus only takes
    // effect in an active window, hence the wait before it.
    window->List->setFocus(); // wherever the focus is in the window
    QTest::keyClick(window->List, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(window->Session().AuctionCount, 2);
    EXPECT_TRUE(Watched(a));
    EXPECT_TRUE(Watched(b));
    ASSERT_EQ(dialogs.texts().size(), 1);
    // The number of a occurs twice but is added once, and the repeat isn't mentioned. What is left
    // of the text is listed word by word without its colon; 42 is all digits and still doesn't
    // pass as an auction number.
    EXPECT_EQ(dialogs.texts().first(),
              QStringLiteral("2 auctions added.\nNot an auction number: lot, 42, and, again"));
}

TEST_F(AddManyTest, OneNumberIsAddedAsATypedOneAndPastLimitIsListed) {
    const std::string one = CreateItem(7200);
    QGuiApplication::clipboard()->setText(QString::fromStdString(" " + one + " "));
    window->PasteAuctions();
    EXPECT_TRUE(Watched(one));
    // A single number that is added brings no message, and the blanks around it don't matter.
    EXPECT_TRUE(dialogs.texts().isEmpty());
    QGuiApplication::clipboard()->setText(QString::fromStdString(one));
    window->PasteAuctions();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("This number is already on your list.")});

    // Starts at the current count, 1, so the auction added above keeps its slot and the filler
    // takes 1 to 99. AuctionCount is raised only after the records are filled.
    for (int i = window->Session().AuctionCount; i < 100; ++i) {
        InitAuctionRecord(window->Session().Auctions[i]);
        CopyField(window->Session().Auctions[i].ItemNumber, std::to_string(200000000 + i));
        window->Session().Auctions[i].EndTime = std::time(nullptr) + 86400;
    }
    window->Session().AuctionCount = 100;
    dialogs.shown.clear();
    // A long list is cut for the message.
    ItemReferences many;
    for (int i = 0; i < 25; ++i) {
        many.items.push_back(std::to_string(40000000 + i));
    }
    window->Session().AddAuctions(many);
    // The 25 numbers run from 40000000 to 40000024. The message names the first 20, up to
    // 40000019, and counts the other 5.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().endsWith(QStringLiteral("40000019 and 5 more")))
        << dialogs.texts().first().toStdString();
    dialogs.shown.clear();
    site->AddFault("refuse", "any", 1); // stays queued unless a request goes out
    ItemReferences found;
    found.items = {"31111111", "32222222", one};
    // The watched number is handed over last but reported as already listed, not as refused by the
    // limit: on a full list, too, duplicates are told apart first.
    window->Session().AddAuctions(found);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QString::fromStdString(
                  "Already on your list: " + one +
                  "\nYou are at the maximum auction limit. Not added: 31111111, 32222222")});
    EXPECT_EQ(PendingFaults(), 1);
}

// One call on the bus with one string of 20,000 numbers, and one start with --add and
// 20,000 arguments: the same cap, the same words, and no page read once the list is full.
TEST_F(AddManyTest, WhatOneHandOverBringsIsCappedAlikeAndAFullListReadsNothing) {
    for (int i = 0; i < 100; ++i) {
        InitAuctionRecord(window->Session().Auctions[i]);
        CopyField(window->Session().Auctions[i].ItemNumber, std::to_string(200000000 + i));
        window->Session().Auctions[i].EndTime = std::time(nullptr) + 86400;
    }
    window->Session().AuctionCount = 100;
    site->AddFault("refuse", "any", 1); // stays queued unless a request goes out
    QStringList separate;
    for (int i = 0; i < 20000; ++i) {
        separate << QString::number(40000000 + i);
    }
    QStringList told;
    // First one string holding all the numbers, then one string for each number. The ASSERT in the
    // loop leaves the test on failure, so told has both entries when they are compared.
    for (const QStringList& items : {QStringList{separate.join(QLatin1Char(' '))}, separate}) {
        dialogs.shown.clear();
        window->AddHandedOver(items, false);
        ASSERT_EQ(dialogs.texts().size(), 1);
        told << dialogs.texts().first();
    }
    EXPECT_EQ(told[0], told[1]);
    // Of 20000 numbers 200 are taken and 19800 only counted. Of those 200, the limit message names
    // 20 and counts 180.
    EXPECT_EQ(told[0],
              QStringLiteral("You are at the maximum auction limit. Not added: 40000000, "
                             "40000001, 40000002, 40000003, 40000004, 40000005, 40000006, "
                             "40000007, 40000008, 40000009, 40000010, 40000011, 40000012, "
                             "40000013, 40000014, 40000015, 40000016, 40000017, 40000018, "
                             "40000019 and 180 more\nAt most 200 auction numbers are taken "
                             "at once. Not added: 19800 more numbers"));
    EXPECT_EQ(PendingFaults(), 1);
}

TEST_F(AddManyTest, ItemsHandedOverWhileBusyWaitForTheRunningOperation) {
    const std::string a = CreateItem(7200);
    const std::string b = CreateItem(7300);
    // Set by hand in place of a running operation. AddAuctions then returns without adding and
    // keeps the whole batch as one waiting entry, not one for each item.
    window->Session().Busy = true;
    ItemReferences found;
    found.items = {a, b};
    window->Session().AddAuctions(found);
    EXPECT_EQ(window->Session().AuctionCount, 0);
    EXPECT_EQ(window->Session().WaitingAdds(), 1);
    window->Session().Busy = false;
    // Clearing Busy doesn't add anything by itself; the batch goes ahead while WaitUntil waits. As
    // both items are added, no message follows.
    ASSERT_TRUE(WaitUntil([&] { return window->Session().AuctionCount == 2; }));
    EXPECT_EQ(window->Session().WaitingAdds(), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(AddManyTest, TheStopButtonEndsALongBatch) {
    const std::string a = CreateItem(7200);
    const std::string b = CreateItem(7300);
    const std::string c = CreateItem(7400);
    // Pressed while the first item page is on its way (the wait handles events), which
    // comes a byte at a time, so the wait surely runs.
    site->AddFault("trickle", "ViewItem", 1, {{"delay_ms", 0}});
    bool stopShown = false;
    QTimer press;
    // AddAuctions returns only when the batch is over, so the press has to come from a timer that
    // fires during its wait. The lambda refers to locals; press is declared after stopShown and is
    // destroyed before it, which ends the connection in time.
    QObject::connect(&press, &QTimer::timeout, [&] {
        TODButton* stop = window->Button(Command::Stop);
        if (stop->isVisible() && !window->Session().StopRequested) {
            stopShown = true;
            window->DispatchCommand(Command::Stop);
            press.stop();
        }
    });
    press.start(1);
    ItemReferences found;
    found.items = {a, b, c};
    window->Session().AddAuctions(found);
    EXPECT_TRUE(stopShown);
    // Stopping doesn't discard the page already on its way: a is still added, and only b and c are
    // reported as left out.
    EXPECT_EQ(window->Session().AuctionCount, 1);
    EXPECT_GE(Index(a), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QString::fromStdString(
                                   "1 auction added.\nStopped. Not added: " + b + ", " + c)});
    EXPECT_FALSE(window->Button(Command::Stop)->isVisible());
}

TEST_F(AddManyTest, ASiteThatStopsAnsweringEndsTheBatchWithOneMessage) {
    const std::string a = CreateItem(7200);
    const std::string b = CreateItem(7300);
    site->AddFault("refuse", "any", 5);
    ItemReferences found;
    found.items = {a, b};
    window->Session().AddAuctions(found);
    EXPECT_EQ(window->Session().AuctionCount, 0);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().first(),
              QString::fromStdString("Can't connect to server. Not added: " + a + ", " + b));
    // Five refusals were queued and the first item used one. A request for b would have left 3.
    EXPECT_EQ(PendingFaults(), 4) << "the second item waits for no failing site";
}

} // namespace
