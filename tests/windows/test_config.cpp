/*
 * Operates the settings window through its controls and checks what it shows, what "keep" stores
 * and what "scrap" leaves alone. Controls are found by pixel position, so these tests also pin the
 * layout. On "keep" the window writes into the fixture's ProgramSettings and then emits
 * AccountEntered, which the fixture collects in a list. ActiveSettingsWindow holds the one open
 * window, so a test that needs a new one must first close the old one and drain the events. A
 * second fixture repeats the main paths with real key presses sent to whatever has the focus.
 */
#include "CommandRecorder.h"
#include "ProgramIds.h"
#include "ProgramSettings.h"
#include "TConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {
// All five colours differ, so the label and border checks can tell which member was used.
const WindowColors Colors{QColor(192, 192, 192), QColor(255, 255, 255), QColor(128, 128, 128),
                          QColor(0, 0, 0), QColor(0, 0, 128)};

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One box starts clear and another ticked, whatever the defaults are. The remaining
        // settings keep their defaults, which the first test reads back as an offset of 25 and
        // ticked boxes.
        settings.NotifyAlmostOver = false;
        settings.DeleteWhenOver = true;
    }
    void TearDown() override {
        if (ActiveSettingsWindow) {
            ActiveSettingsWindow->close();
        }
        // Lets the closed window finish its pending work while main and settings still exist.
        DrainEvents();
    }

    // Opens the window, or gets the one already open, and routes its account signal into the
    // accounts list.
    TConfig* Open(const char* userId = "buyer1", const char* password = "s3cret pw") {
        TConfig* w = TConfig::OpenOrRaise(&main, Colors, settings, userId, password);
        // OpenOrRaise may return a window that an earlier call already connected. Without this,
        // one "keep" would then be recorded twice.
        QObject::disconnect(w, &TConfig::AccountEntered, nullptr, nullptr);
        QObject::connect(w, &TConfig::AccountEntered,
                         [this](const EnteredAccount& account) { accounts.push_back(account); });
        return w;
    }
    // Looks up the control under a point in the window's own coordinates. The result is null when
    // nothing is there or when it is of another type, so a moved control shows up as a null
    // pointer.
    template <typename T> static T* At(TConfig* w, int x, int y) {
        return qobject_cast<T*>(w->childAt(x, y));
    }
    static QLineEdit* UserIdEdit(TConfig* w) { return At<QLineEdit>(w, 100, 30); }
    static QLineEdit* PasswordEdit(TConfig* w) { return At<QLineEdit>(w, 100, 70); }
    static QLineEdit* OffsetEdit(TConfig* w) { return At<QLineEdit>(w, 20, 100); }
    // Takes the top edge of a box. The boxes are 12 pixels square and start at x = 10, so x = 15
    // and five pixels down land well inside.
    static QCheckBox* Box(TConfig* w, int y) { return At<QCheckBox>(w, 15, y + 5); }
    // Takes a y near the top of the button: 158 reaches "keep" and 185 reaches "scrap". The value
    // 158 is also the top of a check box, which differs only in its x.
    static QPushButton* Button(TConfig* w, int y) { return At<QPushButton>(w, 280, y + 5); }

    CommandRecorder main{QPoint(100, 80)};
    ProgramSettings settings;
    std::vector<EnteredAccount> accounts; // what "keep" handed over
};

TEST_F(ConfigTest, OpensWithTheAccountAndTheSettings) {
    TConfig* w = Open();
    EXPECT_EQ(w->size(), QSize(325, 215));
    // The window opens 50 pixels right of and below the main window: (100, 80) gives (150, 130).
    EXPECT_EQ(w->pos(), main.pos() + QPoint(50, 50));
    EXPECT_EQ(UserIdEdit(w)->text(), "buyer1");
    EXPECT_EQ(PasswordEdit(w)->text(), "s3cret pw");
    EXPECT_EQ(UserIdEdit(w)->maxLength(), 64);
    EXPECT_EQ(PasswordEdit(w)->maxLength(), 29);
    EXPECT_EQ(OffsetEdit(w)->text(), "25");

    EXPECT_FALSE(Box(w, 122)->isChecked()) << "notify";
    EXPECT_TRUE(Box(w, 140)->isChecked()) << "own listings";
    EXPECT_TRUE(Box(w, 158)->isChecked()) << "bid items";
    EXPECT_TRUE(Box(w, 176)->isChecked()) << "startup check";
    EXPECT_TRUE(Box(w, 194)->isChecked()) << "delete when over";
    // The captions are separate labels, checked below at x = 40; the box itself carries no text.
    EXPECT_EQ(Box(w, 122)->text(), "");
    auto* desktop = At<QCheckBox>(w, 155, 100);
    // Needed before the dereference, and it also proves that a check box lies at this point.
    ASSERT_NE(desktop, nullptr);
    EXPECT_TRUE(desktop->isChecked()) << "desktop notifications";

    const std::pair<QPoint, const char*> labels[] = {
        {{15, 10}, "User ID:"},
        {{15, 50}, "Password:"},
        {{70, 98}, "Snipe Offset"},
        {{175, 98}, "Desktop notifications"},
        {{40, 125}, "Notify me when an auction is almost over"},
        {{40, 143}, "Track my auction listings"},
        {{40, 161}, "Track items that I have bid on"},
        {{40, 179}, "Check for new auctions on startup"},
        {{40, 197}, "Delete auctions when they are over"},
    };
    for (const auto& [at, text] : labels) {
        auto* label = At<QLabel>(w, at.x(), at.y());
        ASSERT_NE(label, nullptr) << text;
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), Colors.HeaderTextColor) << text;
        EXPECT_EQ(label->palette().color(QPalette::Window), Colors.FaceColor) << text;
    }
    EXPECT_EQ(Button(w, 158)->text(), "keep");
    EXPECT_EQ(Button(w, 185)->text(), "scrap");
}

// Masking on screen is not enough: the text must not leave through the clipboard either.
TEST_F(ConfigTest, PasswordIsMaskedAndCannotBeCopiedOut) {
    TConfig* w = Open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QLineEdit* password = PasswordEdit(w);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // "s3cret pw" has nine characters, the space included. The test takes whatever mask character
    // the style uses and only asks that it is repeated nine times.
    EXPECT_EQ(password->displayText(), QString(9, password->displayText().at(0)));
    EXPECT_NE(password->displayText().at(0), QLatin1Char('s'));

    // A known text is put there first, so a copy that does nothing can be told from one that
    // empties or replaces the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    password->selectAll();
    password->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
}

// Leading white space is skipped, a sign is accepted, and digits are read up to the first other
// character, so "  42x" gives 42. Text without digits gives 0 and is not refused. Of twelve digits
// only the first nine count, which keeps the value within an int.
TEST_F(ConfigTest, KeepReadsTheSnipeOffsetAsWritten) {
    const std::pair<const char*, int> cases[] = {
        {"30", 30},    {"abc", 0}, {"-5", -5},
        {"  42x", 42}, {"", 0},    {"+7", 7},
        {"0", 0},      {"-", 0},   {"123456789123", 123456789},
        {"\t 12", 12},
    };
    for (const auto& [typed, expected] : cases) {
        // Set again for each row, so a "keep" that stored nothing would leave 25 and fail, instead
        // of passing on the value of the row before.
        settings.SnipeOffset = 25;
        TConfig* w = Open();
        OffsetEdit(w)->setText(QString::fromLatin1(typed));
        Button(w, 158)->click();
        EXPECT_EQ(settings.SnipeOffset, expected) << '"' << typed << '"';
        EXPECT_EQ(ActiveSettingsWindow, nullptr);
        // The next row needs a new window, so this one has to be finished first.
        DrainEvents();
    }
}

TEST_F(ConfigTest, KeepAppliesEverythingAtOnceAndHandsTheAccountOver) {
    TConfig* w = Open();
    UserIdEdit(w)->setText(QStringLiteral("newbuyer"));
    PasswordEdit(w)->setText(QStringLiteral("hunter22"));
    // Each click flips a box, so every setting must end up the opposite of its start: the notice
    // goes from off to on, the others from on to off. A setting that is not written back stays
    // visible as unchanged.
    for (int y : {122, 140, 158, 176, 194}) {
        Box(w, y)->click();
    }
    At<QCheckBox>(w, 155, 100)->click();
    // Sends a press and a release at the button, where click() would call it directly.
    QTest::mouseClick(Button(w, 158), Qt::LeftButton);
    // The settings change before the main window sees the account.
    EXPECT_TRUE(settings.NotifyAlmostOver);
    EXPECT_FALSE(settings.TrackOwnListings);
    EXPECT_FALSE(settings.TrackBidItems);
    EXPECT_FALSE(settings.CheckOnStartup);
    EXPECT_FALSE(settings.DeleteWhenOver);
    EXPECT_FALSE(settings.DesktopNotifications);
    // Exactly one hand-over is expected, and the elements read below must exist.
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].userId, "newbuyer");
    EXPECT_EQ(accounts[0].password, "hunter22");
    EXPECT_EQ(ActiveSettingsWindow, nullptr);
}

// The account leaves as bytes, not as characters: U+00E4 becomes the single byte E4, while U+20AC
// has no place in Latin-1 and takes the three UTF-8 bytes E2 82 AC. In the first case E4 is
// followed by '&', which is not valid UTF-8, so the two forms can be told apart when the window is
// opened on them again.
TEST_F(ConfigTest, APasswordReachesTheMainWindowInTheBytesTheSiteSees) {
    const struct {
        QString typed;
        std::string bytes;
    } cases[] = {
        {QStringLiteral("p\u00e4&1"), "p\xe4&1"},                 // fits Latin-1: one byte each
        {QStringLiteral("\u043f\u20ac"), "\xd0\xbf\xe2\x82\xac"}, // does not: UTF-8
    };
    for (const auto& c : cases) {
        TConfig* w = Open("buyer1", "");
        PasswordEdit(w)->setText(c.typed);
        QTest::mouseClick(Button(w, 158), Qt::LeftButton);
        // back() on an empty vector is undefined, so the test stops here if nothing was handed
        // over.
        ASSERT_FALSE(accounts.empty());
        EXPECT_EQ(accounts.back().password, c.bytes);
        DrainEvents();
        // Opened again on those bytes, the box shows the same text.
        w = Open("buyer1", accounts.back().password.c_str());
        EXPECT_EQ(PasswordEdit(w)->text(), c.typed);
        w->close();
        DrainEvents();
    }
}

// Every control is changed before "scrap", so a single value written too early, while typing or
// clicking, would be noticed.
TEST_F(ConfigTest, ScrapChangesNothing) {
    // A copy, since the window works on the fixture's own settings object.
    const ProgramSettings before = settings;
    TConfig* w = Open();
    UserIdEdit(w)->setText(QStringLiteral("someone"));
    PasswordEdit(w)->setText(QStringLiteral("other"));
    OffsetEdit(w)->setText(QStringLiteral("3"));
    for (int y : {122, 140, 158, 176, 194}) {
        Box(w, y)->click();
    }
    At<QCheckBox>(w, 155, 100)->click();
    Button(w, 185)->click();
    EXPECT_EQ(ActiveSettingsWindow, nullptr);
    DrainEvents();
    // No command reached the main window either, not only no account.
    EXPECT_TRUE(main.Ids().empty());
    EXPECT_TRUE(accounts.empty());
    EXPECT_EQ(settings.SnipeOffset, before.SnipeOffset);
    EXPECT_EQ(settings.NotifyAlmostOver, before.NotifyAlmostOver);
    EXPECT_EQ(settings.TrackOwnListings, before.TrackOwnListings);
    EXPECT_EQ(settings.TrackBidItems, before.TrackBidItems);
    EXPECT_EQ(settings.CheckOnStartup, before.CheckOnStartup);
    EXPECT_EQ(settings.DeleteWhenOver, before.DeleteWhenOver);
    EXPECT_EQ(settings.DesktopNotifications, before.DesktopNotifications);
}

TEST_F(ConfigTest, SecondOpenRaisesTheOpenWindow) {
    TConfig* w = Open();
    UserIdEdit(w)->setText(QStringLiteral("typed"));
    // The second account is ignored: filling it in would overwrite what the user has typed but not
    // yet kept.
    EXPECT_EQ(Open("changed", "pw2"), w);
    EXPECT_EQ(ActiveSettingsWindow, w);
    EXPECT_EQ(UserIdEdit(w)->text(), "typed") << "what the user typed stays";
    int open = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Counts visible windows only, so a closed one that still waits for its deletion would not
        // be mistaken for a second open one.
        open += qobject_cast<TConfig*>(top) != nullptr && top->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(open, 1);
}

// The limits apply to texts set by the program and not only to typed ones: 100 characters become
// 64 for the user ID and 29 for the password, and "keep" hands over the shortened texts.
TEST_F(ConfigTest, LongAccountTextsAreCutToTheirLimits) {
    const std::string id(100, 'u');
    const std::string pw(100, 'p');
    TConfig* w = Open(id.c_str(), pw.c_str());
    EXPECT_EQ(UserIdEdit(w)->text().size(), 64);
    EXPECT_EQ(PasswordEdit(w)->text().size(), 29);
    Button(w, 158)->click();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].userId, std::string(64, 'u'));
    EXPECT_EQ(accounts[0].password, std::string(29, 'p'));
}

TEST_F(ConfigTest, TabGoesThroughTheEditsBoxesAndButtons) {
    TConfig* w = Open();
    w->activateWindow();
    // Key presses go to the application's focus widget, which is reliable only once the window
    // system has made this window active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The desktop notifications box comes fourth, before the column of five. The user ID edit
    // stands at both ends of the list, so the last Tab must wrap around.
    QWidget* expected[] = {
        UserIdEdit(w), PasswordEdit(w), OffsetEdit(w),  At<QCheckBox>(w, 155, 100),
        Box(w, 122),   Box(w, 140),     Box(w, 158),    Box(w, 176),
        Box(w, 194),   Button(w, 158),  Button(w, 185), UserIdEdit(w)};
    EXPECT_EQ(QApplication::focusWidget(), expected[0]) << "starts in the user ID";
    for (std::size_t i = 1; i < std::size(expected); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << i;
    }
}

// The five boxes as the window system shows them, in the first two colour schemes.
TEST_F(ConfigTest, EveryBoxHasAFrameThatStandsOutFromItsInside) {
    const WindowColors schemes[] = {
        {QColor(16, 96, 128), QColor(20, 120, 160), QColor(8, 64, 96), QColor(4, 24, 32),
         QColor(192, 192, 192)},
        {QColor(0, 0, 0), QColor(96, 96, 96), QColor(48, 48, 48), QColor(32, 32, 32),
         QColor(255, 255, 255)},
    };
    // With the two values from SetUp this gives the pattern in ticked: clear, ticked, clear,
    // clear, ticked. Both states occur, so the frame is checked around a tick as well as around an
    // empty box.
    settings.TrackOwnListings = true;
    settings.TrackBidItems = false;
    settings.CheckOnStartup = false;
    const bool ticked[] = {false, true, false, false, true};
    const int tops[] = {122, 140, 158, 176, 194};
    for (const WindowColors& scheme : schemes) {
        SCOPED_TRACE(scheme.FaceColor.name().toStdString());
        // Calls OpenOrRaise directly because the fixture's Open uses a fixed set of colours.
        TConfig* w = TConfig::OpenOrRaise(&main, scheme, settings, "buyer1", "pw");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();
        // Reads back what is really on the screen, after the pending paint events have run.
        const QImage shot = w->screen()->grabWindow(w->winId()).toImage();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const QRect box(10, tops[i], 12, 12);
            // The pixel diagonally inside the top left corner serves as the background, so a tick
            // must not reach into that corner.
            const QColor inside = shot.pixelColor(box.left() + 1, box.top() + 1);
            // Every pixel of the four sides apart from the inside by a quarter of the range.
            QStringList faint;
            // One step checks a pixel on each of the four sides, so twelve steps cover the whole
            // frame; the corners are simply visited twice. QRect's right() and bottom() are the
            // last pixels inside, here 21 for x.
            for (int k = 0; k < 12; ++k) {
                for (const QPoint& p :
                     {QPoint(box.left() + k, box.top()), QPoint(box.left() + k, box.bottom()),
                      QPoint(box.left(), box.top() + k), QPoint(box.right(), box.top() + k)}) {
                    const QColor edge = shot.pixelColor(p);
                    // Lightness runs from 0 to 255, so 64 is about a quarter of it. The distance
                    // counts in both directions, because the frame may be lighter or darker than
                    // the inside.
                    if (std::abs(edge.lightness() - inside.lightness()) < 64) {
                        faint
                            << QStringLiteral("(%1,%2) %3").arg(p.x()).arg(p.y()).arg(edge.name());
                    }
                }
            }
            EXPECT_TRUE(faint.isEmpty()) << "inside " << inside.name().toStdString() << ", faint "
                                         << faint.join(QLatin1Char(' ')).toStdString();
            int inked = 0;
            // Leaves the frame out and scans the 10 x 10 pixels within it.
            for (int y = box.top() + 1; y < box.bottom(); ++y) {
                for (int x = box.left() + 1; x < box.right(); ++x) {
                    inked += shot.pixelColor(x, y) != inside ? 1 : 0;
                }
            }
            // Any ink at all means ticked; the shape of the tick is left to the style.
            EXPECT_EQ(inked > 0, ticked[i]) << inked << " pixels of tick";
        }
        // An open window would be raised for the second scheme in its old colours.
        w->close();
        DrainEvents();
    }
}

// In a window of 325 x 215 the last column is 324 and the last row 214. These are dark, with the
// shadow colour just inside them and the light colour along the top and left.
TEST_F(ConfigTest, PaintsARaisedBorderInTheColoursItOpenedWith) {
    TConfig* w = Open();
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.pixelColor(100, 1), Colors.LightColor);
    EXPECT_EQ(shot.pixelColor(1, 100), Colors.LightColor);
    EXPECT_EQ(shot.pixelColor(323, 100), Colors.ShadowColor);
    EXPECT_EQ(shot.pixelColor(100, 213), Colors.ShadowColor);
    EXPECT_EQ(shot.pixelColor(324, 100), Colors.DarkColor);
    EXPECT_EQ(shot.pixelColor(100, 214), Colors.DarkColor);
    EXPECT_EQ(shot.pixelColor(250, 5), Colors.FaceColor);
}
} // namespace

namespace {
// Typed as the user does: into the window that has the keyboard, one key at a time.
class ConfigKeyboardTest : public ConfigTest {
protected:
    // Opens with an empty account, so what a test types is the whole content of the edits.
    TConfig* OpenActive() {
        TConfig* w = Open("", "");
        w->activateWindow();
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    // The receiver is looked up on each call, so text follows the focus after a Tab.
    static void Type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    static void TabTimes(int count) {
        for (int i = 0; i < count; ++i) {
            Press(Qt::Key_Tab);
        }
    }
};

TEST_F(ConfigKeyboardTest, ReturnAfterTypingTheAccountKeepsIt) {
    settings.SnipeOffset = 25;
    OpenActive();
    Type("newbuyer");
    Press(Qt::Key_Tab);
    Type("hunter22");
    Press(Qt::Key_Tab);
    // Selects whatever the offset edit holds, so "40" replaces the 25 instead of being added to
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    Type("40");
    Press(Qt::Key_Return);
    EXPECT_EQ(ActiveSettingsWindow, nullptr) << "Return keeps, as a dialog's default button";
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].userId, "newbuyer");
    EXPECT_EQ(accounts[0].password, "hunter22");
    EXPECT_EQ(settings.SnipeOffset, 40);
}

// Return and Enter mean "keep" from an edit or a check box, where they must not merely toggle the
// box. Only with the focus on "scrap" do they discard.
TEST_F(ConfigKeyboardTest, ReturnOrEnterActsOnWhatHasTheFocus) {
    // Tabs from the user ID edit: 1 password, 2 offset, 3 and 4 the first boxes, 9 keep,
    // 10 scrap.
    struct Case {
        int tabs;
        Qt::Key key;
        bool keeps;
    };
    const Case cases[] = {
        {0, Qt::Key_Return, true},  {0, Qt::Key_Enter, true},  {1, Qt::Key_Enter, true},
        {2, Qt::Key_Return, true},  {3, Qt::Key_Return, true}, {4, Qt::Key_Return, true},
        {9, Qt::Key_Return, true},  {9, Qt::Key_Enter, true},  {10, Qt::Key_Return, false},
        {10, Qt::Key_Enter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.tabs << " tabs, then " << (c.key == Qt::Key_Return ? "Return" : "Enter"));
        // An earlier row that kept its changes has set this to true, which would make a "scrap"
        // row fail.
        settings.NotifyAlmostOver = false;
        // The list grows over all rows, so each row is judged by how much it adds.
        const std::size_t keptBefore = accounts.size();
        TConfig* w = OpenActive();
        Type("typed");
        // The setting starts false, so after the key it is true exactly when the changes were
        // kept.
        Box(w, 122)->setChecked(true);
        TabTimes(c.tabs);
        Press(c.key);
        EXPECT_EQ(ActiveSettingsWindow, nullptr) << "the key closes the window";
        EXPECT_EQ(settings.NotifyAlmostOver, c.keeps);
        ASSERT_EQ(accounts.size(), keptBefore + (c.keeps ? 1 : 0));
        if (c.keeps) {
            EXPECT_EQ(accounts.back().userId, "typed");
        }
        // Reached with an open window only if the check above failed; closing it keeps that
        // failure out of the next row.
        if (ActiveSettingsWindow) {
            ActiveSettingsWindow->close();
        }
        DrainEvents();
    }
}
} // namespace
