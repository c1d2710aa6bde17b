// The main window as assistive tools and the keyboard meet it: button names and tips, the
// status line and clock, the tab order.
#include "AccessibleReadout.h"
#include "MainWindowFixture.h"
#include "ODListBox.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace {

// Adds nothing to MainWindowTest; it only gives these tests a suite name of their own.
class WindowAccessTest : public MainWindowTest {};

TEST_F(WindowAccessTest, EveryButtonSaysWhatItDoes) {
    const std::pair<int, const char*> expected[] = {
        {Command::OpenSettings, "Settings"},
        {Command::AddAuction, "Add an auction"},
        {Command::SyncClock, "Synchronise the clock"},
        {Command::CheckNewAuctions, "Check for new auctions"},
        {Command::About, "About"},
        {Command::Quit, "Quit"},
        {Command::Stop, "Stop"},
        {Command::Collapse, "Roll up"},
        {Command::Expand, "Roll down"},
        {Command::CloseBox, "Quit"},
        {Command::Minimise, "Minimise"},
        {Command::NextColorScheme, "Next colour scheme"},
    };
    for (const auto& [id, name] : expected) {
        TODButton* button = window->Button(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->toolTip().toStdString(), name) << id;
        // Qt owns and caches the interface it returns, so the test must not delete it.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(access, nullptr);
        // The accessible name must equal the tip, so a changed tip needs the same change here.
        // Quit and CloseBox share one name on purpose of the table: both are expected to say
        // "Quit".
        EXPECT_EQ(access->text(QAccessible::Name).toStdString(), name) << id;
        EXPECT_EQ(access->role(), QAccessible::Button) << id;
    }
    // Hovering shows the tips even while another window (the browser) is active.
    EXPECT_TRUE(window->testAttribute(Qt::WA_AlwaysShowToolTips));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->List)->text(QAccessible::Name),
              QStringLiteral("Auctions"));
}

TEST_F(WindowAccessTest, StatusLineAndClockAreReadWithTheirText) {
    window->Session().SetStatus(3, 12, false);
    window->DrawClock();
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(window->StatusReadout());
    QAccessibleInterface* clock = QAccessible::queryAccessibleInterface(window->ClockReadout());
    ASSERT_NE(status, nullptr);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("Status"));
    EXPECT_EQ(status->text(QAccessible::Description), QStringLiteral("updating 3/12"));
    EXPECT_EQ(clock->text(QAccessible::Name), QStringLiteral("Clock"));
    EXPECT_EQ(clock->text(QAccessible::Description), QStringLiteral("no sync"));
    window->Session().SetStatus(Status::Clear, 0, false);
    // The interface fetched before the change is asked again, so the description has to follow the
    // status line and not be fixed when the interface is made.
    EXPECT_EQ(status->text(QAccessible::Description), QString());
    // Both belong to the window's tree, and leave its look and its drag alone.
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window.get());
    // indexOfChild gives -1 for an object that isn't a direct child, so 0 or more proves the
    // readout can be found from the window.
    EXPECT_GE(top->indexOfChild(status), 0);
    // Mouse events pass through the readout to what lies beneath, so it doesn't get in the way of
    // dragging the window.
    EXPECT_TRUE(window->ClockReadout()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(WindowAccessTest, TabWalksTheButtonsThenTheList) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), window->List) << "the keyboard starts in the list";
    // The list has the focus at first, so the walk is started at the first button by hand.
    window->Button(Command::OpenSettings)->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> visited;
    // 13 stops are 11 buttons, the list, and the first button again. Each stop is noted before Tab
    // is pressed, so visited[11] is the list and visited[12] is OpenSettings.
    for (int i = 0; i < 13; ++i) {
        visited.push_back(QApplication::focusWidget());
        // Tab goes to whichever widget has the focus now, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const int order[] = {Command::OpenSettings,     Command::AddAuction,     Command::SyncClock,
                         Command::CheckNewAuctions, Command::About,          Command::Quit,
                         Command::Collapse,         Command::Expand,         Command::CloseBox,
                         Command::Minimise,         Command::NextColorScheme};
    ASSERT_GE(visited.size(), std::size(order) + 1);
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(visited[i], window->Button(order[i])) << i; // the hidden stop button is skipped
    }
    EXPECT_EQ(visited[std::size(order)], window->List);
    EXPECT_EQ(visited[std::size(order) + 1], window->Button(Command::OpenSettings));
    // The loop pressed Tab once more after noting the last stop, so the focus has moved on from
    // OpenSettings to the next button, AddAuction. Focus gained by keyboard must show its mark, in
    // the header text colour of the current scheme.
    auto* focused = qobject_cast<TODButton*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->FocusMarkShown());
    EXPECT_EQ(focused->FocusColor(), window->Colors.HeaderTextColor);
}

} // namespace
