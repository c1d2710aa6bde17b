/*
 * Runs the site as a process: reads the options, answers help or version, then blocks the stop
 * signals, starts SiteApp and sleeps until one of them arrives. The exit status is 2 for a bad
 * command line, 1 for an exception and 0 otherwise.
 */
#include "SiteApp.h"
#include "SiteOptions.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <pthread.h>

int main(int argc, char** argv) {
    std::string error;
    const auto options = ParseSiteOptions(argc, argv, error);
    if (!options) {
        std::cerr << "lotsentry-site: " << error << "\n" << SiteUsage();
        return 2;
    }
    if (options->help) {
        std::cout << SiteUsage();
        return 0;
    }
    if (options->version) {
        std::cout << "lotsentry-site " << LOTSENTRY_VERSION << "\n";
        return 0;
    }
    // Every thread started from here on leaves SIGINT and SIGTERM to the wait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a client that has gone then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        SiteApp app(*options);
        app.Start(std::cout);
        int received = 0;
        sigwait(&stopSignals, &received);
        app.Stop();
    } catch (const std::exception& e) {
        std::cerr << "lotsentry-site: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
