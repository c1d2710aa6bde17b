/*
 * Starts a program as a child process with its standard error appended to a file, and receives
 * service notifications on a UNIX datagram socket, so that a test can wait for either. The waits
 * hand WaitUntil a predicate that looks again at the socket, the log file or waitpid. Running
 * collects the exit status once and keeps it in m_status, on which WaitForExit, Signal and the
 * destructor rely. RunCtl stands apart: it runs the control program through the shell and blocks
 * until its output ends.
 */
#include "DaemonProcess.h"

#include "WaitUntil.h"

#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

NotifySocket::NotifySocket(std::string path) : m_path(std::move(path)) {
    // Non-blocking, so that the loop in Messages ends once the queue is empty instead of hanging
    // the test. Close-on-exec keeps the descriptor out of the started daemon.
    m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
    // bind refuses a path that already exists, even one left by a closed socket.
    unlink(m_path.c_str());
    bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { Messages(); });
}

NotifySocket::~NotifySocket() {
    // The notifier watches m_fd, so it has to go before the descriptor is closed.
    delete m_notifier;
    close(m_fd);
    unlink(m_path.c_str());
}

const std::vector<std::string>& NotifySocket::Messages() {
    char buffer[4096];
    ssize_t got = 0;
    // Each recv takes one datagram, so one message becomes one entry.
    while ((got = recv(m_fd, buffer, sizeof buffer, 0)) > 0) {
        m_messages.emplace_back(buffer, static_cast<std::size_t>(got));
    }
    return m_messages;
}

bool NotifySocket::WaitFor(const std::string& text, int rounds) {
    // The search covers every message since construction, so one that came before the call counts,
    // also one from an earlier daemon on the same socket.
    return WaitUntil(
        [this, &text] {
            for (const std::string& message : Messages()) {
                if (message.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        rounds);
}

std::string DaemonProcess::Executable() {
    const char* given = std::getenv("LOTSENTRYD");
    return given != nullptr && *given != '\0' ? given : LOTSENTRYD_EXECUTABLE;
}

DaemonProcess::DaemonProcess(const std::vector<std::string>& arguments,
                             const std::string& runtimeDir, const std::string& notifyPath,
                             const std::string& logPath)
    : m_logPath(logPath) {
    const std::string program = Executable();
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    m_pid = fork();
    if (m_pid == 0) {
        // The kernel kills the daemon when the test that forked it dies; the setting survives
        // execv.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Appending keeps the lines of an earlier daemon with the same logPath. The copy made by
        // dup2 does not inherit close-on-exec, so standard error stays open.
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        dup2(log, STDERR_FILENO);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        if (notifyPath.empty()) {
            unsetenv("NOTIFY_SOCKET");
        } else {
            setenv("NOTIFY_SOCKET", notifyPath.c_str(), 1);
        }
        unsetenv("WATCHDOG_USEC");
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and the buffered output
        // copied from the parent.
        _exit(127);
    }
}

DaemonProcess::~DaemonProcess() {
    if (Running()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool DaemonProcess::Running() {
    // Once the status is kept the child has been reaped and its pid may be reused, so it is
    // neither waited for nor signalled again.
    if (m_pid <= 0 || m_status >= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        // A death by signal is told as 128 plus its number: SIGKILL, 9, gives 137. Both forms are
        // at least 0, so -1 still means not ended.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

void DaemonProcess::Signal(int number) {
    if (Running()) {
        kill(m_pid, number);
    }
}

int DaemonProcess::WaitForExit(int rounds) {
    WaitUntil([this] { return !Running(); }, rounds);
    return m_status;
}

std::string DaemonProcess::Log() const {
    std::ifstream in(m_logPath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool DaemonProcess::WaitForLog(const std::string& text, int rounds) const {
    return WaitUntil([this, &text] { return Log().find(text) != std::string::npos; }, rounds);
}

CtlRun RunCtl(const std::string& runtimeDir, const std::vector<std::string>& arguments) {
    std::string command = "XDG_RUNTIME_DIR='" + runtimeDir + "' '" LOTSENTRYCTL_EXECUTABLE "'";
    for (const std::string& argument : arguments) {
        command += " '" + argument + "'";
    }
    CtlRun run;
    // Standard error is joined to the output, so the words of a refusal reach run.out too.
    FILE* ctl = popen((command + " 2>&1").c_str(), "r");
    if (ctl == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, ctl)) > 0) {
        run.out.append(buffer, got);
    }
    const int status = pclose(ctl);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
