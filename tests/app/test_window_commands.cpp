// The main window's commands that open the secondary windows: the rolled-up and
// selection checks, one window of each kind, a second command that brings it forward.
#include "MainWindowFixture.h"
#include "ODListBox.h"
#include "ProgramIds.h"
#include "TConfig.h"
#include "TDetails.h"
#include "TFileView.h"
#include "TMakeBid.h"
#include "TViewEnded.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <cstring>

namespace {

// Fixture that puts two auctions into the main window's session and, after the test, closes any
// secondary window it left open. The tests reach those windows through the Active... pointers,
// which read null while no such window exists.
class WindowCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        AddAuction("100000001", "Brass telescope", 100000);
        AddAuction("100000002", "Pocket watch", 200000);
        // AddAuction writes only to the session's array. The tests select list rows 0 and 1 and
        // expect the records with the same index, so the list has to be refreshed once both are
        // in.
        window->Session().RefreshList();
    }

    void TearDown() override {
        // Any of the five may be null, since a test opens just the windows it needs. The explicit
        // QWidget* element type gives the different window classes one common type to loop over.
        for (QWidget* open : std::initializer_list<QWidget*>{
                 ActiveDetailsWindow.data(), ActiveSettingsWindow.data(), ActiveSnipeViewer.data(),
                 ActiveAuctionViewer.data(), ActiveBidDialog.data()}) {
            if (open != nullptr) {
                open->close();
            }
        }
        // Carries out the deletions that closing has queued, while the main window is still there.
        // The base class's TearDown therefore has to come after this line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
    }

    // Fills the next free record in place. The post-increment raises the count in the same
    // expression: the first call writes index 0 and leaves the count at 1. endsIn is in seconds
    // from now, so 100000 is a little under 28 hours.
    void AddAuction(const char* item, const char* title, std::time_t endsIn) {
        AuctionRecord& record = window->Session().Auctions[window->Session().AuctionCount++];
        InitAuctionRecord(record);
        CopyField(record.ItemNumber, item);
        CopyField(record.Title, title);
        CopyField(record.Seller, "seller7");
        CopyField(record.CurrentBid, "$12.50");
        record.EndTime = std::time(nullptr) + endsIn;
    }

    // Another window takes the front, so that a command has something to undo.
    void ActivateMain() {
        // A failed ASSERT in a helper leaves only the helper, not the test that called it; the
        // test goes on with the failure recorded.
        window->activateWindow();
        ASSERT_TRUE(IsFront(window.get()));
    }

    // A window of the main window counts as active with it at once; the front is the
    // one the activation reached.
    static bool IsFront(QWidget* w) {
        // Activation arrives from the window system some time after the request, so the state is
        // polled until it holds or qWaitFor runs out of time.
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
    }

    // Reads the frame colour one pixel in from the top left corner. grab() renders the widget
    // itself, so another window lying over it does not disturb the result.
    static QColor FrameLight(QWidget* w) { return w->grab().toImage().pixelColor(1, 1); }
};

TEST_F(WindowCommandsTest, DetailsNeedASelectionAndAnUnrolledWindow) {
    // Index -1 takes the selection away; the window is still unrolled, so the missing selection is
    // the one obstacle.
    window->List->SetSelectedIndex(-1);
    window->DispatchCommand(Command::ShowDetails);
    EXPECT_TRUE(ActiveDetailsWindow.isNull()) << "no selection";

    // Now a row is selected, which leaves the rolled-up state as the only reason to refuse.
    window->List->SetSelectedIndex(0);
    window->CollapseWindow();
    window->DispatchCommand(Command::ShowDetails);
    EXPECT_TRUE(ActiveDetailsWindow.isNull()) << "rolled up";
}

TEST_F(WindowCommandsTest, DetailsOpenOnceAndFollowTheSelection) {
    window->List->SetSelectedIndex(1);
    window->DispatchCommand(Command::ShowDetails);
    // The plain pointer is kept to compare identity later: the same address means that the window
    // was reused and not built again.
    TDetails* first = ActiveDetailsWindow.data();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Auction().ItemNumber, "100000002");
    EXPECT_EQ(first->pos(), window->pos() + QPoint(50, 50));
    EXPECT_TRUE(IsFront(first));

    // The details window is in front at this point. Without handing the front back, the IsFront
    // check below would pass even if the second command raised nothing.
    ActivateMain();
    window->List->SetSelectedIndex(0);
    window->DispatchCommand(Command::ShowDetails);
    EXPECT_EQ(ActiveDetailsWindow.data(), first) << "a second command reuses the window";
    EXPECT_STREQ(first->Auction().ItemNumber, "100000001");
    EXPECT_TRUE(IsFront(first));
    // focusWidget() names the child that holds the focus within the main window, even while
    // another window is the active one.
    EXPECT_EQ(window->focusWidget(), window->Button(Command::About));

    // The window holds a copy: the watch list may change under it.
    CopyField(window->Session().Auctions[0].Title, "changed");
    EXPECT_STREQ(first->Auction().Title, "Brass telescope");
}

TEST_F(WindowCommandsTest, WindowsKeepTheSchemeTheyOpenedWith) {
    window->List->SetSelectedIndex(0);
    // A copy taken before the scheme changes, to compare both windows against later.
    const QColor opened = window->Colors.LightColor;
    window->DispatchCommand(Command::ShowDetails);
    window->DispatchCommand(Command::OpenSettings);
    ASSERT_NE(ActiveDetailsWindow.data(), nullptr);
    ASSERT_NE(ActiveSettingsWindow.data(), nullptr);
    EXPECT_EQ(FrameLight(ActiveDetailsWindow), opened);
    EXPECT_EQ(FrameLight(ActiveSettingsWindow), opened);

    // Neighbouring schemes may share a light colour, so one step might not be enough to tell old
    // from new. The loop ends only if some scheme has a different one.
    while (window->Colors.LightColor == opened) {
        window->NextColorScheme();
    }
    // Both windows are still open, so these commands find them again and must leave their colours
    // alone.
    window->DispatchCommand(Command::ShowDetails);
    window->DispatchCommand(Command::OpenSettings);
    EXPECT_EQ(FrameLight(ActiveDetailsWindow), opened);
    EXPECT_EQ(FrameLight(ActiveSettingsWindow), opened);

    ActiveDetailsWindow->close();
    ActiveSettingsWindow->close();
    // Closing alone is not enough: the old windows have to be deleted before the commands can
    // build new ones, which then take the current scheme.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->DispatchCommand(Command::ShowDetails);
    window->DispatchCommand(Command::OpenSettings);
    EXPECT_EQ(FrameLight(ActiveDetailsWindow), window->Colors.LightColor);
    EXPECT_EQ(FrameLight(ActiveSettingsWindow), window->Colors.LightColor);
}

TEST_F(WindowCommandsTest, SettingsTypedInAndKeptApplyTheAccount) {
    // The account is set before the window opens, because the edits are recognised below by these
    // values.
    CopyField(window->Session().UserId, "olduser");
    CopyField(window->Session().Password, "oldpass");
    window->DispatchCommand(Command::OpenSettings);
    TConfig* config = ActiveSettingsWindow.data();
    ASSERT_NE(config, nullptr);

    // A second command only raises the window.
    ActivateMain();
    window->DispatchCommand(Command::OpenSettings);
    EXPECT_EQ(ActiveSettingsWindow.data(), config);
    EXPECT_TRUE(IsFront(config));

    // As a user does it: the user ID box has the focus; type, tab to the password, type.
    QLineEdit* userEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    // The user ID box is known by its preset text and the password box by its echo mode, so the
    // search does not depend on the order of the children.
    for (QLineEdit* edit : config->findChildren<QLineEdit*>()) {
        if (edit->text() == "olduser") {
            userEdit = edit;
        } else if (edit->echoMode() == QLineEdit::Password) {
            passwordEdit = edit;
        }
    }
    ASSERT_NE(userEdit, nullptr);
    ASSERT_NE(passwordEdit, nullptr);
    EXPECT_EQ(passwordEdit->text(), "oldpass");
    userEdit->setFocus();
    // With the old text selected, the typed keys replace it instead of being added to it.
    userEdit->selectAll();
    QTest::keyClicks(userEdit, "newuser");
    passwordEdit->setFocus();
    passwordEdit->selectAll();
    QTest::keyClicks(passwordEdit, "newpass");
    QPushButton* keep = nullptr;
    for (QPushButton* button : config->findChildren<QPushButton*>()) {
        if (button->text() == "keep") {
            keep = button;
        }
    }
    ASSERT_NE(keep, nullptr);
    QTest::mouseClick(keep, Qt::LeftButton);
    // Delivers what the click left queued, first for the main window and then for the session. In
    // this order, anything that the main window's handlers post to the session is delivered as
    // well.
    QCoreApplication::sendPostedEvents(window.get());
    QCoreApplication::sendPostedEvents(&window->Session());

    EXPECT_TRUE(ActiveSettingsWindow.isNull());
    EXPECT_STREQ(window->Session().UserId, "newuser");
    EXPECT_STREQ(window->Session().Password, "newpass");
    EXPECT_EQ(window->windowTitle(), "lotsentry - newuser");
    EXPECT_EQ(window->Session().AuctionCount, 0) << "another account starts with an empty list";
    EXPECT_EQ(window->List->count(), 0);
}

TEST_F(WindowCommandsTest, LogViewersOneOfEachKindBothAtOnce) {
    window->DispatchCommand(Command::ViewSnipes);
    TFileView* snipes = ActiveSnipeViewer.data();
    ASSERT_NE(snipes, nullptr);
    window->DispatchCommand(Command::ViewEndedAuctions);
    TViewEnded* ended = ActiveAuctionViewer.data();
    ASSERT_NE(ended, nullptr);
    EXPECT_TRUE(snipes->isVisible());
    EXPECT_TRUE(IsFront(ended));

    // The ended auctions viewer has the front here, so the raise is visible without ActivateMain.
    window->DispatchCommand(Command::ViewSnipes);
    EXPECT_EQ(ActiveSnipeViewer.data(), snipes);
    EXPECT_TRUE(IsFront(snipes));
    EXPECT_EQ(window->focusWidget(), window->Button(Command::About));

    ActivateMain();
    window->DispatchCommand(Command::ViewEndedAuctions);
    EXPECT_EQ(ActiveAuctionViewer.data(), ended);
    EXPECT_TRUE(IsFront(ended));
}

TEST_F(WindowCommandsTest, RolledUpOpensNoViewer) {
    // The test above opens both viewers from the same setup, so being rolled up is what makes the
    // difference here.
    window->CollapseWindow();
    window->DispatchCommand(Command::ViewEndedAuctions);
    window->DispatchCommand(Command::ViewSnipes);
    EXPECT_TRUE(ActiveAuctionViewer.isNull());
    EXPECT_TRUE(ActiveSnipeViewer.isNull());
}

// Every secondary window belongs to the main window: the window system keeps it above the
// main window and out of the task bar (transient parent, dialog type), and it goes with it.
TEST_F(WindowCommandsTest, EverySecondaryWindowIsTransientForTheMainWindow) {
    CopyField(window->Session().Auctions[0].EndsText,
              "Dec-24-26 18:00:00 PST"); // the bid dialog opens
    window->List->SetSelectedIndex(0);
    window->DispatchCommand(Command::ShowDetails);
    window->DispatchCommand(Command::OpenBidDialog);
    window->DispatchCommand(Command::OpenSettings);
    window->DispatchCommand(Command::ViewEndedAuctions);
    window->DispatchCommand(Command::ViewSnipes);
    // QPointer turns null when its widget is destroyed, which lets the second loop ask about
    // windows that may be gone. A plain pointer would dangle there.
    const std::vector<std::pair<const char*, QPointer<QWidget>>> opened = {
        {"details", ActiveDetailsWindow.data()},
        {"bid", ActiveBidDialog.data()},
        {"settings", ActiveSettingsWindow.data()},
        {"auctions", ActiveAuctionViewer.data()},
        {"snipes", ActiveSnipeViewer.data()}};
    for (const auto& [name, w] : opened) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isWindow());
        EXPECT_EQ(w->windowType(), Qt::Dialog);
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
        // A widget has a window handle only once its native window exists, so this must hold
        // before the transient parent is read.
        ASSERT_NE(w->windowHandle(), nullptr);
        EXPECT_EQ(w->windowHandle()->transientParent(), window->windowHandle());
        EXPECT_EQ(w->pos(), window->pos() + QPoint(50, 50));
    }
    // The secondary windows must go together with the main window, at once and without a round of
    // deferred deletions. TearDown then finds null pointers and closes nothing.
    window.reset();
    for (const auto& [name, w] : opened) {
        EXPECT_TRUE(w.isNull()) << name << " outlived the main window";
    }
}

} // namespace
