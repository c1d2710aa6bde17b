// Clicks during the program's long busy spells: the start-up sync, the minute update of a
// hundred auctions, tracking and the e-mail look-up. Every command runs (its window opens
// at once), nothing runs twice, and a quit is asked at once and, answered Yes, closes
// with ls.cfg written. The clicks are given from inside the spell's own waits: the site
// holds the reply the spell waits for until they are done.
#include "BusyScope.h"
#include "SiteWindowFixture.h"
#include "TConfig.h"
#include "Termination.h"
#include "WaitUntil.h"
#include "WhileReplyHeld.h"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace {

// With the one read before, 99 watched: the add makes them 100, the most there may be.
constexpr int kWatched = 98;
constexpr const char* kAdded = "300000200";    // typed at the add command's question
constexpr const char* kUpdated = "300000050";  // updated alone from the popup menu
constexpr const char* kReadItem = "300000300"; // read before the spell: its end is known

std::string ItemNumber(int i) {
    return std::to_string(300000000 + i);
}

struct Spell {
    const char* name;
    // The item pages the spell reads itself, of the watch list of this size.
    int (*reads)(int watched);
    // Started and run to its end (a timer tick or a command).
    std::function<void(AuctionStats&)> run;
    // The request whose reply the site holds while the clicks are given.
    const char* heldKind;
    // True while the spell is inside one of its waits.
    std::function<bool(const AuctionStats&)> inside;
};

void PrintTo(const Spell& spell, std::ostream* out) {
    *out << spell.name;
}

class BusySpellTest : public SiteWindowTest, public ::testing::WithParamInterface<Spell> {
public:
    std::string Seed() const override {
        std::string items;
        for (int i = 1; i <= kWatched; ++i) {
            items +=
                R"({"item": ")" + ItemNumber(i) + R"(", "title": "Lot )" + std::to_string(i) +
                R"(", "seller": "alice", "first_bid": "5.00", "starts_in": -3600, "ends_in": )" +
                std::to_string(7200 + 60 * i) + "},";
        }
        for (const char* extra : {kAdded, kReadItem}) {
            items += std::string(R"({"item": ")") + extra +
                     R"(", "title": "Extra", "seller": "alice", "first_bid": "5.00",
                         "starts_in": -3600, "ends_in": 9000},)";
        }
        items.pop_back();
        return R"({"users": [
            {"id": "sniper", "password": "s3cret&pw", "email": "sniper@example.com"},
            {"id": "alice", "password": "pw", "email": "alice@example.com"},
            {"id": "bob", "password": "pw"}], "items": [)" +
               items + "]}";
    }

    void SetUp() override {
        SiteWindowTest::SetUp();
        Watch(kReadItem);
        for (int i = 1; i <= kWatched; ++i) {
            WatchUnread(ItemNumber(i), "Lot " + std::to_string(i), 7200 + 60 * i);
        }
        window->Session().RefreshList();
    }

    std::int64_t Requests(const char* kind) const {
        const nlohmann::json counts = site->Admin("/admin/requests")["counts"];
        return counts.contains(kind) ? counts[kind].get<std::int64_t>() : 0;
    }

    // Runs the spell with action called once from inside one of its waits, while the site
    // holds the reply of the spell's first request of its held kind.
    void DuringSpell(const std::function<void()>& action) {
        bool inside = false;
        const WhileReplyHeld held(*site, GetParam().heldKind, [&] {
            inside = GetParam().inside(*window);
            action();
        });
        GetParam().run(*window);
        ASSERT_TRUE(held.Ran()) << "the spell ended before the clicks";
        EXPECT_TRUE(inside) << "the clicks came outside the spell";
    }

    int AddQuestions() const {
        return int(dialogs.shown.count(QStringLiteral("lotsentry|Enter auction number:")));
    }
};

bool InsideAWait(const AuctionStats&) {
    return ActiveNestedWaits() > 0;
}

const Spell kSpells[] = {
    {"StartupSync", [](int) { return 0; },
     [](AuctionStats& w) {
         w.Session().Settings.CheckOnStartup = false;
         w.Session().TimerTick(Timer::StartupCheck);
     },
     "TimeShow",
     [](const AuctionStats& w) {
         return w.Session().SyncRunning() && w.Session().Busy && InsideAWait(w);
     }},
    {"MinuteUpdateOfAHundred", [](int watched) { return watched; },
     [](AuctionStats& w) {
         w.Session().ClockSynced = true;
         w.Session().TimerTick(Timer::Update);
     },
     "ViewItem",
     [](const AuctionStats& w) {
         return w.Session().Busy && InsideAWait(w) &&
                std::string(w.Session().StatusText).rfind("updating ", 0) == 0;
     }},
    {"Tracking", [](int watched) { return watched; },
     [](AuctionStats& w) { w.Session().TimerTick(Timer::Tracking); }, "ViewBidItems",
     [](const AuctionStats& w) {
         return w.Session().Busy && InsideAWait(w) &&
                std::string(w.Session().StatusText) == "updating bid list";
     }},
    {"EmailLookUp", [](int) { return 0; }, [](AuctionStats& w) { w.EmailMember("alice"); },
     "ReturnUserEmail",
     [](const AuctionStats& w) {
         return InsideAWait(w) && std::string(w.Session().StatusText) == "getting email...";
     }},
};

TEST_P(BusySpellTest, EveryCommandRunsOnceAndEveryWindowOpensAtOnce) {
    const int watched = window->Session().AuctionCount;
    const std::int64_t itemPagesBefore = Requests("ViewItem");
    bool heldBusy = false;
    bool addAsked = false;
    bool settingsOpen = false;
    bool bidDialogOpen = false;
    bool syncWaits = false;
    std::int64_t syncsAtClick = 0;
    QString statusAtClicks;
    // Whether the sync was still running when the added auction joined the list.
    std::optional<bool> addedWhileSyncing;
    QTimer watchAdd;
    watchAdd.setInterval(1);
    QObject::connect(&watchAdd, &QTimer::timeout, [&] {
        if (!addedWhileSyncing && Index(kAdded) >= 0) {
            addedWhileSyncing = window->Session().SyncRunning();
        }
    });
    watchAdd.start();

    DuringSpell([&] {
        heldBusy = window->Session().Busy;
        dialogs.inputs.push_back(QString::fromLatin1(kAdded));
        window->DispatchCommand(Command::AddAuction);
        addAsked = AddQuestions() == 1;
        if (heldBusy) {
            window->DispatchCommand(Command::AddAuction); // waits already: changes nothing
        }
        Select(kUpdated);
        window->DispatchCommand(Command::UpdateAuction);
        window->DispatchCommand(Command::CheckNewAuctions);
        syncsAtClick = Requests("TimeShow");
        window->DispatchCommand(Command::SyncClock);
        syncWaits = window->Session().Waiting().Waiting(Command::SyncClock);
        window->DispatchCommand(Command::OpenSettings);
        settingsOpen = !ActiveSettingsWindow.isNull();
        window->Session().ApplyAccount(EnteredAccount(User, "n3w-pw"));
        Select(kReadItem);
        window->DispatchCommand(Command::OpenBidDialog);
        bidDialogOpen = !ActiveBidDialog.isNull();
        if (ActiveBidDialog) {
            ActiveBidDialog->CloseDialog();
        }
        statusAtClicks = QString::fromLatin1(window->Session().StatusText);
    });

    EXPECT_TRUE(addAsked) << "the add question opens at once";
    EXPECT_TRUE(settingsOpen) << "the settings window opens at once";
    EXPECT_TRUE(bidDialogOpen) << "the bid dialog opens at once";
    if (heldBusy) {
        EXPECT_EQ(statusAtClicks, syncWaits ? "5 commands waiting..." : "4 commands waiting...");
    }
    ASSERT_TRUE(WaitUntil([&] {
        return window->Session().Waiting().Empty() && !window->Session().Busy &&
               Index(kAdded) >= 0 && std::string(window->Session().Password) == "n3w-pw";
    })) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(AddQuestions(), 1) << "a second add click asked again";
    EXPECT_EQ(window->Session().AuctionCount, watched + 1);
    EXPECT_STRNE(Record(kUpdated).TimeLeftText, "") << "the update of one auction ran";
    // The spell's own reads, then the add, the update of one, and the check for new
    // auctions over the list with the added one: each once.
    EXPECT_EQ(Requests("ViewItem") - itemPagesBefore,
              GetParam().reads(watched) + 1 + 1 + (watched + 1));
    if (std::string(GetParam().name) == "StartupSync") {
        EXPECT_FALSE(syncWaits) << "a sync that is running is enough";
        EXPECT_EQ(addedWhileSyncing, true) << "the add waits for one reading, not the whole sync";
        EXPECT_TRUE(window->Session().ClockSynced)
            << "the sync went on after what ran in its pause";
    } else {
        EXPECT_GT(Requests("TimeShow"), syncsAtClick) << "the sync clicked ran";
    }
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("This number is already on your list.")));
    EXPECT_STREQ(window->Session().StatusText,
                 QString(35, QLatin1Char(' ')).toLatin1().constData());
}

TEST_P(BusySpellTest, AQuitIsAskedAtOnceAndYesClosesWithTheListSaved) {
    QSignalSpy closed(window.get(), &AuctionStats::Closed);
    dialogs.answers = {true};
    bool askedAtOnce = false;
    DuringSpell([&] {
        window->DispatchCommand(Command::Quit);
        askedAtOnce = dialogs.shown == QStringList{"lotsentry|Quit lotsentry?"};
    });
    EXPECT_TRUE(askedAtOnce);
    EXPECT_FALSE(window->isVisible()) << "gone from the screen at once";
    ASSERT_TRUE(WaitUntil([&] { return closed.count() == 1; }));
    EXPECT_LT(Requests("ViewItem"), 1 + kWatched) << "the spell stopped at its next wait";
    const std::string saved = FileText("ls.cfg");
    EXPECT_NE(saved.find(ItemNumber(kWatched)), std::string::npos);
    EXPECT_NE(saved.find(kReadItem), std::string::npos);
    EXPECT_TRUE(urls.opened.isEmpty()) << "no mail program after the quit";
    EXPECT_EQ(dialogs.shown, QStringList{"lotsentry|Quit lotsentry?"}) << "asked once";
}

TEST_P(BusySpellTest, AQuitAnsweredNoLetsTheSpellGoOn) {
    const int watched = window->Session().AuctionCount;
    const std::int64_t itemPagesBefore = Requests("ViewItem");
    dialogs.answers = {false};
    DuringSpell([&] { window->DispatchCommand(Command::Quit); });
    EXPECT_EQ(dialogs.shown, QStringList{"lotsentry|Quit lotsentry?"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(ProgramTerminationRequested());
    EXPECT_EQ(Requests("ViewItem") - itemPagesBefore, GetParam().reads(watched))
        << "every page of the spell was read";
}

// The bid dialog holds no Busy, but its wait for the bid key stops for a quit all the same.
using QuitDuringMakeBidTest = SiteWindowTest;

TEST_F(QuitDuringMakeBidTest, IsAskedAtOnceAndYesEndsTheWaitWithNoSnipeStored) {
    const std::string item = CreateItem(3600);
    Watch(item);
    Select(item);
    window->DispatchCommand(Command::OpenBidDialog);
    ASSERT_TRUE(ActiveBidDialog);
    auto* edit = ActiveBidDialog->findChild<QLineEdit*>(QStringLiteral("amount"));
    auto* snipe = ActiveBidDialog->findChild<QPushButton*>(QStringLiteral("snipe"));
    ASSERT_TRUE(edit != nullptr && snipe != nullptr);
    edit->setText(QStringLiteral("9.00"));
    // The key would take hours to arrive a byte at a time.
    site->AddFault("trickle", "MakeBid", 1, {{"delay_ms", 5000}});
    QSignalSpy closed(window.get(), &AuctionStats::Closed);
    dialogs.answers = {true};
    bool askedAtOnce = false;
    QTimer::singleShot(0, window.get(), [&] {
        window->DispatchCommand(Command::Quit);
        askedAtOnce = dialogs.shown == QStringList{"lotsentry|Quit lotsentry?"};
    });
    QTest::mouseClick(snipe, Qt::LeftButton); // waits for the bid key
    EXPECT_TRUE(askedAtOnce);
    ASSERT_TRUE(WaitUntil([&] { return closed.count() == 1; }));
    EXPECT_FALSE(ActiveBidDialog);
    EXPECT_EQ(Record(item).SnipeScheduled, 0);
    EXPECT_NE(FileText("ls.cfg").find(item), std::string::npos);
}

using WaitingCommandTest = SiteWindowTest;

// An auction whose page has not been read yet is read before anyone bids on it: while
// another operation holds Busy, the dialog opens at once and its bid buttons wait for
// the page.
TEST_F(WaitingCommandTest, ABidDialogOnAnUnreadAuctionOpensAtOnceAndItsButtonsWaitForThePage) {
    const std::string item = CreateItem(3600);
    WatchUnread(item, "Unread", 3600);
    window->Session().RefreshList();
    Select(item);
    const auto button = [](const char* name) {
        return ActiveBidDialog->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    {
        BusyScope running(window->Session().Busy, window->Session().BusyReleased());
        window->DispatchCommand(Command::OpenBidDialog);
        ASSERT_TRUE(ActiveBidDialog) << "opened at once";
        EXPECT_TRUE(ActiveBidDialog->AwaitingRead());
        EXPECT_FALSE(button("snipe")->isEnabled());
        EXPECT_FALSE(button("bidNow")->isEnabled());
        EXPECT_TRUE(button("cancel")->isEnabled()) << "it can be closed while it waits";
        EXPECT_STREQ(window->Session().StatusText, "command waiting...");
        ActiveBidDialog->findChild<QLineEdit*>(QStringLiteral("amount"))
            ->setText(QStringLiteral("7.50"));
    }
    ASSERT_TRUE(WaitUntil([&] { return ActiveBidDialog && !ActiveBidDialog->AwaitingRead(); }));
    EXPECT_STRNE(ActiveBidDialog->Auction().EndsText, "") << "the page's facts";
    EXPECT_TRUE(button("snipe")->isEnabled());
    EXPECT_EQ(ActiveBidDialog->findChild<QLineEdit*>(QStringLiteral("amount"))->text(), "7.50")
        << "what was typed meanwhile stays";
    EXPECT_TRUE(window->Session().Waiting().Empty());
}

TEST_F(WaitingCommandTest, ABidDialogClosedWhileItWaitsStaysClosed) {
    const std::string item = CreateItem(3600);
    WatchUnread(item, "Unread", 3600);
    window->Session().RefreshList();
    Select(item);
    const std::int64_t pages = site->Admin("/admin/requests")["counts"].value("ViewItem", 0);
    {
        BusyScope running(window->Session().Busy, window->Session().BusyReleased());
        window->DispatchCommand(Command::OpenBidDialog);
        ASSERT_TRUE(ActiveBidDialog);
        ActiveBidDialog->CloseDialog();
    }
    ASSERT_TRUE(WaitUntil([&] { return window->Session().Waiting().Empty(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ActiveBidDialog);
    EXPECT_EQ(site->Admin("/admin/requests")["counts"].value("ViewItem", 0), pages);
}

// A click that waits goes before the timer tick that finds Busy free after it.
TEST_F(WaitingCommandTest, AWaitingAddRunsBeforeTheMinuteUpdate) {
    const std::string watched = CreateItem(3600);
    Watch(watched);
    const std::string added = CreateItem(7200);
    window->Session().Busy = true; // held by an operation that lets go without a word
    AddByPrompt(added);
    EXPECT_TRUE(window->Session().Waiting().Waiting(Command::AddAuction));
    window->Session().Busy = false;
    window->Session().ClockSynced = true;
    window->Session().TimerTick(Timer::Update);
    EXPECT_GE(Index(added), 0);
    EXPECT_TRUE(window->Session().Waiting().Empty());
    EXPECT_EQ(window->Session().TimerInterval(Timer::Update), 60000) << "the update ran after it";
}

INSTANTIATE_TEST_SUITE_P(Spells, BusySpellTest, ::testing::ValuesIn(kSpells),
                         [](const ::testing::TestParamInfo<Spell>& spell) {
                             return std::string(spell.param.name);
                         });

} // namespace
