// The program killed at random moments, in the middle of writing ls.cfg among them, and
// started again: ls.cfg is always whole and every scheduled snipe is still there.
#include "ChildProcess.h"
#include "FileText.h"
#include "SettingsFileFormat.h"
#include "SiteProcess.h"

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace reliability {
namespace {

constexpr int kWatched = 40;
constexpr int kSniped = 6;

// Item numbers 300000000 + i; every seventh one has a snipe prepared.
StoredSettings PreparedSettings(std::time_t ends) {
    StoredSettings s = StartValues();
    s.VisibleRows = 8;
    s.Settings.CheckOnStartup = true;
    CopyField(s.UserId, "sniper");
    for (int i = 0; i < kWatched; ++i) {
        AuctionRecord& r = s.Auctions[s.AuctionCount++];
        InitAuctionRecord(r);
        CopyField(r.ItemNumber, std::to_string(300000000 + i));
        CopyField(r.Title, "Watched auction " + std::to_string(i));
        r.EndTime = ends + i * 600;
        if (i % 7 == 0) {
            r.SnipeScheduled = 1;
            CopyField(r.SnipeMaxBid, std::to_string(10 + i) + ".00");
            CopyField(r.SnipeQuantity, "1");
            CopyField(r.BidKey, "key" + std::to_string(i));
        }
    }
    return s;
}

// ls.cfg as it is on disk now must be whole: read to its end, every line complete, the
// prepared auctions and all their snipes in it.
void ExpectWhole(const std::string& path, const StoredSettings& prepared) {
    const std::string text = FileText(path);
    ASSERT_FALSE(text.empty()) << "ls.cfg is gone or empty";
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n") << "ls.cfg ends mid-line";
    StoredSettings read = StartValues();
    ASSERT_TRUE(ReadSettingsText(text, read)) << text;
    int sniped = 0;
    for (int i = 0; i < prepared.AuctionCount; ++i) {
        const AuctionRecord& want = prepared.Auctions[i];
        const AuctionRecord* found = nullptr;
        for (int j = 0; j < read.AuctionCount; ++j) {
            if (std::strcmp(read.Auctions[j].ItemNumber, want.ItemNumber) == 0) {
                found = &read.Auctions[j];
            }
        }
        ASSERT_NE(found, nullptr) << "lost " << want.ItemNumber;
        if (want.SnipeScheduled == 1) {
            ++sniped;
            EXPECT_EQ(found->SnipeScheduled, 1) << want.ItemNumber;
            EXPECT_STREQ(found->SnipeMaxBid, want.SnipeMaxBid);
            EXPECT_STREQ(found->BidKey, want.BidKey);
        }
    }
    EXPECT_EQ(sniped, kSniped);
}

class KillRestart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.path().toStdString() + "/ls.cfg";
        // Fixed unless LOTSENTRY_KILL_SEED asks for another run; printed either way.
        const char* seedText = std::getenv("LOTSENTRY_KILL_SEED");
        seed = seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                   : 20261222u;
        random.seed(seed);
        RecordProperty("seed", static_cast<int>(seed));
        std::printf("kill seed %u (LOTSENTRY_KILL_SEED)\n", seed);
    }

    // The program has taken the folder's lock, which it does after its signal handlers
    // and its application are in place: from now on SIGTERM closes it as a logout does.
    bool Ready(const Child& program) const {
        const std::string lock = dir.path().toStdString() + "/lotsentry.lock";
        const std::string pid = std::to_string(program.Pid());
        for (int i = 0; i < 3000; ++i) {
            const std::string text = FileText(lock);
            if (text.substr(0, text.find('\n')) == pid) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    int RandomMs(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    }

    QTemporaryDir dir;
    std::string path;
    unsigned seed = 0;
    std::mt19937 random;
};

// A child that writes ls.cfg in a loop, killed at random moments: each kill lands in the
// middle of some save, and the file on disk is always one whole version.
TEST_F(KillRestart, KilledWhileSavingLeavesAWholeFile) {
    const StoredSettings prepared = PreparedSettings(std::time(nullptr) + 86400);
    ASSERT_TRUE(WriteFileAtomically(path, WriteSettingsText(prepared)));
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        Child child(LOTSENTRY_SAVE_LOOP, dir.path().toStdString());
        ASSERT_TRUE(child.ReadLine(30000)) << "the save loop did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(RandomMs(0, 20000)));
        child.Kill(SIGKILL);
        const int status = child.Wait();
        EXPECT_TRUE(WIFSIGNALED(status)) << "the save loop ended by itself: " << status;
        ExpectWhole(path, prepared);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

// The real program on a site, killed at random moments of its start-up pass (reads, clock
// sync, tracking) and of its close after SIGTERM (the save), then started again. The
// moments count from its readiness, so that a slow start cannot turn a graceful round
// into a kill before main.
TEST_F(KillRestart, TheProgramKilledAtRandomMomentsKeepsItsFile) {
    if (!InTestSession()) {
        GTEST_SKIP() << "starts the real program: run under scripts/test-session.sh";
    }
    SiteProcess site(R"({"users": [{"id": "sniper", "password": "pw"},
                                   {"id": "alice", "password": "pw"}], "items": []})");
    ASSERT_TRUE(site.Started());
    // Every watched auction is on the site: the start-up pass reads them all.
    const std::time_t siteNow = site.Admin("/admin/clock")["site_time"].get<std::time_t>();
    for (int i = 0; i < kWatched; ++i) {
        site.CreateItem({{"item", std::to_string(300000000 + i)},
                         {"title", "Watched auction " + std::to_string(i)},
                         {"seller", "alice"},
                         {"first_bid", "5.00"},
                         {"start_time", siteNow - 3600},
                         {"end_time", siteNow + 86400 + i * 600}});
    }
    {
        std::ofstream cfg(dir.path().toStdString() + "/site.cfg");
        cfg << site.SiteConfigText();
    }
    const StoredSettings prepared = PreparedSettings(siteNow + 86400);
    ASSERT_TRUE(WriteFileAtomically(path, WriteSettingsText(prepared)));
    int saved = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        const auto before = std::filesystem::last_write_time(path);
        Child program(LOTSENTRY_EXECUTABLE, dir.path().toStdString());
        ASSERT_TRUE(Ready(program)) << "the program never took its folder";
        std::this_thread::sleep_for(std::chrono::milliseconds(RandomMs(0, 1450)));
        ASSERT_TRUE(program.Running()) << "the program ended by itself";
        const bool graceful = round % 2 == 1;
        if (graceful) {
            // SIGTERM closes the window and writes ls.cfg; SIGKILL may land in the middle.
            program.Kill(SIGTERM);
            if (round % 4 == 1) {
                std::this_thread::sleep_for(std::chrono::microseconds(RandomMs(0, 30000)));
                program.Kill(SIGKILL);
                program.Wait();
            } else {
                const int status = program.Wait();
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                EXPECT_NE(std::filesystem::last_write_time(path), before)
                    << "SIGTERM did not save ls.cfg";
                ++saved;
            }
        } else {
            program.Kill(SIGKILL);
            program.Wait();
        }
        ExpectWhole(path, prepared);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    EXPECT_EQ(saved, 4);
}

} // namespace
} // namespace reliability
