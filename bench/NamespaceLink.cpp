#include "NamespaceLink.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Fixed addresses, so that the neighbour entries can be written before any frame flows.
constexpr const char* SiteMac = "02:00:0a:4d:00:01";
constexpr const char* ProgramMac = "02:00:0a:4d:00:02";
constexpr const char* SiteTap = "lsA";
constexpr const char* ProgramTap = "lsB";
constexpr int ReadyLimitMs = 5000;

std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// Runs a tool to its end, its output thrown away; true when it succeeded.
bool Run(std::vector<std::string> args) {
    const std::vector<char*> argv = Argv(args);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (null >= 0) {
        ::close(null);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Polls until ready() holds, for a setup step that gives no event to wait for.
template <class Ready> bool WaitFor(Ready ready) {
    for (int waited = 0; waited < ReadyLimitMs; waited += 20) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

void Stop(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

NamespaceLink::NamespaceLink(int delayMs, int jitterMs) {
    m_started = SetUp(delayMs, jitterMs);
}

bool NamespaceLink::Fail(const std::string& why) {
    m_whyNot = why;
    return false;
}

bool NamespaceLink::SetUp(int delayMs, int jitterMs) {
    if (::geteuid() != 0) {
        return Fail("network namespaces need root");
    }
    const std::string ip = FindInPath("ip");
    const std::string vdeSwitch = FindInPath("vde_switch");
    const std::string wirefilter = FindInPath("wirefilter");
    if (ip.empty() || vdeSwitch.empty() || wirefilter.empty()) {
        return Fail("ip (iproute2), vde_switch and wirefilter (vde2) are needed");
    }
    const std::string pid = std::to_string(::getpid());
    struct Namespace {
        std::string& name;
        int& fd;
        const char* side;
    } namespaces[] = {{m_siteName, m_siteFd, "site"}, {m_programName, m_programFd, "program"}};
    for (const Namespace& space : namespaces) {
        const std::string name = std::string("lsbench-") + space.side + "-" + pid;
        if (!Run({ip, "netns", "add", name})) {
            return Fail("cannot make the network namespace " + name);
        }
        space.name = name; // deleted again by the destructor
        space.fd = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (space.fd < 0 || !Run({ip, "-n", name, "link", "set", "lo", "up"})) {
            return Fail("cannot use the network namespace " + name);
        }
    }
    char dir[] = "/tmp/lsbench-vde-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        return Fail("no folder for the switch's socket");
    }
    m_socketDir = dir;
    const std::string socket = m_socketDir + "/switch";
    const auto tapThere = [&](const std::string& name, const char* tap) {
        return WaitFor([&] { return Run({ip, "-n", name, "link", "show", tap}); });
    };
    m_switch =
        Spawn(m_siteFd, {vdeSwitch, "--hub", "--tap", SiteTap, "--sock", socket}, m_switchInput);
    if (m_switch <= 0 || !tapThere(m_siteName, SiteTap) ||
        !WaitFor([&] { return std::filesystem::exists(socket + "/ctl"); })) {
        return Fail("vde_switch did not start");
    }
    // Each frame waits delay +- jitter, in each direction; frames keep their order.
    m_filter = Spawn(m_programFd,
                     {wirefilter, "-v", socket + ":tap://" + ProgramTap, "-d",
                      std::to_string(delayMs) + "+" + std::to_string(jitterMs)},
                     m_filterInput);
    if (m_filter <= 0 || !tapThere(m_programName, ProgramTap)) {
        return Fail("wirefilter did not start");
    }
    struct Side {
        const std::string& name;
        const char* tap;
        const char* mac;
        const char* address;
        const char* peerAddress;
        const char* peerMac;
    } sides[] = {{m_siteName, SiteTap, SiteMac, SiteIp, ProgramIp, ProgramMac},
                 {m_programName, ProgramTap, ProgramMac, ProgramIp, SiteIp, SiteMac}};
    for (const Side& side : sides) {
        if (!Run({ip, "-n", side.name, "link", "set", side.tap, "address", side.mac}) ||
            !Run({ip, "-n", side.name, "addr", "add", std::string(side.address) + "/24", "dev",
                  side.tap}) ||
            !Run({ip, "-n", side.name, "link", "set", side.tap, "up"}) ||
            !Run({ip, "-n", side.name, "neigh", "replace", side.peerAddress, "lladdr", side.peerMac,
                  "dev", side.tap, "nud", "permanent"})) {
            return Fail("cannot set up the tap " + std::string(side.tap) + " in " + side.name);
        }
    }
    return true;
}

pid_t NamespaceLink::Spawn(int namespaceFd, const std::vector<std::string>& given, int& input) {
    std::vector<std::string> args = given;
    const std::vector<char*> argv = Argv(args);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return -1;
    }
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent || ::setns(namespaceFd, CLONE_NEWNET) != 0) {
            ::_exit(127);
        }
        ::dup2(pipeFds[0], STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[0]);
    if (null >= 0) {
        ::close(null);
    }
    input = pipeFds[1];
    return pid;
}

NamespaceLink::~NamespaceLink() {
    for (int* fd : {&m_switchInput, &m_filterInput}) {
        if (*fd >= 0) {
            ::close(*fd);
        }
    }
    Stop(m_filter);
    Stop(m_switch);
    const std::string ip = FindInPath("ip");
    for (const std::string& name : {m_programName, m_siteName}) {
        if (!name.empty() && !ip.empty()) {
            Run({ip, "netns", "delete", name});
        }
    }
    for (const int fd : {m_siteFd, m_programFd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!m_socketDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_socketDir, ignored);
    }
}

InNamespace::InNamespace(int namespaceFd) {
    if (namespaceFd < 0) {
        return;
    }
    m_previous = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_previous >= 0 && ::setns(namespaceFd, CLONE_NEWNET) != 0) {
        ::close(m_previous);
        m_previous = -1;
    }
}

InNamespace::~InNamespace() {
    if (m_previous >= 0) {
        ::setns(m_previous, CLONE_NEWNET);
        ::close(m_previous);
    }
}
