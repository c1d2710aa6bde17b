/*
 * Starts the daemon process: signals are set up first, then the Qt application, then the options
 * are parsed, and only a run request builds the Daemon and enters the event loop. Bad arguments
 * exit with 2 and a failed start with 1.
 */
#include "Daemon.h"
#include "DaemonOptions.h"
#include "StopSignals.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    // A peer that closes its socket must not end the program; a stop during the start is
    // kept for the event loop.
    std::signal(SIGPIPE, SIG_IGN);
    StopSignals::Install();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lotsentryd"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LOTSENTRY_VERSION));

    std::vector<std::string> arguments;
    // QCoreApplication took argc by reference and may have removed options meant for Qt, so the
    // arguments are read after it is built.
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    const DaemonOptions options = ParseDaemonArguments(arguments);
    switch (options.kind) {
    case DaemonOptions::Kind::Bad:
        std::fprintf(stderr, "lotsentryd: %s\n%s", options.error.c_str(), DaemonUsage().c_str());
        return 2;
    case DaemonOptions::Kind::Help:
        std::fputs(DaemonUsage().c_str(), stdout);
        return 0;
    case DaemonOptions::Kind::Version:
        std::printf("lotsentryd %s\n", LOTSENTRY_VERSION);
        return 0;
    case DaemonOptions::Kind::Run:
        break;
    }
    Daemon daemon(options);
    // The queued connection delivers quit from the event loop; a direct call made during Start,
    // before exec, would have no effect.
    QObject::connect(&daemon, &Daemon::Finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!daemon.Start()) {
        return 1;
    }
    return app.exec();
}
