// The real program ended by SIGTERM (a logout, a shutdown) while it waits: for a reply
// that trickles in a byte every few seconds, and with the start-up "Can't connect" box
// up. It must end by itself, in time for its own exit deadline, with ls.cfg written.
#include "ChildProcess.h"
#include "FileText.h"
#include "SettingsFileFormat.h"
#include "SiteProcess.h"

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace reliability {
namespace {

constexpr const char* Items[] = {"300000001", "300000002", "300000003"};

class TerminateProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!InTestSession()) {
            GTEST_SKIP() << "starts the real program: run under scripts/test-session.sh";
        }
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(site.Started());
        const std::time_t now = site.Admin("/admin/clock")["site_time"].get<std::time_t>();
        StoredSettings s = StartValues();
        s.Settings.CheckOnStartup = true;
        CopyField(s.UserId, "sniper");
        for (const char* item : Items) {
            site.CreateItem({{"item", item},
                             {"title", "Lamp"},
                             {"seller", "alice"},
                             {"first_bid", "5.00"},
                             {"start_time", now - 3600},
                             {"end_time", now + 86400}});
            AuctionRecord& r = s.Auctions[s.AuctionCount++];
            InitAuctionRecord(r);
            CopyField(r.ItemNumber, item);
            r.EndTime = now + 86400;
        }
        s.Auctions[1].SnipeScheduled = 1;
        CopyField(s.Auctions[1].SnipeMaxBid, "12.00");
        CopyField(s.Auctions[1].SnipeQuantity, "1");
        CopyField(s.Auctions[1].BidKey, "key-1");
        ASSERT_TRUE(WriteFileAtomically(Path("ls.cfg"), WriteSettingsText(s)));
        std::ofstream(Path("site.cfg")) << site.SiteConfigText();
    }
    std::string Path(const char* name) const { return dir.path().toStdString() + "/" + name; }
    bool FaultsTaken() const {
        for (int i = 0; i < 3000; ++i) {
            if (site.Admin("/admin/faults")["faults"].empty()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // ls.cfg as written by a clean close: the user, the three auctions and the one snipe.
    void ExpectWritten(std::filesystem::file_time_type before) const {
        EXPECT_NE(std::filesystem::last_write_time(Path("ls.cfg")), before) << "not written";
        StoredSettings read = StartValues();
        ASSERT_TRUE(ReadSettingsText(FileText(Path("ls.cfg")), read));
        EXPECT_STREQ(read.UserId, "sniper");
        ASSERT_EQ(read.AuctionCount, 3);
        int snipes = 0;
        for (int i = 0; i < read.AuctionCount; ++i) {
            snipes += read.Auctions[i].SnipeScheduled;
        }
        EXPECT_EQ(snipes, 1);
    }

    QTemporaryDir dir;
    SiteProcess site{R"({"users": [{"id": "sniper", "password": "pw"},
                                   {"id": "alice", "password": "pw"}], "items": []})"};
};

TEST_F(TerminateProgram, EndsByItselfWithLsCfgWrittenWhateverItWaitsFor) {
    const struct {
        const char* moment;
        const char* mode;
        nlohmann::json extra;
    } cases[] = {
        {"a reply trickling in", "trickle", {{"delay_ms", 5000}}},
        {"the Can't connect box", "refuse", nlohmann::json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        site.ClearFaults();
        site.AddFault(c.mode, "ViewItem", 1, c.extra);
        const auto before = std::filesystem::last_write_time(Path("ls.cfg"));
        Child program(LOTSENTRY_EXECUTABLE, dir.path().toStdString());
        ASSERT_TRUE(FaultsTaken()) << "the start-up pass never asked for an item page";
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the box comes up
        ASSERT_TRUE(program.Running());
        program.Kill(SIGTERM);
        const std::optional<int> status = program.WaitFor(30000);
        ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
        // Its own deadline would end it with a failure status instead.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        ExpectWritten(before);
    }
}

// A logout that comes while the program is still starting: the signal is sent before the
// program runs at all and waits, blocked, until the program unblocks it at its very start,
// before any window exists. Each of the three ends it cleanly once the window is up.
TEST_F(TerminateProgram, ASignalBeforeTheWindowExistsClosesItCleanly) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        const auto before = std::filesystem::last_write_time(Path("ls.cfg"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a new write time
        Child program(LOTSENTRY_EXECUTABLE, dir.path().toStdString(), {number});
        program.Kill(number);
        const std::optional<int> status = program.WaitFor(30000);
        ASSERT_TRUE(status.has_value()) << "still running after the signal";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        ExpectWritten(before);
        EXPECT_TRUE(site.Bids().empty()); // no snipe was sent on the way out
    }
}

} // namespace
} // namespace reliability
