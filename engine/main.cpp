#include "AuctionStats.h"
#include "SiteConfig.h"
#include "TListBoxApp.h"
#include "TerminationSignals.h"

#include <csignal>

int main(int argc, char** argv) {
    // A peer that closes its socket must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    SetSiteConfig(LoadSiteConfig("site.cfg"));
    TListBoxApp app(argc, argv);
    // A logout or shutdown closes the window as a confirmed quit does: ls.cfg is written.
    const TerminationSignals terminationSignals([&app] { CloseWhenIdle(app.MainWindow()); });
    return app.Run();
}
