// Auctions handed over by another start of the program: over the session bus to the copy
// running in the folder, and to a copy that is only starting.
#include "ProgramIds.h"
#include "SingleCopy.h"
#include "SiteConfig.h"
#include "SiteWindowSuites.h"
#include "StartArguments.h"
#include "WaitUntil.h"
#include "WindowOnRequest.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

class HandOverTest : public WatchListTest {
protected:
    // The address uses the configured primary site, the same one the test gives to
    // ParseStartArguments, which refuses item pages of other hosts.
    std::string PageOf(const std::string& item) const {
        return "http://" + CurrentSiteConfig().primary.Text() +
               "/aw-cgi/eBayISAPI.dll?ViewItem&item=" + item;
    }
};

TEST_F(HandOverTest, TheRunningCopyTakesItemsFromTheBus) {
    // Without a session bus there is nothing to hand over through, so the test is skipped and not
    // failed.
    if (!QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "no session bus (run under scripts/test-session.sh)";
    }
    QTemporaryDir folder;
    // The test plays both copies in one process. The temporary folder is what connects them:
    // HandOverToRunningCopy finds the serving copy by the same path, and a fresh folder keeps any
    // other running copy out of it.
    SingleCopy running(folder.path());
    ASSERT_TRUE(running.TakeFolder());
    running.Serve(
        BringForwardOnRequest(window.get()),
        [this](const QStringList& items, bool paste) { window->AddHandedOver(items, paste); });
    const std::string a = CreateItem(7200);
    const std::string b = CreateItem(7300);
    const std::string c = CreateItem(7400);
    // As the later copy read them from its command line: two item pages and a number.
    const StartArguments start =
        ParseStartArguments({QStringLiteral("--add"), QString::fromStdString(PageOf(a)),
                             QString::fromStdString(PageOf(b)), QString::fromStdString(c)},
                            {CurrentSiteConfig().primary.Text()});
    ASSERT_EQ(start.kind, StartArguments::Kind::Add) << start.error.toStdString();
    // Empty until the callback runs, which keeps "no answer yet" apart from an answer of false.
    std::optional<bool> answered;
    HandOverToRunningCopy(folder.path(), start.items, false, [&](bool ok) { answered = ok; });
    ASSERT_TRUE(WaitUntil([&] { return answered.has_value(); }));
    EXPECT_TRUE(*answered);
    // The answer only says that the items were taken over. The auctions are added in their own
    // time, so they need a second wait.
    ASSERT_TRUE(WaitUntil([&] { return window->Session().AuctionCount == 3; }));
    EXPECT_GE(Index(a), 0);
    EXPECT_GE(Index(b), 0);
    EXPECT_GE(Index(c), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    // --paste: the running copy reads its own clipboard.
    const std::string d = CreateItem(7500);
    // One new page and one auction already on the list: the count goes from 3 to 4, and the
    // message has to account for both.
    QGuiApplication::clipboard()->setText(QString::fromStdString(PageOf(d) + "\n" + a));
    answered.reset();
    HandOverToRunningCopy(folder.path(), {}, true, [&](bool ok) { answered = ok; });
    ASSERT_TRUE(WaitUntil([&] { return window->Session().AuctionCount == 4; }));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QString::fromStdString("1 auction added.\nAlready on your list: " + a)});
}

TEST_F(HandOverTest, NoRunningCopyToAnswerIsReported) {
    if (!QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "no session bus (run under scripts/test-session.sh)";
    }
    // Nobody serves this folder. The callback must still run, with false, or the later copy would
    // never learn that its items went nowhere.
    QTemporaryDir nobody;
    std::optional<bool> answered;
    HandOverToRunningCopy(nobody.path(), {QStringLiteral("12345678")}, false,
                          [&](bool ok) { answered = ok; });
    ASSERT_TRUE(WaitUntil([&] { return answered.has_value(); }, 30000));
    EXPECT_FALSE(*answered);
}

TEST_F(HandOverTest, AStartingCopyAddsOnlyAfterItsStartUpCheck) {
    const std::string a = CreateItem(7200);
    // A running StartupCheck timer makes the window count as still starting, so the auction handed
    // over next has to wait.
    window->Session().StartTimer(Timer::StartupCheck, 300);
    window->AddHandedOver({QString::fromStdString(a)}, false);
    // Gives an addition made too early the chance to show itself before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Session().AuctionCount, 0);
    EXPECT_EQ(window->Session().WaitingAdds(), 1);
    // The start-up check is fired by hand; it syncs the clock first and then lets the waiting
    // addition run.
    window->Session().TimerTick(Timer::StartupCheck);
    ASSERT_TRUE(WaitUntil([&] { return window->Session().AuctionCount == 1; }));
    EXPECT_TRUE(window->Session().ClockSynced) << "the start-up's sync came first";
    EXPECT_GE(Index(a), 0);
}

TEST(StartArguments, ReadsTheCommandLine) {
    const std::vector<std::string> site{"127.0.0.1:8080"};
    const QString page =
        QStringLiteral("http://127.0.0.1:8080/aw-cgi/eBayISAPI.dll?ViewItem&item=123456789");
    // For a refused command line, error is a fragment to be found in the message, not the whole
    // text.
    struct Case {
        QStringList arguments;
        StartArguments::Kind kind;
        QStringList items;
        const char* error;
    } cases[] = {
        {{}, StartArguments::Kind::Run, {}, ""},
        {{"--add", page, "23456789", "123456789"},
         StartArguments::Kind::Add,
         {"123456789", "23456789"},
         ""},
        {{"--paste"}, StartArguments::Kind::Paste, {}, ""},
        {{"--help"}, StartArguments::Kind::Help, {}, ""},
        {{"--add"}, StartArguments::Kind::Bad, {}, "--add needs at least one"},
        {{"--add", "1234"}, StartArguments::Kind::Bad, {}, "'1234' is not an auction number"},
        {{"--add", "12345678 23456789"}, StartArguments::Kind::Bad, {}, "is not an auction"},
        {{"--add", "http://10.0.0.1/aw-cgi/eBayISAPI.dll?ViewItem&item=123456789"},
         StartArguments::Kind::Bad,
         {},
         "is not an auction number or an item page"},
        {{"--frobnicate"}, StartArguments::Kind::Bad, {}, "unknown option '--frobnicate'"},
        {{"123456789"}, StartArguments::Kind::Bad, {}, "items are given after --add"},
        {{"--paste", "x"}, StartArguments::Kind::Bad, {}, "--paste takes no arguments"},
    };
    // In the second row the page is reduced to its number 123456789, and the same number given
    // again at the end is dropped, so two items remain in the order they first appeared. Two
    // numbers inside one argument are refused, not split.
    for (const Case& c : cases) {
        const StartArguments read = ParseStartArguments(c.arguments, site);
        const std::string shown = c.arguments.join(' ').toStdString();
        EXPECT_EQ(read.kind, c.kind) << shown;
        EXPECT_EQ(read.items, c.items) << shown;
        EXPECT_TRUE(read.error.startsWith(QString::fromLatin1(c.error)) ||
                    read.error.contains(QString::fromLatin1(c.error)))
            << shown << ": " << read.error.toStdString();
    }
}

} // namespace
