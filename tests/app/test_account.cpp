// The account helpers against lotsentry-site: the e-mail look-up and the mail program,
// the browser link, taking over a changed account, and a quit request handed to a
// running item refresh.
#include "ListReplies.h"
#include "MonthlyLogs.h"
#include "ODListBox.h"
#include "ProgramIds.h"
#include "SiteWindowSuites.h"
#include "TGetHtml.h"
#include "WaitUntil.h"
#include "WhileReplyHeld.h"

#include <QFile>
#include <QTimer>
#include <cstring>
#include <deque>
#include <string>

namespace {

class AccountTest : public AccountSiteTest {
protected:
    // The base set-up goes first because the fields filled in here belong to the window's session.
    void SetUp() override {
        AccountSiteTest::SetUp();
        CopyField(window->Session().UserId, "sniper");
        CopyField(window->Session().Password, "pw");
    }
    // Entries in this month's completed-auction log.
    static int EndedEntries() {
        QFile log(QString::fromStdString(MonthlyLogPath("", "log", true)));
        // A log that cannot be opened counts as no entries, so this also works before the first
        // one is written.
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("Auction     : ")) : 0;
    }
};

// Each row sets a password and perhaps a fault, then checks the result, the address, the message
// box and whether a request went out. A member with an '@' is already an address and comes back
// unchanged with 1. "--", a single character and an empty name give -1 without a message or a
// request.
TEST_F(AccountTest, LookUpEmail) {
    struct Case {
        const char* member;
        const char* password;
        const char* fault; // on ReturnUserEmail, or nullptr
        int result;
        const char* address;
        const char* message; // nullptr for none
        bool requestSent;
    };
    const Case cases[] = {
        {"alice", "pw", nullptr, 1, "alice@example.com", nullptr, true},
        {"carol@example.org", "pw", nullptr, 1, "carol@example.org", nullptr, false},
        {"--", "pw", nullptr, -1, "", nullptr, false},
        {"a", "pw", nullptr, -1, "", nullptr, false},
        {"", "pw", nullptr, -1, "", nullptr, false},
        {"alice", "wrong", nullptr, -1, "", "Invalid password.", true},
        {"nobody", "pw", nullptr, -1, "", "An unknown error occurred.", true},
        {"alice", "pw", "refuse", -1, "", "A network error occured.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " / " + c.password);
        // A row that sends no request leaves its fault queued, which would otherwise hit the next
        // row's look-up.
        site->ClearFaults();
        if (c.fault != nullptr) {
            site->AddFault(c.fault, "ReturnUserEmail");
        } else if (!c.requestSent) {
            // A tripwire: a request that should not happen would use this fault up, so finding it
            // still queued afterwards proves that none went out.
            site->AddFault("refuse", "any");
        }
        CopyField(window->Session().Password, c.password);
        dialogs.shown.clear();
        // Zeroed for each row, so an address left by the row before cannot pass for this row's
        // result.
        char address[EmailAddressSize] = {};
        EXPECT_EQ(window->Session().LookUpEmail(c.member, address), c.result);
        EXPECT_STREQ(address, c.address);
        EXPECT_EQ(dialogs.texts(), c.message != nullptr ? QStringList{c.message} : QStringList{});
        // One fault left means the tripwire was not touched. In the "refuse" row, 0 shows that the
        // look-up did reach the faulty reply.
        EXPECT_EQ(PendingFaults(), c.requestSent ? 0 : 1);
        EXPECT_FALSE(window->Session().ActivityShown());
    }
}

TEST_F(AccountTest, EmailMemberOpensTheMailProgramWithTheAddressEncoded) {
    window->EmailMember("alice");
    ASSERT_EQ(urls.opened.size(), 1);
    // Exactly as the mail program gets it: '@' as it is.
    EXPECT_EQ(urls.opened[0].toEncoded(), "mailto:alice@example.com");
    // The status line ends up overwritten with 35 blanks, not as an empty string.
    EXPECT_STREQ(window->Session().StatusText, std::string(35, ' ').c_str());

    // An address cannot smuggle in headers or a body.
    window->EmailMember("x@example.com?bcc=boss@example.com&body=hi");
    ASSERT_EQ(urls.opened.size(), 2);
    // '?' and '&' become %3F and %26, so the whole text stays in the recipient part and no query
    // begins. '=' and the second '@' may stay as they are.
    EXPECT_FALSE(urls.opened[1].hasQuery()) << urls.opened[1].toString().toStdString();
    EXPECT_EQ(urls.opened[1].toEncoded(), "mailto:x@example.com%3Fbcc=boss@example.com%26body=hi");

    // No bidder, and a failed look-up: no mail program.
    window->EmailMember("--");
    CopyField(window->Session().Password, "wrong");
    window->EmailMember("alice");
    // Still the two from above, so neither call opened anything. The single message belongs to the
    // failed look-up; "--" is passed over silently.
    EXPECT_EQ(urls.opened.size(), 2);
    EXPECT_EQ(dialogs.texts(), QStringList{"Invalid password."});
}

TEST_F(AccountTest, OpenItemPageUsesThePublicHostAndTheSelection) {
    SiteConfig config = CurrentSiteConfig();
    config.host = *ParseSiteAddress("127.0.0.9:8081");
    SetSiteConfig(config);
    WatchUnread("100000001", "first", 1000);
    WatchUnread("100000002", "second", 2000);
    window->Session().RefreshList();

    window->List->SetSelectedIndex(-1);
    window->DispatchCommand(Command::OpenItemPage);
    EXPECT_TRUE(urls.opened.isEmpty()) << "no selection";

    window->List->SetSelectedIndex(1);
    window->DispatchCommand(Command::OpenItemPage);
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened[0].toString(),
              "http://127.0.0.9:8081/aw-cgi/eBayISAPI.dll?ViewItem&item=100000002");

    window->CollapseWindow();
    window->DispatchCommand(Command::OpenItemPage);
    // The count stays at 1: the command that opened a page a moment ago does nothing once the
    // window is rolled up.
    EXPECT_EQ(urls.opened.size(), 1) << "rolled up";
}

// Each row enters an account over "sniper" / "pw" and compares the whole outcome. A rejected user
// or password leaves both old values in place, even when the other half was valid. With both
// wrong, two messages appear, so the check does not stop at the first. A new password alone keeps
// the watch list, another user empties it, and clearing the user empties both fields but keeps the
// list.
TEST_F(AccountTest, ApplyAccount) {
    struct Case {
        const char* name;
        const char* enteredUser;
        const char* enteredPassword;
        const char* user;
        const char* password;
        QStringList messages;
        // Decides several checks at once: when true, both auctions, the bid item count of 1 and an
        // unchanged log; when false, zeros and one new log entry.
        bool listKept;
        const char* caption;
    };
    const Case cases[] = {
        {"new password only", "sniper", "newpw", "sniper", "newpw", {}, true, "lotsentry - sniper"},
        {"another user", "alice", "pa", "alice", "pa", {}, false, "lotsentry - alice"},
        {"one-character user",
         "a",
         "pw",
         "sniper",
         "pw",
         {"Invalid user ID."},
         true,
         "lotsentry - sniper"},
        {"user with a space",
         "ali ce",
         "pw",
         "sniper",
         "pw",
         {"Invalid user ID."},
         true,
         "lotsentry - sniper"},
        {"one-character password",
         "sniper",
         "p",
         "sniper",
         "pw",
         {"Invalid password"},
         true,
         "lotsentry - sniper"},
        {"both wrong",
         "x",
         "p w",
         "sniper",
         "pw",
         {"Invalid user ID.", "Invalid password"},
         true,
         "lotsentry - sniper"},
        {"user cleared", "", "", "", "", {}, true, "lotsentry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back what the row before may have changed. The auction count goes to 0 so that the
        // two entries added below are the only ones.
        CopyField(window->Session().UserId, "sniper");
        CopyField(window->Session().Password, "pw");
        window->setWindowTitle("lotsentry - sniper");
        window->Session().AuctionCount = 0;
        WatchUnread("100000001", "running", 1000);
        // Ended 100 seconds ago, while the other still runs. Dropping the list must log just this
        // one, hence a difference of 1 and not 2.
        WatchUnread("100000002", "ended", -100);
        window->Session().RefreshList();
        window->Session().BidItemCount = 1;
        // The log outlives a row, so only the growth from here on says anything about this one.
        const int logged = EndedEntries();
        dialogs.shown.clear();

        window->Session().ApplyAccount(EnteredAccount(c.enteredUser, c.enteredPassword));
        EXPECT_STREQ(window->Session().UserId, c.user);
        EXPECT_STREQ(window->Session().Password, c.password);
        EXPECT_EQ(dialogs.texts(), c.messages);
        EXPECT_EQ(window->windowTitle(), c.caption);
        // Checked for refused accounts too: a busy flag left set would make the session ignore the
        // next account, as the end of this test shows.
        EXPECT_FALSE(window->Session().Busy);
        EXPECT_EQ(window->Session().AuctionCount, c.listKept ? 2 : 0);
        EXPECT_EQ(window->List->count(), c.listKept ? 2 : 0);
        EXPECT_EQ(window->Session().BidItemCount, c.listKept ? 1 : 0);
        // The ended auction that left with the old account is in the log.
        EXPECT_EQ(EndedEntries() - logged, c.listKept ? 0 : 1);
    }

    // The last row cleared the user. Setting it again gives the check below a value that "bob"
    // would visibly replace.
    CopyField(window->Session().UserId, "sniper");
    window->Session().Busy = true;
    window->Session().ApplyAccount(EnteredAccount("bob", ""));
    EXPECT_STREQ(window->Session().UserId, "sniper") << "ignored while busy";
}

// The question depends on a prepared snipe, not on the list merely having entries. Answering no
// keeps the old user, the password and both auctions; answering yes gives the same result as the
// row where nothing is asked.
TEST_F(AccountTest, AnotherUserIdAsksBeforeDroppingPreparedSnipes) {
    // Entries of dialogs.shown carry the box's title before the '|', while dialogs.texts() gives
    // the text alone.
    const QString question = QStringLiteral(
        "lotsentry|Changing the user ID empties the watch list and cancels its prepared "
        "snipes.\nChange the user ID?");
    const struct {
        const char* name;
        bool snipe;
        std::deque<bool> answers;
        QStringList asked;
        const char* user;     // afterwards
        const char* password; // afterwards
        int auctions;         // afterwards
    } cases[] = {
        {"no: account and list stay", true, {false}, {question}, "sniper", "pw", 2},
        {"yes: the new account", true, {true}, {question}, "alice", "pa", 0},
        {"no snipe: nothing to ask", false, {}, {}, "alice", "pa", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CopyField(window->Session().UserId, "sniper");
        CopyField(window->Session().Password, "pw");
        window->Session().AuctionCount = 0;
        WatchUnread("100000001", "running", 1000);
        WatchUnread("100000002", "with snipe", 2000);
        // The snipe is put in by hand as a flag and a bid key on the second auction. The row
        // without one clears both, so nothing remains from the row before.
        window->Session().Auctions[1].SnipeScheduled = c.snipe ? 1 : 0;
        CopyField(window->Session().Auctions[1].BidKey, c.snipe ? "key" : "");
        window->Session().RefreshList();
        dialogs.shown.clear();
        // Replaced for each row, so an unused answer cannot carry over and settle a later
        // question.
        dialogs.answers = c.answers;
        window->Session().ApplyAccount(EnteredAccount("alice", "pa"));
        EXPECT_EQ(dialogs.shown, c.asked);
        EXPECT_STREQ(window->Session().UserId, c.user);
        EXPECT_STREQ(window->Session().Password, c.password);
        EXPECT_EQ(window->Session().AuctionCount, c.auctions);
        EXPECT_FALSE(window->Session().Busy);
    }
}

// A quit while an item refresh waits for its page is asked at once, the refresh waiting
// below the question: No lets it read its page to the end, Yes stops it and closes.
class QuitDuringRefreshTest : public AccountTest {
protected:
    // Starts an item refresh and sends Quit while it waits for its page. With a null fault, the
    // site holds the reply until quit has run; with a fault, a timer sends it. Either way this
    // returns only after the refresh command has returned, so the tests then look at the final
    // state.
    void StartRefreshAndQuit(const nlohmann::json& fault) {
        WatchUnread("200000011", "alice's clock", 5400);
        window->Session().RefreshList();
        window->List->SetSelectedIndex(0);
        const auto quit = [this] {
            // Read before the command is sent, since quitting may itself end the refresh and clear
            // the flag.
            busyAtQuit = window->Session().Busy;
            window->DispatchCommand(Command::Quit);
            // Read as soon as the command returns. A question put off until after the refresh
            // would still be absent here, though it would show up in the tests' later look at
            // dialogs.shown.
            askedAtOnce = dialogs.shown.contains(QStringLiteral("lotsentry|Quit lotsentry?"));
        };
        if (!fault.is_null()) {
            // The page takes far longer than the first turn of the refresh's wait.
            site->AddFault(fault["mode"], "ViewItem", 1, fault["extra"]);
            // Must be set before the refresh starts, because that command blocks. A zero timer
            // fires only when events are processed, and the first chance for that is inside the
            // refresh's own wait.
            QTimer::singleShot(0, window.get(), quit);
            window->DispatchCommand(Command::UpdateAuction);
            return;
        }
        // From inside the refresh's wait, for certain: the site holds the page until then.
        const WhileReplyHeld held(*site, "ViewItem", quit);
        window->DispatchCommand(Command::UpdateAuction);
        // Without this, a refresh that never asked for the page would leave the quit unsent and
        // the cause hard to see.
        EXPECT_TRUE(held.Ran());
    }
    // Both start as false, so a quit that never ran fails the tests instead of passing unnoticed.
    bool busyAtQuit = false;
    bool askedAtOnce = false;
};

TEST_F(QuitDuringRefreshTest, NoLetsTheRefreshGoOn) {
    dialogs.answers = {false};
    StartRefreshAndQuit(nullptr);
    EXPECT_TRUE(busyAtQuit);
    EXPECT_TRUE(askedAtOnce);
    EXPECT_EQ(dialogs.shown, QStringList{"lotsentry|Quit lotsentry?"});
    // A cancel left over from the refused quit would stop this refresh or a later one.
    EXPECT_FALSE(window->Session().CancelRequested);
    EXPECT_FALSE(window->Session().Busy);
    // The text is empty until a page has been read, which the Yes test relies on in the opposite
    // direction.
    EXPECT_STRNE(window->Session().Auctions[0].TimeLeftText, "") << "the refresh read its page";
    // Delivers anything the quit may have posted, so a delayed close would show up in the
    // visibility check.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window->isVisible());

    // Once nothing runs, the quit button asks at once too.
    dialogs.shown.clear();
    window->DispatchCommand(Command::Quit);
    EXPECT_EQ(dialogs.shown, QStringList{"lotsentry|Quit lotsentry?"});
}

TEST_F(QuitDuringRefreshTest, YesStopsTheRefreshAndClosesWithTheSettingsSaved) {
    dialogs.answers = {true};
    // The page comes a byte at a time: only a stopped fetch ends the refresh soon.
    StartRefreshAndQuit({{"mode", "trickle"}, {"extra", {{"delay_ms", 200}}}});
    EXPECT_TRUE(busyAtQuit);
    EXPECT_TRUE(askedAtOnce);
    EXPECT_EQ(dialogs.shown, QStringList{"lotsentry|Quit lotsentry?"});
    EXPECT_FALSE(window->isVisible()) << "gone from the screen at once";
    // The window is only hidden and the object still exists, so its session can be read.
    EXPECT_STREQ(window->Session().Auctions[0].TimeLeftText, "")
        << "the stopped page changed nothing";
    // The settings may be written after the window has gone from the screen, hence the wait. It
    // also comes before the keyring check, so that the saving is done when the counter is read.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(QStringLiteral("ls.cfg")); }));
    EXPECT_EQ(secrets.saves, 0) << "the keyring is not touched at quit";
}

} // namespace
