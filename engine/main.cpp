#include "SiteConfig.h"
#include "TListBoxApp.h"

#include <csignal>

int main(int argc, char** argv) {
    // A peer that closes its socket must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    SetSiteConfig(LoadSiteConfig("site.cfg"));
    TListBoxApp app(argc, argv);
    return app.Run();
}
