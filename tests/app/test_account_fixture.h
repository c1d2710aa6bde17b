#pragma once

// A main window talking to lotsentry-site, in a throw-away working directory, with an
// in-memory password store and the desktop's URL opening caught.

#include "MainWindowFixture.h"
#include "MemorySecrets.h"
#include "ProgramIds.h"
#include "SecretStore.h"
#include "SiteProcess.h"
#include "UrlRecorder.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

// Own namespace: other app tests have helpers of the same names.
namespace account_test {

// The seed every test of a suite shares: "sniper" sells two auctions and has bid on
// two of alice's; "busy" sells five; "quiet" sells nothing.
inline const char* AccountSeed() {
    return R"({
      "users": [
        {"id": "sniper", "password": "pw", "email": "sniper@example.com", "rating": 3},
        {"id": "alice", "password": "pa", "email": "alice@example.com", "rating": 12},
        {"id": "busy", "password": "pb", "rating": 40},
        {"id": "quiet", "password": "pq"}],
      "items": [
        {"item": "200000001", "title": "Sniper's lamp", "seller": "sniper", "first_bid": "5.00",
         "starts_in": -3600, "ends_in": 7200},
        {"item": "200000002", "title": "Sniper's vase", "seller": "sniper", "first_bid": "8.00",
         "starts_in": -3600, "ends_in": 3600},
        {"item": "200000011", "title": "Alice's clock", "seller": "alice", "first_bid": "5.00",
         "starts_in": -3600, "ends_in": 5400},
        {"item": "200000012", "title": "Alice's spoons", "seller": "alice", "first_bid": "2.00",
         "quantity": 3, "starts_in": -3600, "ends_in": 9000},
        {"item": "200000013", "title": "Alice's unbid chair", "seller": "alice",
         "first_bid": "9.00", "starts_in": -3600, "ends_in": 9000},
        {"item": "200000021", "title": "Busy 1", "seller": "busy", "first_bid": "1.00", "ends_in": 4000},
        {"item": "200000022", "title": "Busy 2", "seller": "busy", "first_bid": "1.00", "ends_in": 4100},
        {"item": "200000023", "title": "Busy 3", "seller": "busy", "first_bid": "1.00", "ends_in": 4200},
        {"item": "200000024", "title": "Busy 4", "seller": "busy", "first_bid": "1.00", "ends_in": 4300},
        {"item": "200000025", "title": "Busy 5", "seller": "busy", "first_bid": "1.00", "ends_in": 4400}],
      "bids": [
        {"item": "200000011", "bidder": "sniper", "amount": "7.50"},
        {"item": "200000012", "bidder": "sniper", "amount": "2.50", "quantity": 1}]
    })";
}

class SiteWindowTest : public MainWindowTest {
protected:
    static void SetUpTestSuite() { site = std::make_unique<SiteProcess>(AccountSeed()); }
    static void TearDownTestSuite() { site.reset(); }

    void SetUp() override {
        ASSERT_TRUE(site->Started());
        site->ClearFaults();
        site->UseAsSite();
        SetSecretBackend(&secrets);
        ASSERT_TRUE(workDir.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(workDir.path());
        MainWindowTest::SetUp();
        // The scheduler stays out of the way: tests run the operations themselves.
        window->KillTimer(Timer::StartupCheck);
        window->KillTimer(Timer::Clock);
    }

    void TearDown() override {
        MainWindowTest::TearDown();
        QDir::setCurrent(previousDir);
        SetSecretBackend(nullptr);
    }

    // Faults still queued: a queued fault that is still there proves no request went out.
    int PendingFaults() const {
        int count = 0;
        const nlohmann::json faults = site->Admin("/admin/faults");
        for (const auto& fault : faults["faults"]) {
            count += fault["count"].get<int>();
        }
        return count;
    }

    void Watch(const char* item, const char* title, std::time_t endsIn) {
        AuctionRecord& record = window->Auctions[window->AuctionCount++];
        InitAuctionRecord(record);
        CopyField(record.ItemNumber, item);
        CopyField(record.Title, title);
        record.EndTime = std::time(nullptr) + endsIn;
    }

    static inline std::unique_ptr<SiteProcess> site;
    MemorySecrets secrets;
    QTemporaryDir workDir;
    QString previousDir;
};

} // namespace account_test
