// lotsentryd run as a buyer runs it: a fresh folder whose site.cfg points at
// lotsentry-site, no display, and only the control interface used.
#include "DaemonProcess.h"
#include "FileText.h"
#include "RawHttpClient.h"
#include "SiteProcess.h"
#include "WaitUntil.h"

#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int LeadS = 5;
constexpr char Buyer[] = "buyer";

// Rounds of WaitUntil (10 ms each) for what depends on an auction's end.
constexpr int RoundsPerSecond = 100;

// Each test has its own site process and folder, while the daemons it starts one after another
// share the data folder, the log and the notification socket.
class DaemonEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.Started());
        root = folder.path().toStdString();
        data = root + "/data";
        runtime = root + "/run";
        ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        Write(data + "/site.cfg", site.SiteConfigText(), 0644);
        // The password holds an & and a space, which must be escaped in a form post. It has to
        // match the user list given to site below.
        Write(root + "/password", "b&r pw\n", 0600);
        // The socket must exist before a daemon starts, because StartDaemon passes its path on.
        notify = std::make_unique<NotifySocket>(root + "/notify");
        Write(data + "/lotsentryd.cfg", "user-id buyer\npassword-file " + root + "/password\n",
              0600);
    }

    static void Write(const std::string& path, const std::string& text, mode_t mode) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        // ASSERT_GE returns from Write only, and it compiles only in a function that returns void.
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }

    std::int64_t SiteMs() const { return site.Admin("/admin/clock")["site_ms"]; }

    // An auction on the site ending so many seconds from now.
    std::string CreateAuction(int endsInS) const {
        // Taken from the site's clock, not this machine's, since the site decides when an auction
        // ends. The start lies 600 seconds back, so the auction is already open.
        const std::int64_t now = site.Admin("/admin/clock")["site_time"];
        const nlohmann::json item =
            site.CreateItem({{"title", "Lot ending in " + std::to_string(endsInS)},
                             {"seller", "alice"},
                             {"first_bid", "5.00"},
                             {"start_time", now - 600},
                             {"end_time", now + endsInS}});
        return item["item"];
    }

    std::unique_ptr<DaemonProcess> StartDaemon(bool tcp) {
        std::vector<std::string> arguments{"--dir", data};
        if (tcp) {
            // Port 0 lets the system choose a free port; the test reads the chosen one from the
            // log.
            arguments.insert(arguments.end(), {"--listen", "127.0.0.1:0"});
        }
        auto daemon =
            std::make_unique<DaemonProcess>(arguments, runtime, notify->Path(), root + "/log");
        return daemon;
    }

    static nlohmann::json Json(const RawAnswer& answer) {
        // With exceptions switched off, text that is no JSON gives a discarded value, so a check
        // can fail with a message instead of a throw.
        return nlohmann::json::parse(answer.body, nullptr, false);
    }
    // lotsentryctl with --json: its exit code and what it printed.
    std::pair<int, nlohmann::json> Ctl(std::vector<std::string> arguments) const {
        arguments.push_back("--json");
        const CtlRun run = RunCtl(runtime, arguments);
        nlohmann::json said = nlohmann::json::parse(run.out, nullptr, false);
        // What it printed, when it is no JSON (a refusal's words), for the failure message.
        return {run.exitCode, said.is_discarded() ? nlohmann::json(run.out) : said};
    }

    nlohmann::json AuctionOf(const std::string& item) const {
        // Runs lotsentryctl anew on each call. A failed listing and an unknown item both give JSON
        // null, so callers check is_object before they index.
        const nlohmann::json list = Ctl({"list"}).second;
        if (!list.is_object() || !list["auctions"].is_array()) {
            return nullptr;
        }
        for (const nlohmann::json& auction : list["auctions"]) {
            if (auction["item"] == item) {
                return auction;
            }
        }
        return nullptr;
    }

    // The buyer's bids on item, each as the site clock's milliseconds of its arrival.
    std::vector<std::int64_t> BuyerBids(const std::string& item) const {
        std::vector<std::int64_t> at;
        for (const nlohmann::json& bid : site.Bids(item)) {
            if (bid["bidder"] == Buyer) {
                at.push_back(bid["site_ms"]);
            }
        }
        return at;
    }

    SiteProcess site{R"({"users": [{"id": "buyer", "password": "b&r pw"},
                                   {"id": "alice", "password": "pw"}]})"};
    QTemporaryDir folder;
    std::string root;
    std::string data;
    std::string runtime;
    // Declared after folder and so destroyed before it: the socket file is unlinked while its
    // folder still exists.
    std::unique_ptr<NotifySocket> notify;
};

TEST_F(DaemonEndToEnd, SnipesAtItsOffsetOnceAndTellsTheOutcome) {
    // Only the first auction ends during the test. The other two stay open for an hour or more, to
    // be looked for in the settings after the stop.
    const std::string sniped = CreateAuction(45);
    const std::string later = CreateAuction(3600);
    const std::string last = CreateAuction(7200);
    auto daemon = StartDaemon(true);
    ASSERT_TRUE(daemon->WaitForLog("Web page and API on http://127.0.0.1:")) << daemon->Log();
    const std::string log = daemon->Log();
    const std::size_t at = log.find("http://127.0.0.1:") + 17;
    const int port = std::stoi(log.substr(at));
    ASSERT_TRUE(notify->WaitFor("READY=1")) << daemon->Log();

    const auto [addedCode, added] = Ctl({"add", sniped, later, last});
    ASSERT_EQ(addedCode, 0) << added.dump();
    EXPECT_EQ(added["added"].size(), 3U) << added.dump();

    const auto [snipeCode, snipe] =
        Ctl({"snipe", sniped, "20.00", "--lead", std::to_string(LeadS)});
    ASSERT_EQ(snipeCode, 0) << snipe.dump() << daemon->Log();
    EXPECT_EQ(snipe["snipe"]["state"], "armed") << snipe.dump();
    EXPECT_TRUE(notify->WaitFor("STATUS=1 snipe armed, next in")) << daemon->Log();
    EXPECT_TRUE(notify->WaitFor("item " + sniped));

    // Over TCP the token, a Host of this listener and a small body are needed.
    const std::string token = FileText(data + "/api-token").substr(0, 64);
    const std::string bearer = "Authorization: Bearer " + token + "\r\n";
    EXPECT_EQ(SendRaw(port, RequestText("GET", "/api/status", port)).status, 401);
    EXPECT_EQ(
        SendRaw(port, RequestText("GET", "/api/status", port, "Authorization: Bearer wrong\r\n"))
            .status,
        401);
    // The extra lines name a Host, so RequestText adds none of its own and the token comes with a
    // foreign host.
    EXPECT_EQ(SendRaw(port, RequestText("GET", "/api/status", port,
                                        bearer + "Host: attacker.example:" + std::to_string(port) +
                                            "\r\n"))
                  .status,
              403);
    // 10 MiB of spaces with a valid token, so only the size can be the reason for the refusal.
    EXPECT_EQ(SendRaw(port, RequestText("POST", "/api/auctions", port, bearer,
                                        std::string(10 * 1024 * 1024, ' ')))
                  .status,
              413);
    const RawAnswer status = SendRaw(port, RequestText("GET", "/api/status", port, bearer));
    ASSERT_EQ(status.status, 200);
    EXPECT_EQ(Json(status)["next_snipe"]["item"], sniped);

    // The snipe lands once, inside the offset.
    const std::int64_t endMs = site.Item(sniped)["end_time"].get<std::int64_t>() * 1000;
    ASSERT_TRUE(WaitUntil([&] { return !BuyerBids(sniped).empty(); }, 70 * RoundsPerSecond))
        << AuctionOf(sniped).dump() << "\n"
        << site.Item(sniped).dump() << "\n"
        << daemon->Log();
    // With an offset of 5 seconds the bid must arrive between 5000 and 4750 ms before the end:
    // never earlier than asked, and at most 250 ms late.
    const std::int64_t leadMs = endMs - BuyerBids(sniped).front();
    std::printf("snipe arrived %lld ms before the end (offset %d s)\n",
                static_cast<long long>(leadMs), LeadS);
    RecordProperty("snipe_lead_ms", static_cast<int>(leadMs));
    EXPECT_LE(leadMs, LeadS * 1000);
    // The aim is 50 ms; a loaded test machine is given a little more.
    EXPECT_GE(leadMs, LeadS * 1000 - 250);

    // The outcome is in the list soon after the end.
    ASSERT_TRUE(WaitUntil(
        [&] {
            // One listing is used for the whole check. The outcome is tested for being an object
            // before its result is read, as it may not be there yet.
            const nlohmann::json auction = AuctionOf(sniped);
            return auction.is_object() && auction["outcome"].is_object() &&
                   auction["outcome"]["result"] == "won";
        },
        60 * RoundsPerSecond))
        << AuctionOf(sniped).dump() << daemon->Log();
    EXPECT_LE(SiteMs() - endMs, 5000);
    // Counted again after the end, when a repeated bid would already have arrived.
    EXPECT_EQ(BuyerBids(sniped).size(), 1U) << "exactly once";

    const nlohmann::json snipeLog = Ctl({"log", "snipe"}).second;
    ASSERT_FALSE(snipeLog["entries"].empty()) << snipeLog.dump();
    EXPECT_NE(snipeLog["entries"][0].get<std::string>().find(sniped), std::string::npos);

    const std::string journal = daemon->Log();
    // "<5>" is the priority prefix by which the systemd journal files a line from standard error
    // as a notice.
    EXPECT_NE(journal.find("<5>Snipe sent: item " + sniped), std::string::npos) << journal;
    EXPECT_EQ(journal.find("b&r pw"), std::string::npos) << "the password is never logged";
    EXPECT_EQ(journal.find(token), std::string::npos) << "nor the token";

    // A stop as systemd sends it keeps every auction.
    daemon->Signal(SIGTERM);
    // 0 means that the daemon handled the signal and ended by itself; death by SIGTERM would give
    // 128 + 15 = 143.
    EXPECT_EQ(daemon->WaitForExit(), 0) << daemon->Log();
    const std::string settings = FileText(data + "/ls.cfg");
    for (const std::string& item : {sniped, later, last}) {
        EXPECT_NE(settings.find(item), std::string::npos) << item << "\n" << settings;
    }
    EXPECT_EQ(settings.find("b&r pw"), std::string::npos) << "ls.cfg never holds the password";
}

TEST_F(DaemonEndToEnd, KilledWhileASnipeIsDueItIsSentOnceAfterTheRestart) {
    const std::string item = CreateAuction(40);
    auto daemon = StartDaemon(false);
    ASSERT_TRUE(notify->WaitFor("READY=1")) << daemon->Log();
    ASSERT_EQ(Ctl({"add", item}).first, 0);
    ASSERT_EQ(Ctl({"snipe", item, "15.00", "--lead", std::to_string(LeadS)}).first, 0);
    const std::int64_t endMs = site.Item(item)["end_time"].get<std::int64_t>() * 1000;
    // Killed with the snipe still ahead, and started again in the same folder.
    ASSERT_TRUE(WaitUntil([&] { return endMs - SiteMs() < 25'000; }, 40 * RoundsPerSecond));
    daemon->Signal(SIGKILL);
    // Waits until the killed process is gone, so that two daemons never work in the same folder.
    daemon->WaitForExit();
    // No bid before the restart, so the one awaited below comes from the second daemon.
    EXPECT_TRUE(BuyerBids(item).empty());
    auto again = StartDaemon(false);
    // The bid itself is awaited: notify still holds the first daemon's READY=1, and WaitFor would
    // match it at once.
    ASSERT_TRUE(WaitUntil([&] { return !BuyerBids(item).empty(); }, 40 * RoundsPerSecond))
        << again->Log();
    const std::int64_t leadMs = endMs - BuyerBids(item).front();
    EXPECT_LE(leadMs, LeadS * 1000);
    EXPECT_GE(leadMs, LeadS * 1000 - 250);
    // Killed again right after it left: the next start does not send it a second time.
    again->Signal(SIGKILL);
    again->WaitForExit();
    auto third = StartDaemon(false);
    // Two seconds past the end there is no more room for another bid, so the count below is final.
    ASSERT_TRUE(WaitUntil([&] { return SiteMs() > endMs + 2000; }, 30 * RoundsPerSecond));
    ASSERT_TRUE(third->WaitForLog("lotsentryd ")) << third->Log();
    EXPECT_EQ(BuyerBids(item).size(), 1U);
}

TEST(DaemonProgram, LinksNeitherQtWidgetsNorQtGui) {
    // ldd also lists what the libraries themselves pull in, so an indirect link to the GUI
    // libraries would show too.
    FILE* ldd = popen(("ldd '" + DaemonProcess::Executable() + "'").c_str(), "r");
    ASSERT_NE(ldd, nullptr);
    std::string libraries;
    char line[512];
    while (std::fgets(line, sizeof line, ldd) != nullptr) {
        libraries += line;
    }
    pclose(ldd);
    // Shows that ldd really listed the program; with empty output the two checks below would pass
    // without proving anything.
    EXPECT_NE(libraries.find("libQt6Core"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libQt6Widgets"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libQt6Gui"), std::string::npos) << libraries;
}

} // namespace
