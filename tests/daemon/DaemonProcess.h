// lotsentryd as a child process in a data folder of its own, its log in a file, and the
// systemd notification socket it reports to, for the end-to-end tests.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

// The datagrams a service sends to $NOTIFY_SOCKET ("READY=1\nSTATUS=..."), read as they
// come whenever events are handled, as the service manager reads them.
class NotifySocket final {
public:
    explicit NotifySocket(std::string path);
    ~NotifySocket();
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    const std::string& Path() const { return m_path; }
    // Every message received so far, oldest first.
    const std::vector<std::string>& Messages();
    // Pumps events until a message holds text; false after the limit.
    bool WaitFor(const std::string& text, int rounds = 6000);

private:
    std::string m_path;
    int m_fd = -1;
    std::vector<std::string> m_messages;
    QSocketNotifier* m_notifier = nullptr;
};

// lotsentryctl run as a buyer runs it, against the daemon of runtimeDir's socket.
struct CtlRun {
    int exitCode = -1;
    std::string out;
};
CtlRun RunCtl(const std::string& runtimeDir, const std::vector<std::string>& arguments);

class DaemonProcess final {
public:
    // Starts lotsentryd with arguments, XDG_RUNTIME_DIR at runtimeDir and NOTIFY_SOCKET at
    // notifyPath (none when empty); standard error goes to logPath.
    DaemonProcess(const std::vector<std::string>& arguments, const std::string& runtimeDir,
                  const std::string& notifyPath, const std::string& logPath);
    ~DaemonProcess();
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    bool Running();
    void Signal(int number);
    // Waits for the end (pumping events): the exit status, or -1 when it did not end.
    int WaitForExit(int rounds = 3000);
    std::string Log() const;
    // Pumps events until the log holds text.
    bool WaitForLog(const std::string& text, int rounds = 3000) const;

    static std::string Executable();

private:
    pid_t m_pid = -1;
    int m_status = -1;
    std::string m_logPath;
};
