#include "SiteProcess.h"

#include "LoopbackConnect.h"
#include "SiteConfig.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Applies to each wait for output in ReadPort, not to the start as a whole.
constexpr int kStartTimeoutMs = 15000;
constexpr int kAdminTimeoutMs = 10000;

// The first line the site writes: "listening on 127.0.0.1:PORT".
std::uint16_t ReadPort(int fd) {
    std::string line;
    // A pipe may deliver the line in pieces, so they are gathered until the newline is there.
    while (line.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kStartTimeoutMs) <= 0) {
            return 0;
        }
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes means the output was closed, as when the child exits before it listens.
        if (got <= 0) {
            return 0;
        }
        line.append(buffer, static_cast<std::size_t>(got));
    }
    line.resize(line.find('\n'));
    const std::size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        return 0;
    }
    const long port = std::strtol(line.c_str() + colon + 1, nullptr, 10);
    return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : 0;
}

void SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL makes a closed connection an error return; without it SIGPIPE would end the
        // test program.
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw std::runtime_error("admin request not sent");
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Reads until the site closes the connection, which is why Admin asks for "Connection: close"; no
// length is parsed.
std::string Exchange(std::uint16_t port, const std::string& request) {
    const int fd = LoopbackConnect(port, kAdminTimeoutMs);
    if (fd < 0) {
        throw std::runtime_error("site not reachable");
    }
    std::string reply;
    try {
        SendAll(fd, request);
        char buffer[8192];
        for (;;) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // A read that times out ends the loop too, and what has arrived by then is returned
            // for Admin to judge.
            if (got <= 0) {
                break;
            }
            reply.append(buffer, static_cast<std::size_t>(got));
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return reply;
}

} // namespace

SiteProcess::SiteProcess(const std::string& seed, bool marketActivity, const std::string& listenIp,
                         const std::vector<std::string>& options) {
    // The admin calls always come over loopback.
    const std::string listen = (listenIp.empty() ? "127.0.0.1" : listenIp) + ":0";
    std::vector<std::string> args = {Executable(),    "--listen", listen,
                                     "--admin-token", Token,      "--quiet"};
    if (!marketActivity) {
        args.emplace_back("--no-activity");
    }
    args.insert(args.end(), options.begin(), options.end());
    if (seed == "demo") {
        args.insert(args.end(), {"--seed", "demo", "--demo-password", DemoPassword});
    } else if (!seed.empty()) {
        char name[] = "/tmp/lotsentry-seed-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) {
            throw std::runtime_error("no seed file");
        }
        const bool written =
            ::write(fd, seed.data(), seed.size()) == static_cast<ssize_t>(seed.size());
        ::close(fd);
        m_seedFile = name;
        if (!written) {
            throw std::runtime_error("seed file not written");
        }
        args.insert(args.end(), {"--seed", m_seedFile});
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    m_stdout = pipeFds[0];
    if (m_pid < 0) {
        throw std::runtime_error("fork");
    }
    m_port = ReadPort(m_stdout);
}

SiteProcess::~SiteProcess() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        bool ended = false;
        // Up to 200 checks 10 ms apart give the site about two seconds to stop before it is
        // killed.
        for (int i = 0; i < 200 && !ended; ++i) {
            ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!ended) {
                ::usleep(10000);
            }
        }
        if (!ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
    }
    if (m_stdout >= 0) {
        ::close(m_stdout);
    }
    if (!m_seedFile.empty()) {
        ::unlink(m_seedFile.c_str());
    }
}

// A non-empty LOTSENTRY_SITE in the environment overrides the path compiled in.
std::string SiteProcess::Executable() {
    if (const char* path = std::getenv("LOTSENTRY_SITE"); path != nullptr && path[0] != '\0') {
        return path;
    }
    return LOTSENTRY_SITE_EXECUTABLE;
}

std::string SiteProcess::Address() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

// The three entries share one address, so this one process plays each role.
std::string SiteProcess::SiteConfigText() const {
    const std::string address = Address();
    return "primary " + address + "\nsecondary " + address + "\nhost " + address + "\n";
}

void SiteProcess::UseAsSite() const {
    SetSiteConfig(LoadSiteConfigText(SiteConfigText()));
}

nlohmann::json SiteProcess::Admin(const std::string& path, const nlohmann::json& params) const {
    if (!Started()) {
        throw std::runtime_error("site not started");
    }
    const std::string body = params.dump();
    const std::string request =
        "POST " + path + " HTTP/1.1\r\nHost: " + Address() + "\r\nX-Admin-Token: " + Token +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    const std::string reply = Exchange(m_port, request);
    const std::size_t start = reply.find("\r\n\r\n");
    if (start == std::string::npos) {
        throw std::runtime_error("no admin reply for " + path);
    }
    // Parsing without exceptions yields a discarded value for bad JSON. The HTTP status is not
    // looked at: an "error" key marks a refusal, and the exception carries the body.
    nlohmann::json answer = nlohmann::json::parse(reply.substr(start + 4), nullptr, false);
    if (answer.is_discarded() || (answer.is_object() && answer.contains("error"))) {
        throw std::runtime_error(path + ": " + reply.substr(start + 4));
    }
    return answer;
}

nlohmann::json SiteProcess::CreateItem(const nlohmann::json& item) const {
    return Admin("/admin/items/create", item);
}

nlohmann::json SiteProcess::CreateUser(const std::string& id, const std::string& password) const {
    return Admin("/admin/users/create", {{"id", id}, {"password", password}});
}

nlohmann::json SiteProcess::Item(const std::string& item) const {
    return Admin("/admin/item", {{"item", item}});
}

nlohmann::json SiteProcess::MoveClock(std::int64_t seconds) const {
    return Admin("/admin/clock/move", {{"seconds", seconds}});
}

void SiteProcess::AddFault(const std::string& mode, const std::string& kind, int count,
                           const nlohmann::json& extra) const {
    // The named arguments are set last and so win over equal keys in extra.
    nlohmann::json params = extra;
    params["mode"] = mode;
    params["kind"] = kind;
    params["count"] = count;
    Admin("/admin/faults/add", params);
}

void SiteProcess::ClearFaults() const {
    Admin("/admin/faults/clear");
}

int SiteProcess::HeldReplies() const {
    return Admin("/admin/faults/held").value("held", 0);
}

void SiteProcess::ReleaseHeldReplies() const {
    Admin("/admin/faults/release");
}

// A kind absent from the counts reads as 0.
int SiteProcess::Requests(const std::string& kind) const {
    return Admin("/admin/requests")["counts"].value(kind, 0);
}

// An empty item sends no filter at all, not an empty one.
nlohmann::json SiteProcess::Bids(const std::string& item) const {
    return Admin("/admin/bids",
                 item.empty() ? nlohmann::json::object() : nlohmann::json{{"item", item}})["bids"];
}

// The amount travels as text, so no floating-point rounding touches it on the way.
nlohmann::json SiteProcess::PlaceBid(const std::string& bidder, const std::string& item,
                                     const std::string& amount) const {
    return Admin("/admin/bids/place", {{"bidder", bidder}, {"item", item}, {"amount", amount}});
}
