// SIGTERM (a logout, a shutdown) at the moments the program waits: the keyring at start,
// a message box, a reply that trickles in, a snipe's AcceptBid, the popup menu and the
// bid dialog. Each time the wait ends at once, the window closes by itself, and ls.cfg
// and the snipe log hold what they must.
#include "Dialogs.h"
#include "ProgramIds.h"
#include "SiteWindowSuites.h"
#include "Termination.h"
#include "TerminationSignals.h"
#include "WaitUntil.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <csignal>
#include <cstring>

namespace {

class TerminationTest : public SnipeSiteTest {
protected:
    void SetUp() override {
        SnipeSiteTest::SetUp();
        Arm();
    }
    void TearDown() override {
        m_signals.reset();
        ResetProgramTermination();
        SnipeSiteTest::TearDown();
    }

    // The program's own handling, for the window open now.
    void Arm() {
        closed = false;
        m_signals.reset(); // one instance at a time
        m_signals =
            std::make_unique<TerminationSignals>([this] { EndForTermination(window.get()); });
        QObject::connect(window.get(), &AuctionStats::Closed, [this] { closed = true; });
    }
    // The handling gone, as before the program's start.
    void DisarmForNow() { m_signals.reset(); }
    // SIGTERM from inside whatever wait runs ms milliseconds from now.
    static void SignalIn(int ms) {
        QTimer::singleShot(ms, [] { ::raise(SIGTERM); });
    }
    bool WaitClosed() {
        return QTest::qWaitFor([this] { return closed; }, 10000);
    }

    static std::string SettingsText() { return FileText("ls.cfg"); }
    // The kind-6 line of an item (the one after its kind-5 line) and whether a kind-7
    // line follows it.
    static std::pair<std::string, bool> StoredState(const char* item) {
        std::istringstream lines(SettingsText());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(std::string("5 ") + item, 0) == 0) {
                std::string six, seven;
                std::getline(lines, six);
                std::getline(lines, seven);
                return {six, seven.rfind("7 ", 0) == 0};
            }
        }
        return {"", false};
    }

    bool closed = false;

private:
    std::unique_ptr<TerminationSignals> m_signals;
};

TEST_F(TerminationTest, WhileTheKeyringReadWaitsTheFileKeepsListAndSnipes) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");
    Restart();
    const std::string before = SettingsText();
    ASSERT_NE(before.find("2 sniper"), std::string::npos);
    // A keyring that never answers (its prompt waits for the user).
    secrets.silent = true;
    window->CleanupWindow();
    window.reset();
    OpenWindow();
    Arm();
    ASSERT_TRUE(window->Session().PasswordReadPending());
    ::raise(SIGTERM);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(SettingsText(), before);
}

// The program catches the signals first thing; one that comes before the handling object
// and the event loop exist waits for them and then closes the window.
TEST_F(TerminationTest, ASignalBeforeTheHandlingExistsClosesTheWindowOnceTheLoopRuns) {
    Watch(Compass);
    DisarmForNow();
    InstallTerminationHandlers();
    ::raise(SIGTERM); // would end this process without the handler
    EXPECT_TRUE(ProgramTerminationRequested());
    EXPECT_FALSE(closed);
    Arm();
    ASSERT_TRUE(WaitClosed());
    EXPECT_NE(StoredState(Compass).first, "");
}

TEST_F(TerminationTest, SigintAndSighupEndItAsSigtermDoes) {
    const struct {
        int number;
        const char* item;
    } cases[] = {{SIGINT, Compass}, {SIGHUP, Robot}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.number));
        if (closed) {
            // The next window reads what the last one wrote.
            ResetProgramTermination();
            window.reset();
            OpenWindow();
            Arm();
        }
        Watch(c.item);
        ::raise(c.number);
        ASSERT_TRUE(WaitClosed());
        EXPECT_NE(StoredState(c.item).first, "") << "this window's list was written";
    }
}

// An operation that never lets go: the window closes all the same, once the waits have
// had their time to unwind.
TEST_F(TerminationTest, AnOperationThatDoesNotEndIsClosedByForce) {
    Watch(Compass);
    window->Session().Busy = true;
    QElapsedTimer since;
    since.start();
    ::raise(SIGTERM);
    ASSERT_TRUE(WaitClosed());
    EXPECT_GE(since.elapsed(), 2500) << "closed before the waits had their time";
    EXPECT_TRUE(window->Session().Busy);
    EXPECT_NE(StoredState(Compass).first, "");
    window->Session().Busy = false;
}

TEST_F(TerminationTest, AMessageBoxThatIsUpIsCancelled) {
    Watch(Compass);
    SetDialogHandler(nullptr); // the real box, which waits for the user
    site->AddFault("refuse", "ViewItem", 5);
    // SIGTERM once the box is up, and only then.
    QString boxText;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->text();
            poll.stop();
            ::raise(SIGTERM);
        }
    });
    poll.start(10);
    window->Session().Busy = true;
    window->Session().UpdateAllAuctions(
        true); // "Can't connect to server." stays up until cancelled
    window->Session().Busy = false;
    EXPECT_EQ(boxText, QStringLiteral("Can't connect to server."));
    ASSERT_TRUE(WaitClosed());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_NE(StoredState(Compass).first, "");
}

TEST_F(TerminationTest, AReplyThatTricklesInStopsAndThePassAsksNothing) {
    Watch(Compass);
    Watch(Box);
    // A byte every five seconds keeps the receive time-out from ever ending it.
    site->AddFault("trickle", "ViewItem", 1, {{"delay_ms", 5000}});
    SignalIn(300);
    window->Session().Busy = true;
    window->Session().UpdateAllAuctions(true);
    window->Session().Busy = false;
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QStringLiteral("\n")).toStdString();
    ASSERT_TRUE(WaitClosed());
    EXPECT_NE(StoredState(Compass).first, "");
    EXPECT_NE(StoredState(Box).first, "");
}

TEST_F(TerminationTest, ASnipeSentDuringATrickleIsLoggedAndNotLeftScheduled) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");
    SetSecondsLeft(Compass, 20);
    site->AddFault("trickle", "AcceptBid", 1, {{"delay_ms", 5000}});
    window->Session().TimerTick(Timer::Clock); // fires the snipe, whose reply never completes
    // Once the site has taken the snipe, while its reply trickles in.
    ASSERT_TRUE(WaitUntil([&] { return !BiddersOf(Compass).empty(); }));
    ::raise(SIGTERM);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(BiddersOf(Compass), std::vector<std::string>{User});
    const std::vector<std::string> log = LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].substr(0, 9), Compass);
    const auto [six, snipeLine] = StoredState(Compass);
    EXPECT_EQ(six.substr(six.find_last_not_of("\r\n"), 1), "0") << six;
    EXPECT_FALSE(snipeLine);
}

TEST_F(TerminationTest, NoSnipeFiresOnceTheProgramIsEnding) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");
    SetSecondsLeft(Compass, 20);
    RequestProgramTermination();
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(BiddersOf(Compass).empty());
    EXPECT_EQ(Record(Compass).SnipeScheduled, 1) << "still prepared, and kept in ls.cfg";
}

TEST_F(TerminationTest, TheOpenPopupMenuIsClosed) {
    Watch(Compass);
    window->Session().RefreshList();
    // The popup menu: a right-click on the first row runs it until it is closed.
    bool menuWasUp = false;
    QTimer::singleShot(200, [&] { menuWasUp = QApplication::activePopupWidget() != nullptr; });
    SignalIn(300);
    const QPoint row = window->List->visualItemRect(window->List->item(0)).center();
    QTest::mouseClick(window->List->viewport(), Qt::RightButton, {}, row);
    EXPECT_TRUE(menuWasUp);
    ASSERT_TRUE(WaitClosed());
}

TEST_F(TerminationTest, TheBidDialogsWaitEndsAndNoSnipeIsStored) {
    Watch(Compass);
    window->List->SetSelectedIndex(window->Session().FindAuction(Compass));
    window->DispatchCommand(Command::OpenBidDialog);
    ASSERT_TRUE(ActiveBidDialog);
    auto* edit = ActiveBidDialog->findChild<QLineEdit*>(QStringLiteral("amount"));
    auto* snipe = ActiveBidDialog->findChild<QPushButton*>(QStringLiteral("snipe"));
    ASSERT_TRUE(edit != nullptr && snipe != nullptr);
    edit->setText(QStringLiteral("9.00"));
    site->AddFault("trickle", "MakeBid", 1, {{"delay_ms", 5000}});
    SignalIn(300);
    QTest::mouseClick(snipe, Qt::LeftButton); // waits for the bid key
    ASSERT_TRUE(WaitClosed());
    EXPECT_FALSE(ActiveBidDialog);
    EXPECT_FALSE(StoredState(Compass).second);
}

TEST_F(TerminationTest, QuitYesHidesTheWindowAtOnce) {
    dialogs.answers = {true};
    window->DispatchCommand(Command::Quit);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(ProgramTerminationRequested()) << "so that no wait holds the exit up";
}

} // namespace
