// lotsentryctl: the command line of lotsentryd's control interface.
#include "CtlCommand.h"
#include "CtlRun.h"

#include <cstdlib>
#include <curl/curl.h>
#include <iostream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::string FromEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // A null pointer must not reach std::string, so an unset variable becomes empty and looks the
    // same as one set to nothing.
    return value != nullptr ? value : "";
}

// The terminal's width when standard output is one; 0 lets lines run whole into a pipe.
std::size_t TerminalWidth() {
    winsize size{};
    if (isatty(STDOUT_FILENO) == 0) {
        return 0;
    }
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    // A terminal that reports no size, or 0 columns, is taken as 80 wide; returning 0 here would
    // mean no limit and let titles wrap.
    return 80;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CtlArguments parsed = ParseCtlArguments(arguments, &FromEnvironment);
    if (!parsed.command) {
        std::cerr << "lotsentryctl: " << parsed.error << "\nTry 'lotsentryctl --help'.\n";
        return ExitBadArguments;
    }
    const CtlCommand& command = *parsed.command;
    if (command.kind == CtlCommand::Kind::Help) {
        std::cout << CtlUsage();
        return ExitDone;
    }
    if (command.kind == CtlCommand::Kind::Version) {
        std::cout << "lotsentryctl " << LOTSENTRY_VERSION << '\n';
        return ExitDone;
    }
    // libcurl's global set-up comes before the first call and its clean-up after the last, so
    // RunCtl has to stay between them. Help and version have returned by now and need neither
    // libcurl nor a daemon.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int code = RunCtl(command, std::cout, std::cerr, TerminalWidth());
    curl_global_cleanup();
    return code;
}
