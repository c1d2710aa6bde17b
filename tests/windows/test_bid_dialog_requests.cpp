// Bid Now and Snipe against a loopback site of the test's own that answers canned
// MakeBid and AcceptBid pages and records every request path it receives.
#include "Clock.h"
#include "CommandPost.h"
#include "CommandRecorder.h"
#include "ProgramIds.h"
#include "ScriptedDialogs.h"
#include "SiteConfig.h"
#include "SiteRequests.h"
#include "TGetHtml.h"
#include "TMakeBid.h"
#include "UnusedPort.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The moment the fake clock stands at in these tests. MakeAuction() ends its auction 600 seconds
// later, so it is still open whenever a bid is made.
constexpr std::time_t Now = 1'700'000'000;

// Answers each connection by the request kind; after `connections` requests it stops
// listening, so later connections are refused.
class CannedSite final {
public:
    // The socket listens before the constructor returns, so a connection made before the thread
    // runs waits in the backlog instead of being refused. Port 0 lets the system choose a free
    // port, which getsockname then reads back for the site config.
    explicit CannedSite(int connections = 100) : m_left(connections) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 8);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    // The order matters. A held reply waits without a time limit, so it is released first or the
    // join would hang; the listener is closed only after the join, because the thread still polls
    // it until then. It is already -1 if the connection limit was reached.
    ~CannedSite() {
        Release();
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_listener >= 0) {
            close(m_listener);
        }
    }
    CannedSite(const CannedSite&) = delete;
    CannedSite& operator=(const CannedSite&) = delete;

    std::uint16_t Port() const { return m_port; }
    // Set the pages and call Hold() before this: the thread reads the pages without the lock, and
    // Hold() does not take it either. Call it once per site, as assigning over a running
    // std::thread ends the program.
    void Start() {
        m_thread = std::thread([this] { Serve(); });
    }
    // Replies wait until Release() when held.
    void Hold() { m_held = true; }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }
    // Returns a copy made under the lock, because the serving thread may be appending at the same
    // moment.
    std::vector<std::string> Paths() {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

    std::string makeBidPage;
    std::string acceptBidPage;

private:
    // Serves one connection at a time, so a held reply also keeps later requests waiting. The 50
    // ms poll limit lets the loop notice m_stop even when nobody connects.
    void Serve() {
        while (!m_stop && m_left > 0) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            // The listener is closed before the last request is answered. By the time the client
            // has that reply, its next connection is certain to be refused.
            if (--m_left == 0) {
                close(m_listener); // refuse whatever comes next
                m_listener = -1;
            }
            Answer(client);
            close(client);
        }
    }

    void Answer(int client) {
        std::string request;
        char chunk[512];
        // The request counts as complete at a blank line with bare LF ends. With CRLF ends "\n\n"
        // would not occur, and the loop would read on until the client closed. A client that
        // closes early is neither recorded nor answered.
        while (request.find("\n\n") == std::string::npos) {
            const ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) {
                return;
            }
            request.append(chunk, static_cast<std::size_t>(n));
        }
        // The path is what stands between the first two spaces: "GET /x HTTP/1.0" gives "/x".
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        {
            std::unique_lock lock(m_mutex);
            // Recorded before the wait, so a test can see a request whose reply is still held. The
            // wait gives up the mutex, which lets Paths() and Release() in meanwhile.
            m_paths.push_back(path);
            m_changed.wait(lock, [this] { return !m_held; });
        }
        // Whatever is not an AcceptBid gets the MakeBid page, the item page included. That is how
        // the item-page check after an unclear AcceptBid comes to read a page that names no high
        // bidder.
        const std::string& page =
            path.find("?AcceptBid&") != std::string::npos ? acceptBidPage : makeBidPage;
        const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + page;
        // The reply has no Content-Length; Serve() marks its end by closing the connection.
        // MSG_NOSIGNAL turns a client that has already gone into an error return instead of a
        // SIGPIPE that would kill the test program.
        send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<int> m_left;
    std::atomic<bool> m_stop{false};
    bool m_held = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_paths;
    std::thread m_thread;
};

// The page that normally carries the bid key. The caller passes the whole key line, not just the
// key, so that a test can also send one that is badly formed. Like the two pages below, it has its
// </FORM> ahead of the text that matters.
std::string ReviewPage(const std::string& keyLine) {
    return "<html><body>\n<FORM METHOD=POST ACTION=\"/aw-cgi/eBayISAPI.dll\">\n</FORM>\n"
           "<h2>Review bid for item 123456789</h2>\n" +
           keyLine + "\n<input type=submit value=\"Confirm\">\n</body></html>\n";
}

// The problem is followed by more words on the same line, so the dialog has to find the phrase
// within a line rather than match the line as a whole.
std::string ProblemPage(const std::string& problem) {
    return "<html><body>\n</FORM>\n<p>" + problem + ": please go back.</p>\n</body></html>\n";
}

std::string OutcomePage(const std::string& text) {
    return "<html><body>\n</FORM>\n<p>" + text + "</p>\n</body></html>\n";
}

// Four of the key's six characters need percent-encoding: in an AcceptBid path it becomes
// K%2B%2F%3D%267, 14 characters, while a prepared snipe carries it raw.
const std::string GoodKey = "<input type=hidden name=key value=\"K+/=&7\">";

// The main window as the dialog sees it: it records the commands posted to it.
using RecordingWindow = CommandRecorder;

// A priced auction with its reserve met. AuctionLine below spells out how the dialog shows the
// default price and the reserve state 'y', padding included, so the two must change together.
AuctionRecord MakeAuction(const char* current = "$12.50") {
    AuctionRecord auction;
    InitAuctionRecord(auction);
    CopyField(auction.ItemNumber, "123456789");
    CopyField(auction.Title, "Brass ship's clock");
    CopyField(auction.CurrentBid, current);
    CopyField(auction.FirstBid, "$1.00");
    auction.ReserveState = 'y';
    auction.EndTime = Now + 600;
    return auction;
}

const QString AuctionLine = QStringLiteral("       Current High Bid : $12.50  (reserve met)");

class BidDialogRequests : public ::testing::Test {
protected:
    void SetUp() override {
        SetFakeTime(Now);
        // The receive timeout is shared by the whole process: the old value is kept for TearDown,
        // and 5 seconds stops a missing reply from holding up the run for long.
        m_timeoutMs = TGetHtml::ReceiveTimeoutMs();
        TGetHtml::SetReceiveTimeoutMs(5000);
    }
    void TearDown() override {
        if (ActiveBidDialog) {
            ActiveBidDialog->CloseDialog();
        }
        // Runs the dialog's pending deletion while the fixture is still whole, since the lambdas
        // connected in Watch() write to its members.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetSiteConfig(SiteConfig{});
        TGetHtml::SetReceiveTimeoutMs(m_timeoutMs);
        ClearFakeTime();
    }

    // Primary and secondary both point at the test's port, so a fetch that turns to the other
    // server still ends up here.
    void UseSite(std::uint16_t port) {
        SiteConfig config;
        config.primary.port = port;
        config.secondary.port = port;
        SetSiteConfig(config);
    }
    void UseSite(CannedSite& site) {
        UseSite(site.Port());
        site.Start();
    }
    TMakeBid* Open(const AuctionRecord& auction = MakeAuction(),
                   std::string_view password = "s3cret", int snipeOffset = 25) {
        dialog = TMakeBid::OpenOrRaise(&mainWindow, auction, "joe", password, 0, WindowColors{},
                                       snipeOffset);
        Watch(dialog);
        return dialog;
    }
    // Records what the dialog hands to the main window, one line each.
    void Watch(TMakeBid* bidDialog) {
        // One line for each snipe, the lead added only when it is not 0: "snipe 123456789 21.75 1
        // K+/=&7" leaves the program's offset in charge, and the same line with " lead 2" has its
        // own.
        QObject::connect(bidDialog, &TMakeBid::SnipePrepared, [this](const PreparedSnipe& snipe) {
            handed.push_back("snipe " + snipe.itemNumber + " " + snipe.amount + " " +
                             snipe.quantity + " " + snipe.key +
                             (snipe.lead != 0 ? " lead " + std::to_string(snipe.lead) : ""));
        });
        QObject::connect(bidDialog, &TMakeBid::BidPlaced, [this](const std::string& item) {
            handed.push_back("bid placed " + item);
        });
    }
    // Delivers events still queued for the main window first, then returns what was handed over
    // since the test began or last cleared the list.
    std::vector<std::string> Commands() {
        QCoreApplication::sendPostedEvents(&mainWindow);
        return handed;
    }
    // True only when all three buttons are enabled, so a false result proves no more than that one
    // of them is disabled. The dialog must still exist.
    bool ButtonsEnabled() const {
        return dialog->findChild<QPushButton*>(QStringLiteral("bidNow"))->isEnabled() &&
               dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->isEnabled() &&
               dialog->findChild<QPushButton*>(QStringLiteral("snipe"))->isEnabled();
    }
    QString CurrentBidText() const {
        return dialog->findChild<QLabel*>(QStringLiteral("currentBid"))->text();
    }
    void Type(const char* edit, const char* text) {
        dialog->findChild<QLineEdit*>(QString::fromLatin1(edit))
            ->setText(QString::fromLatin1(text));
    }
    // The messages shown, "title|text" each, one a line.
    std::string Shown() const { return dialogs.shown.join(QLatin1Char('\n')).toStdString(); }
    // Looks into the dialog, so it must not have been deleted yet. Waits that run the event loop,
    // where a deletion can happen, test dialog.isNull() first.
    bool Closed() const { return ActiveBidDialog.isNull() && !dialog->isVisible(); }

    RecordingWindow mainWindow;
    std::vector<std::string> handed;
    ScriptedDialogs dialogs;
    QPointer<TMakeBid> dialog;
    int m_timeoutMs = 0;
};

// An AcceptBid page, the message it leads to and whether the main window hears of a placed bid.
// Being outbid counts as placed: the site took the bid, though another one is higher.
struct OutcomeCase {
    const char* page;
    const char* message;
    bool placed;
};

// An AcceptBid reply that does not tell: the item page is read, and here it names no one.
const char* const Unconfirmed =
    "The site's reply was lost or unreadable, and the item page does not show you as the high "
    "bidder. Check the auction on the site.";

TEST_F(BidDialogRequests, ButtonsSayWhatTheyDo) {
    TMakeBid* w = Open();
    const std::pair<const char*, const char*> tips[] = {
        {"cancel", "Close without bidding"},
        {"bidNow", "Place this bid now"},
        {"snipe", "Send this bid by itself just before the end"},
    };
    for (const auto& [name, tip] : tips) {
        auto* button = w->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->toolTip().toStdString(), tip);
        // A button needs a text or an accessible name; it fails only when both are empty.
        EXPECT_FALSE(button->accessibleName().isEmpty() && button->text().isEmpty()) << name;
    }
}

TEST_F(BidDialogRequests, BidNowReportsEveryAcceptBidOutcome) {
    const OutcomeCase cases[] = {
        {"Congratulations, you are the current high bidder!",
         "Bid transaction complete: you are the high bidder!", true},
        {"Sorry, another bidder has outbid you.",
         "Bid transaction complete: someone has outbid you.", true},
        {"Problem with bid amount", "Bid failed: bid under the current asking price", false},
        {"Problem with quantity", "Bid failed: problem with bid quantity", false},
        {"Cannot proceed: this auction has ended.", "Bid failed: the auction is over", false},
        {"User ID or password invalid.", "Bid failed: invalid password or username", false},
        {"Something else entirely.", Unconfirmed, false},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.message);
        CannedSite site;
        site.makeBidPage = ReviewPage(GoodKey);
        site.acceptBidPage = OutcomePage(c.page);
        UseSite(site);
        dialogs.shown.clear();
        handed.clear();
        Open()->BidNow();
        // Compares pointers, not text. This works because the table row holds the Unconfirmed
        // pointer itself; a literal with the same words might not match.
        const bool unclear = c.message == Unconfirmed;
        // An unclear reply leaves the item page to be read from the event loop after BidNow()
        // returns, so the dialog may close only later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || Closed(); }, 10000));

        EXPECT_EQ(Shown(), std::string("lotsentry|") + c.message);
        EXPECT_EQ(Commands(), c.placed ? std::vector<std::string>{"bid placed 123456789"}
                                       : std::vector<std::string>{});
        // MakeBid and AcceptBid make two requests; an unclear outcome adds the item page as the
        // third.
        ASSERT_EQ(site.Paths().size(), unclear ? 3u : 2u);
        if (unclear) {
            EXPECT_EQ(site.Paths()[2], ViewItemPath("123456789"));
        }
        // The closed dialog is deleted before the next round opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(BidDialogRequests, RequestsCarryTheTypedValuesEncodedAndThePasswordOnlyInAcceptBid) {
    CannedSite site;
    site.makeBidPage = ReviewPage(GoodKey);
    site.acceptBidPage = OutcomePage("you are the current high bidder");
    UseSite(site);
    Open(MakeAuction("Dutch"), "p&ss w/rd");
    Type("amount", " $1,234.50 ");        // sent in the site's form
    // The first 14 characters are "3&4 5678901234"; the encoding comes after the cut, giving
    // 3%264%205678901234 in both requests.
    Type("quantity", "3&4 567890123456"); // cut to its first 14 characters
    dialog->BidNow();

    const std::vector<std::string> expected = {
        "/aw-cgi/eBayISAPI.dll?MakeBid&item=123456789&maxbid=1234.50&quant=3%264%205678901234",
        "/aw-cgi/eBayISAPI.dll?AcceptBid&item=123456789&key=K%2B%2F%3D%267&userid=joe"
        "&pass=p%26ss%20w%2Frd&maxbid=1234.50&quant=3%264%205678901234",
    };
    EXPECT_EQ(site.Paths(), expected);
}

// A MakeBid page and the message each button gives for it; the wording differs between them for
// the same reply.
struct ProblemCase {
    std::string page;
    const char* bidNowMessage;
    const char* snipeMessage;
};

// The two named problems have messages of their own. A key without quotes, an empty one, one of
// 100 characters and a page with no key line at all end in the same "unknown reason".
const ProblemCase MakeBidProblems[] = {
    {ProblemPage("Problem with bid amount"), "Problem with bid amount: bid too low",
     "Problem with bid amount: bid too low"},
    {ProblemPage("Problem with quantity"), "Problem with bid quantity",
     "Problem with quantity amount"},
    {ReviewPage("<input type=hidden name=key value=K7>"), // no quotes, no key
     "Bid submission failed: unknown reason", "Bid failed: unknown reason"},
    {ReviewPage("<input type=hidden name=key value=\"\">"), // a key that cannot be accepted
     "Bid submission failed: unknown reason", "Bid failed: unknown reason"},
    {ReviewPage("<input type=hidden name=key value=\"" + std::string(100, 'k') + "\">"),
     "Bid submission failed: unknown reason", "Bid failed: unknown reason"},
    {OutcomePage("The server is busy."), "Bid submission failed: unknown reason",
     "Bid failed: unknown reason"},
};

TEST_F(BidDialogRequests, SnipeHandsTheKeyOverWithCommand901AndClosesSilently) {
    CannedSite site;
    site.makeBidPage = ReviewPage(GoodKey);
    UseSite(site);
    Open();
    Type("amount", "21.75");
    dialog->ScheduleSnipe();

    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(Closed());
    // The key is handed over unencoded, and the site has seen only the MakeBid: the bid itself is
    // not sent by the dialog here.
    EXPECT_EQ(Commands(), std::vector<std::string>{"snipe 123456789 21.75 1 K+/=&7"});
    EXPECT_EQ(site.Paths(),
              std::vector<std::string>{
                  "/aw-cgi/eBayISAPI.dll?MakeBid&item=123456789&maxbid=21.75&quant=1"});
}

// The lead field starts at the program-wide offset, which an untouched field leaves in
// charge; a lead of its own goes with the snipe, and one out of range asks for nothing.
TEST_F(BidDialogRequests, TheSnipesLeadStartsAtTheOffsetAndIsCheckedBeforeTheKey) {
    CannedSite site;
    site.makeBidPage = ReviewPage(GoodKey);
    UseSite(site);
    // 0 and 601 lie just outside the accepted range of 1 to 600; the other two are not whole
    // numbers.
    for (const char* bad : {"0", "601", "2.5", ""}) {
        SCOPED_TRACE(bad);
        dialogs.shown.clear();
        Open(MakeAuction(), "s3cret", 10);
        Type("amount", "21.75");
        Type("lead", bad);
        dialog->ScheduleSnipe();
        EXPECT_EQ(Shown(), "lotsentry - bid error|Send the snipe from 1 to 600 seconds before the "
                           "end.");
        EXPECT_FALSE(Closed());
        EXPECT_TRUE(ButtonsEnabled());
        dialog->CloseDialog();
    }
    // Checked after the whole loop: a bad lead is refused before the site is asked for a key.
    EXPECT_TRUE(site.Paths().empty());

    // The offset is 10 here and the field shows it. Left alone, it is handed over as lead 0, so
    // the first expected line names no lead; the typed 2 appears in the second.
    Open(MakeAuction(), "s3cret", 10);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("lead"))->text(), QStringLiteral("10"));
    Type("amount", "21.75");
    dialog->ScheduleSnipe();
    Open(MakeAuction(), "s3cret", 10);
    Type("amount", "21.75");
    Type("lead", "2");
    dialog->ScheduleSnipe();
    EXPECT_EQ(Commands(), (std::vector<std::string>{"snipe 123456789 21.75 1 K+/=&7",
                                                    "snipe 123456789 21.75 1 K+/=&7 lead 2"}));
}

// A MakeBid reply that gives no key keeps the dialog open for another try, whichever
// button sent it; Bid Now leaves its "Submitting" line, a snipe restores the bid line.
TEST_F(BidDialogRequests, AMakeBidProblemKeepsTheDialogOpenForAnotherTry) {
    // Each row pairs a button's method with the ProblemCase field that holds its message, so that
    // one loop body can check both buttons against every reply.
    const struct {
        const char* button;
        void (TMakeBid::*press)();
        const char* ProblemCase::*message;
        QString line; // the current-bid line, its padding left out for Bid Now's
        bool padded;
    } buttons[] = {
        {"Bid Now", &TMakeBid::BidNow, &ProblemCase::bidNowMessage,
         QStringLiteral("Submitting Bid . . ."), false},
        {"Snipe", &TMakeBid::ScheduleSnipe, &ProblemCase::snipeMessage, AuctionLine, true},
    };
    for (const auto& b : buttons) {
        for (const ProblemCase& c : MakeBidProblems) {
            SCOPED_TRACE(std::string(b.button) + ": " + c.*b.message);
            CannedSite site;
            site.makeBidPage = c.page;
            UseSite(site);
            dialogs.shown.clear();
            (Open()->*b.press)();

            EXPECT_EQ(Shown(), std::string("lotsentry - bid error|") + c.*b.message);
            EXPECT_FALSE(Closed());
            EXPECT_TRUE(ButtonsEnabled());
            EXPECT_EQ(b.padded ? CurrentBidText() : CurrentBidText().trimmed(), b.line);
            EXPECT_EQ(site.Paths().size(), 1u); // no AcceptBid
            EXPECT_TRUE(Commands().empty());
        }
    }
}

TEST_F(BidDialogRequests, NoConnectionForMakeBidClosesTheDialog) {
    const UnusedPort nobody; // held, so that no one else can take it meanwhile
    UseSite(nobody.Port());

    Open()->BidNow();
    EXPECT_EQ(Shown(), "lotsentry|Bid failed - unable to connect to server");
    EXPECT_TRUE(Closed());

    dialogs.shown.clear();
    Open()->ScheduleSnipe();
    EXPECT_EQ(Shown(), "lotsentry|Bid failed - unable to connect to server");
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(Commands().empty());
}

TEST_F(BidDialogRequests, NoConnectionForAcceptBidLeavesTheItemPageToDecide) {
    // The single connection is spent on MakeBid. AcceptBid is refused, and so is the item page
    // read after it, which leaves nothing to tell whether the bid arrived; the message says so
    // instead of reporting a failure.
    CannedSite site(1); // answers MakeBid, then refuses
    site.makeBidPage = ReviewPage(GoodKey);
    UseSite(site);
    Open()->BidNow();

    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || Closed(); }, 10000));
    EXPECT_EQ(Shown(), std::string("lotsentry|") + Unconfirmed);
    EXPECT_TRUE(Commands().empty());
}

// Percent-encoding triples every special character of the user ID, the password and
// the key; a request longer than the fetcher sends is refused before it matters.
TEST_F(BidDialogRequests, AnAcceptBidRequestTooLongToSendIsRefusedAtOnce) {
    const auto refusal = [](const char* what) {
        return std::string("lotsentry - bid error|") + what +
               ": its bid request would be longer than the 399 characters that can be sent. Each "
               "special character of the user ID and the password counts three times; a shorter "
               "user ID or password would fit.";
    };
    // Too long whatever the key: neither button asks for one.
    for (const char* button : {"bidNow", "snipe"}) {
        SCOPED_TRACE(button);
        CannedSite site;
        site.makeBidPage = ReviewPage(GoodKey);
        UseSite(site);
        dialogs.shown.clear();
        // Each '%' is sent as %25, so user ID and password take 225 characters each. Their 450 are
        // over the limit of 399 before the rest of the path is counted.
        const std::string percents(75, '%');
        dialog = TMakeBid::OpenOrRaise(&mainWindow, MakeAuction(), percents, percents, 0,
                                       WindowColors{});
        Watch(dialog);
        const bool bidNow = std::strcmp(button, "bidNow") == 0;
        bidNow ? dialog->BidNow() : dialog->ScheduleSnipe();
        EXPECT_EQ(Shown(),
                  refusal(bidNow ? "The bid was not sent" : "The snipe was not scheduled"));
        EXPECT_TRUE(site.Paths().empty());
        EXPECT_FALSE(Closed());
        EXPECT_TRUE(ButtonsEnabled());
        dialog->CloseDialog();
    }
    EXPECT_TRUE(Commands().empty());

    // Only the key makes it too long: the snipe is refused when the key comes in.
    CannedSite site;
    site.makeBidPage = ReviewPage(GoodKey);
    UseSite(site);
    dialogs.shown.clear();
    // Encoded, these take 150 and 156 characters. With 86 for the rest of the path that makes 392
    // without a key, which fits, and 406 with the key's 14, which does not. The amount and
    // quantity are not typed in, so the lengths are worked out with 13.00 and 1.
    const std::string user(50, '%');
    const std::string password(52, '&');
    ASSERT_LT(AcceptBidPathLength("123456789", "", user, password, "13.00", "1"), RequestPathSize);
    ASSERT_GE(AcceptBidPathLength("123456789", "K+/=&7", user, password, "13.00", "1"),
              RequestPathSize);
    dialog = TMakeBid::OpenOrRaise(&mainWindow, MakeAuction(), user, password, 0, WindowColors{});
    Watch(dialog);
    dialog->ScheduleSnipe();
    EXPECT_EQ(Shown(), refusal("The snipe was not scheduled"));
    // One request is expected here, unlike above: the key had to be fetched before its length
    // could be known.
    EXPECT_EQ(site.Paths().size(), 1u) << "MakeBid only";
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_TRUE(Commands().empty());
}

TEST_F(BidDialogRequests, AnAmountInAnotherFormIsRefusedBeforeAnythingIsSent) {
    CannedSite site;
    site.makeBidPage = ReviewPage(GoodKey);
    UseSite(site);
    // One amount for each way of being refused. The last is 15 characters long, one more than
    // allowed; commas do not count towards the length.
    const struct {
        const char* amount;
        const char* problem;
    } cases[] = {
        {"1,250.505", "The amount has more than two decimals: bids are in whole cents."},
        {"12.", "The amount ends in a decimal point: give the cents after it, or leave the point "
                "out."},
        {"$", "The amount has no digits: enter your maximum bid, for example 12.50."},
        {"123456789012.50", "The amount is too long: at most 14 characters without commas."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        for (bool snipe : {false, true}) {
            dialogs.shown.clear();
            Open();
            Type("amount", c.amount);
            snipe ? dialog->ScheduleSnipe() : dialog->BidNow();
            EXPECT_EQ(Shown(), std::string("lotsentry - bid error|") + c.problem);
            EXPECT_FALSE(Closed());
            EXPECT_TRUE(ButtonsEnabled());
        }
    }
    EXPECT_TRUE(site.Paths().empty());
    EXPECT_TRUE(Commands().empty());
}

TEST_F(BidDialogRequests, ClosingIsRefusedWhileARequestIsOut) {
    CannedSite site;
    site.makeBidPage = ReviewPage(GoodKey);
    site.acceptBidPage = OutcomePage("you are the current high bidder");
    // Held before the site starts, so that the first reply cannot slip out before the timer below
    // has run.
    site.Hold();
    UseSite(site);
    Open();
    // Starts as true, so the test also fails if the timer never fires.
    bool closed = true;
    // BidNow() runs an event loop while it waits, and the timer fires inside it, with the request
    // still out. The lambda must release the reply itself, as BidNow() does not return to the test
    // before then.
    QTimer::singleShot(0, dialog, [&] {
        closed = dialog->close();
        EXPECT_FALSE(ButtonsEnabled());
        site.Release();
    });
    dialog->BidNow();

    EXPECT_FALSE(closed);
    EXPECT_EQ(Shown(), "lotsentry|Bid transaction complete: you are the high bidder!");
    EXPECT_EQ(Commands(), std::vector<std::string>{"bid placed 123456789"});
}

TEST_F(BidDialogRequests, MainWindowGoingAwayDuringTheWaitEndsTheBidQuietly) {
    CannedSite site;
    site.makeBidPage = ReviewPage(GoodKey);
    site.Hold();
    UseSite(site);
    // Owned by a plain pointer because it is deleted in the middle of the dialog's wait; the
    // fixture's own mainWindow could not be.
    auto* owner = new RecordingWindow;
    dialog = TMakeBid::OpenOrRaise(owner, MakeAuction(), "joe", "pw", 0, WindowColors{});
    Watch(dialog);
    QTimer::singleShot(0, dialog, [&] {
        // The owner goes while ScheduleSnipe() is still on the stack. The reply is then let go,
        // and the call must return without a message or a prepared snipe.
        delete owner;
        site.Release();
    });
    dialog->ScheduleSnipe();

    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(ActiveBidDialog.isNull());
    EXPECT_TRUE(handed.empty());
    // The dialog's deletion is deferred, since its own method was still running when the owner
    // went; it is carried out here, and the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
