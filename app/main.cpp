#include "AuctionStats.h"
#include "LaterCopy.h"
#include "SingleCopy.h"
#include "SiteConfig.h"
#include "TListBoxApp.h"
#include "TerminationSignals.h"

#include <QDir>
#include <csignal>

namespace {
constexpr int kTerminationDeadlineMs = 4500;
}

int main(int argc, char** argv) {
    // A peer that closes its socket must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // First of all: a logout while the program starts must not kill it half-way.
    InstallTerminationHandlers();
    TListBoxApp app(argc, argv);
    // A logout or shutdown closes the window as a confirmed quit does: ls.cfg is written,
    // and the program is gone within five seconds whatever it was waiting for. A later
    // copy, which has no window, just ends.
    const TerminationSignals terminationSignals([&app] {
        ArmExitDeadline(kTerminationDeadlineMs);
        EndForTermination(app.MainWindow());
    });
    // Before anything in the folder is read: a second copy there leaves it alone.
    SingleCopy copy(QDir::currentPath());
    if (!copy.TakeFolder()) {
        return RunAsLaterCopy(app, copy.Folder());
    }
    SetSiteConfig(LoadSiteConfig("site.cfg"));
    return app.Run(&copy);
}
