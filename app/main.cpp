#include "AlsaErrors.h"
#include "AuctionStats.h"
#include "DoorbellSound.h"
#include "LaterCopy.h"
#include "SingleCopy.h"
#include "SiteConfig.h"
#include "StartArguments.h"
#include "StartRequest.h"
#include "TListBoxApp.h"
#include "TerminationSignals.h"

#include <QDir>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int kTerminationDeadlineMs = 4500;

// --help and --version are answered before the window system is touched, so that they
// work without a display. Any other command line is read once Qt has taken its own
// arguments out. Returns the exit code, or -1 to go on.
int AnswerWithoutWindow(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    switch (ReadStartRequest(arguments, {}).kind) {
    case StartRequest::Kind::Help:
        std::fputs(StartUsageText().c_str(), stdout);
        return 0;
    case StartRequest::Kind::Version:
        std::printf("lotsentry %s\n", LOTSENTRY_VERSION);
        return 0;
    default:
        return -1;
    }
}
} // namespace

int main(int argc, char** argv) {
    // A peer that closes its socket must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // First of all: a logout while the program starts must not kill it half-way.
    InstallTerminationHandlers();
    if (const int answered = AnswerWithoutWindow(argc, argv); answered >= 0) {
        return answered;
    }
    QuietAlsaErrors();
    TListBoxApp app(argc, argv);
    // A logout or shutdown closes the window as a confirmed quit does: ls.cfg is written,
    // and the program is gone within five seconds whatever it was waiting for. A later
    // copy, which has no window, just ends.
    const TerminationSignals terminationSignals([&app] {
        ArmExitDeadline(kTerminationDeadlineMs);
        EndForTermination(app.MainWindow());
    });
    // Which item pages are the site's: site.cfg is only read here, never written.
    const SiteConfig site = LoadSiteConfig("site.cfg");
    const StartArguments start = ParseStartArguments(QCoreApplication::arguments().mid(1),
                                                     {site.host.Text(), site.primary.Text()});
    switch (start.kind) {
    case StartArguments::Kind::Bad:
        std::fprintf(stderr, "lotsentry: %s\n%s", qPrintable(start.error),
                     qPrintable(StartUsage()));
        return 2;
    case StartArguments::Kind::Help:
        std::fputs(qPrintable(StartUsage()), stdout);
        return 0;
    case StartArguments::Kind::Version:
        std::printf("lotsentry %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    default:
        break;
    }
    const bool paste = start.kind == StartArguments::Kind::Paste;
    const bool handOver = paste || start.kind == StartArguments::Kind::Add;
    // Before anything else in the folder is read: a second copy there leaves it alone.
    SingleCopy copy(QDir::currentPath());
    if (!copy.TakeFolder()) {
        return handOver ? HandOverAsLaterCopy(app, copy.Folder(), start.items, paste)
                        : RunAsLaterCopy(app, copy.Folder());
    }
    SetSiteConfig(site);
    // Declared after the application: the sound stops and its context goes before the
    // window's objects and libcanberra's own threads could be torn down under it.
    const DoorbellOutput doorbell;
    return app.Run(&copy, start.items, paste);
}
