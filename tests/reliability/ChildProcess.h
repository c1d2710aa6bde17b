#pragma once

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace reliability {

// The real program talks to the session bus (its single-copy name, notifications) and
// the keyring: it is started only inside scripts/test-session.sh, never on the user's own.
inline bool InTestSession() {
    const char* session = std::getenv("LOTSENTRY_TEST_SESSION");
    return session != nullptr && *session != '\0';
}

// A child process in a directory, its standard output readable. blocked: signals the
// child starts with blocked, as a launcher may pass them on; one sent to it at once then
// waits until the program unblocks it.
class Child final {
public:
    Child(const std::string& program, const std::string& directory,
          std::initializer_list<int> blocked = {}) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        // Blocked before the fork, so that the child has them blocked from its first
        // moment; this thread's own mask is put back at once.
        sigset_t mask;
        sigset_t kept;
        sigemptyset(&mask);
        for (const int number : blocked) {
            sigaddset(&mask, number);
        }
        ::pthread_sigmask(SIG_BLOCK, &mask, &kept);
        m_pid = ::fork();
        if (m_pid != 0) {
            ::pthread_sigmask(SIG_SETMASK, &kept, nullptr);
        }
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(out[1], STDOUT_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            if (::chdir(directory.c_str()) != 0) {
                ::_exit(126);
            }
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~Child() {
        if (m_pid > 0) {
            Kill(SIGKILL);
            Wait();
        }
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits for a line on standard output (up to timeoutMs).
    bool ReadLine(int timeoutMs) {
        pollfd p{m_out, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        char buffer[256];
        return ::read(m_out, buffer, sizeof buffer) > 0;
    }
    void Kill(int signal) const { ::kill(m_pid, signal); }
    pid_t Pid() const { return m_pid; }
    // The wait status.
    int Wait() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }
    // Waits at most timeoutMs for the child to end; its wait status, or nullopt while it
    // still runs.
    std::optional<int> WaitFor(int timeoutMs) {
        for (int waited = 0; m_pid > 0; waited += 10) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return status;
            }
            if (waited >= timeoutMs) {
                break;
            }
            ::usleep(10000);
        }
        return std::nullopt;
    }
    bool Running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

} // namespace reliability
