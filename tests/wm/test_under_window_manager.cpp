// The main window under a real window manager (openbox on Xvfb), driven by real input
// through the X server (xdotool): a drag, a double-click on a row, the bid dialog opened
// with Enter and closed with Escape, a message box over the window. Every step waits for
// what the window system does, never for a time.
#include "Dialogs.h"
#include "SiteWindowFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QWindow>

namespace {

constexpr int kWaitMs = 15000;

class UnderWindowManager : public SiteWindowTest {
protected:
    void SetUp() override {
        SiteWindowTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kWaitMs))
            << "no window manager gave the window focus";
    }

    // Real input, as a user's: through the X server to whatever window it reaches.
    static void Xdo(const QStringList& args) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0)
            << args.join(' ').toStdString();
    }
    static void PointerTo(const QPoint& at) {
        Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
             QString::number(at.y())});
    }
    static void Key(const char* key) { Xdo({QStringLiteral("key"), QString::fromLatin1(key)}); }
    // Where the X server has the window now: during a window manager's move the program
    // hears of its new place only at the end.
    QPoint ServerPosition() const {
        QProcess query;
        query.start(QStringLiteral("xdotool"),
                    {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                     QString::number(window->winId())});
        query.waitForFinished();
        QPoint at;
        for (const QByteArray& line : query.readAllStandardOutput().split('\n')) {
            if (line.startsWith("X=")) {
                at.setX(line.mid(2).toInt());
            } else if (line.startsWith("Y=")) {
                at.setY(line.mid(2).toInt());
            }
        }
        return at;
    }

    QPoint RowCentre(int row) const {
        window->List->doItemsLayout();
        const QRect rect = window->List->visualItemRect(window->List->item(row));
        return window->List->viewport()->mapToGlobal(rect.center());
    }
    std::size_t PageReads(const std::string& item) const {
        return site->Admin("/admin/requests", {{"kind", "ViewItem"}, {"item", item}})["requests"]
            .size();
    }
};

// Counts the presses that reach a widget.
class PressWatch final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
    int presses = 0;
};

TEST_F(UnderWindowManager, ADragOnTheBannerMovesTheWindowWithThePointer) {
    const QPoint before = window->pos();
    const QPoint grip = window->mapToGlobal(QPoint(250, 8)); // the banner, no control there
    const QPoint by(60, 40);
    PointerTo(grip);
    PressWatch watch;
    window->installEventFilter(&watch);
    Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
    // The press asks the window manager to take the move over: first the window has it,
    // then the pointer goes on moving (by one pixel to and fro) until the window follows.
    const bool pressed = QTest::qWaitFor([&] { return watch.presses > 0; }, kWaitMs);
    window->removeEventFilter(&watch);
    int nudge = 0;
    const bool followed = QTest::qWaitFor(
        [&] {
            PointerTo(grip + by + QPoint(nudge++ % 2, 0));
            const QPoint moved = ServerPosition() - before;
            return std::abs(moved.x() - by.x()) <= 1 && moved.y() == by.y();
        },
        kWaitMs);
    PointerTo(grip + by);
    Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(pressed) << "the press never reached the window";
    ASSERT_TRUE(followed) << "the window went from " << before.x() << "," << before.y() << " to "
                          << ServerPosition().x() << "," << ServerPosition().y();
    // Once let go, the window knows its new place (the secondary windows open from it).
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pos() == before + by; }, kWaitMs))
        << window->pos().x() << "," << window->pos().y();
    EXPECT_TRUE(window->isActiveWindow());
}

TEST_F(UnderWindowManager,
       ADoubleClickReadsTheRowsAuctionAndEnterAndEscapeOpenAndCloseTheBidDialog) {
    const std::string first = CreateItem(3600);
    const std::string second = CreateItem(7200);
    Watch(first);
    Watch(second);
    ASSERT_EQ(Index(second), 1);
    const std::size_t reads = PageReads(second);

    PointerTo(RowCentre(1));
    Xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
         QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return PageReads(second) == reads + 1; }, kWaitMs))
        << "the double-click read no page";
    EXPECT_EQ(window->List->SelectedItemNumber().toStdString(), second);
    EXPECT_EQ(PageReads(first), 1u) << "only the double-clicked auction is read";

    Key("Return");
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return ActiveBidDialog && QApplication::activeWindow() == ActiveBidDialog.data(); },
        kWaitMs))
        << "the bid dialog did not open with the keyboard's focus";
    EXPECT_STREQ(ActiveBidDialog->Auction().ItemNumber, second.c_str());
    Key("Escape");
    EXPECT_TRUE(
        QTest::qWaitFor([] { return !ActiveBidDialog || !ActiveBidDialog->isVisible(); }, kWaitMs))
        << "Escape did not close the bid dialog";
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->isActiveWindow(); }, kWaitMs))
        << "the keyboard did not come back to the main window";
}

// Watches for the message box: where it shows, and that it has the keyboard; answers it
// with Escape, as a user would, once the window manager has made it active.
class MessageBoxWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box != nullptr && event->type() == QEvent::WindowActivate && !answered) {
            answered = true;
            text = box->text();
            place = box->frameGeometry();
            transientForMain =
                box->windowHandle() != nullptr && box->windowHandle()->transientParent() != nullptr;
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("key"), QStringLiteral("Escape")});
        }
        return false;
    }
    bool answered = false;
    QString text;
    QRect place;
    bool transientForMain = false;
};

TEST_F(UnderWindowManager, AMessageBoxOpensOverTheWindowWithTheKeyboard) {
    Watch(CreateItem(3600));
    MessageBoxWatch watch;
    qApp->installEventFilter(&watch);
    SetDialogHandler(nullptr); // the real boxes
    window->DispatchCommand(Command::DeleteAllAuctions);
    SetDialogHandler(&dialogs);
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(watch.answered) << "no message box was made active";
    EXPECT_EQ(watch.text, QStringLiteral("Delete all auctions?"));
    EXPECT_TRUE(watch.transientForMain);
    EXPECT_TRUE(watch.place.intersects(window->frameGeometry()))
        << "the box is away from the window";
    EXPECT_EQ(window->Session().AuctionCount, 1) << "Escape answers No";
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->isActiveWindow(); }, kWaitMs));
}

} // namespace
