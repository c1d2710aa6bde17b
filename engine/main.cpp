#include "AuctionStats.h"
#include "LaterCopy.h"
#include "SingleCopy.h"
#include "SiteConfig.h"
#include "TListBoxApp.h"
#include "TerminationSignals.h"

#include <QDir>
#include <csignal>

int main(int argc, char** argv) {
    // A peer that closes its socket must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    TListBoxApp app(argc, argv);
    // Before anything in the folder is read: a second copy there leaves it alone.
    SingleCopy copy(QDir::currentPath());
    if (!copy.TakeFolder()) {
        return RunAsLaterCopy(app, copy.Folder());
    }
    SetSiteConfig(LoadSiteConfig("site.cfg"));
    // A logout or shutdown closes the window as a confirmed quit does: ls.cfg is written.
    const TerminationSignals terminationSignals([&app] { CloseWhenIdle(app.MainWindow()); });
    return app.Run(&copy);
}
