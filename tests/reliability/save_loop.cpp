// A child for the kill tests: opens the main window on the ls.cfg of its working
// directory and saves it over and over, every other time with one extra auction, until it
// is killed. Prints "ready" once the first save is on disk.
#include "AuctionStats.h"
#include "ProgramIds.h"
#include "SecretStore.h"

#include <QApplication>
#include <QDBusConnection>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// The kill tests must not touch a keyring.
class NoSecrets final : public SecretBackend {
public:
    void Load(LoadDone done) override { done(std::nullopt); }
    void Save(std::string_view, Done done) override { done(true); }
    void Erase(Done done) override { done(true); }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NoSecrets secrets;
    SetSecretBackend(&secrets);
    AuctionStats window;
    window.Session().UseSleepBus(QDBusConnection(QStringLiteral("lotsentry-save-loop-no-bus")));
    window.SetupWindow();
    for (int timer : {Timer::Update, Timer::Tracking, Timer::StartupCheck, Timer::Clock}) {
        window.Session().KillTimer(timer);
    }
    const int base = window.Session().AuctionCount;
    if (base >= 100) {
        return 2;
    }
    for (long round = 0;; ++round) {
        window.Session().AuctionCount = base;
        if (round % 2 == 0) {
            AuctionRecord& extra = window.Session().Auctions[base];
            InitAuctionRecord(extra);
            CopyField(extra.ItemNumber, "999999999");
            CopyField(extra.Title, "Extra auction");
            window.Session().AuctionCount = base + 1;
        }
        window.Session().SaveSettings();
        if (round == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
