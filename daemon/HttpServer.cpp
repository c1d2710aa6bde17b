/*
 * Runs libmicrohttpd inside the Qt event loop, without threads of its own. Each listening socket
 * gets a Listener, whose notifier and timer call Run when there is work. OnAccess collects a
 * request, suspends its connection and queues the handler; Answer stores the reply and resumes the
 * connection, and OnAccess is then called again to send it. Exchange carries the state between
 * these calls. Close has to resume what is suspended before it stops the library.
 */
#include "HttpServer.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What an oversized body may still send before its connection is simply closed.
constexpr std::size_t DrainLimit = 1024 * 1024;
// Counts idle time. A suspended connection does not time out, so a handler may take longer than
// this to answer.
constexpr unsigned int ConnectionTimeoutS = 30;
// Holds for each listener by itself, as each has its own daemon. Suspended connections count too.
constexpr unsigned int MostConnections = 64;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Reads errno, so it must run before any call that may change it, such as the close on the same
// error path.
std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// emplace keeps the first of several equal names: "a=1&a=2" gives "1". A name without a value is
// stored with an empty one.
MHD_Result CollectInto(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* values = static_cast<std::map<std::string, std::string>*>(cls);
    if (key != nullptr) {
        values->emplace(key, value == nullptr ? "" : value);
    }
    return MHD_YES;
}

// Header names are case-insensitive in HTTP, and HttpRequest::Header looks them up in lower case.
MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* values = static_cast<std::map<std::string, std::string>*>(cls);
    if (key != nullptr) {
        values->emplace(Lower(key), value == nullptr ? "" : value);
    }
    return MHD_YES;
}

void LocalAddress(MHD_Connection* connection, HttpRequest& request) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) {
        return;
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(info->connect_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        request.localPort = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        request.localPort = ntohs(in6->sin6_port);
    }
    request.localAddress = text;
}

bool Queue(MHD_Connection* connection, const HttpResponse& answer) {
    // The library makes its own copy of the body, so answer may go away once this returns.
    MHD_Response* response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) {
        return false;
    }
    if (!answer.contentType.empty()) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    }
    for (const auto& [name, value] : answer.headers) {
        MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned int>(answer.status), response);
    // Gives up only this function's reference; a queued response is kept by the connection until
    // it is sent.
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

} // namespace

// One request from its headers to its answer. The connection owns it (libmicrohttpd's
// per-request pointer); an answer given later reaches it through a weak pointer.
struct Exchange {
    MHD_Connection* connection = nullptr;
    HttpRequest request;
    // Once set it stays set: later chunks are dropped even if they would fit.
    bool tooLarge = false;
    std::size_t drained = 0;
    // Makes sure the handler is queued once, however often the library calls OnAccess for this
    // request.
    bool handed = false;
    bool suspended = false;
    // Set by Close, so that a queued handler call or a late answer does nothing.
    bool closed = false;
    // Waits here from Answer until the library asks again and OnAccess can queue it.
    std::optional<HttpResponse> answer;
};
using ExchangeSlot = std::shared_ptr<Exchange>;

// The library's callbacks and the Qt lambdas hold plain pointers to this object, so it lives
// behind a unique_ptr and keeps its address while m_listeners grows.
struct HttpServer::Listener {
    HttpServer* server = nullptr;
    MHD_Daemon* daemon = nullptr;
    bool unixSocket = false;
    std::string unixPath;
    QSocketNotifier* notifier = nullptr;
    QTimer* timer = nullptr;
    // Owns each exchange that waits for an answer, and tells Close which connections it has to
    // resume.
    std::set<std::shared_ptr<Exchange>> suspended;
    bool running = false;

    // libmicrohttpd does its work, then says when it wants to be called again.
    void Run() {
        // Stops a second MHD_run from starting inside the first, should a callback lead back here.
        if (running) {
            return;
        }
        running = true;
        MHD_run(daemon);
        running = false;
        MHD_UNSIGNED_LONG_LONG ms = 0;
        if (MHD_get_timeout(daemon, &ms) == MHD_YES) {
            // The wait is capped at a minute, which also keeps it within an int: 90000 ms becomes
            // 60000, and the next Run asks again. Without a timeout only the notifier wakes the
            // library.
            timer->start(static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(ms, 60'000)));
        } else {
            timer->stop();
        }
    }

    void Answer(const std::shared_ptr<Exchange>& exchange, HttpResponse answer) {
        // The first answer counts; a second one, or one after Close, is dropped.
        if (exchange->closed || exchange->answer) {
            return;
        }
        // Stored before the connection is resumed, because OnAccess looks for it on the next call.
        exchange->answer = std::move(answer);
        if (exchange->suspended) {
            exchange->suspended = false;
            suspended.erase(exchange);
            MHD_resume_connection(exchange->connection);
            // Never from inside libmicrohttpd's own call.
            QMetaObject::invokeMethod(
                notifier, [this] { Run(); }, Qt::QueuedConnection);
        }
    }

    static MHD_Result OnAccess(void* cls, MHD_Connection* connection, const char* url,
                               const char* method, const char*, const char* uploadData,
                               size_t* uploadSize, void** requestSlot);
    static void OnCompleted(void*, MHD_Connection*, void** requestSlot,
                            MHD_RequestTerminationCode) {
        // Frees the slot and its share of the exchange. Once no other owner is left, the weak
        // pointers of late answers find nothing. The slot may be null, which delete accepts.
        delete static_cast<ExchangeSlot*>(*requestSlot);
        *requestSlot = nullptr;
    }
};

MHD_Result HttpServer::Listener::OnAccess(void* cls, MHD_Connection* connection, const char* url,
                                          const char* method, const char*, const char* uploadData,
                                          size_t* uploadSize, void** requestSlot) {
    auto* listener = static_cast<Listener*>(cls);
    const std::size_t limit = listener->server->m_bodyLimit;
    // The first call for a request brings only its headers. The slot set here marks the later
    // calls, which bring the body in chunks and then one call without data.
    if (*requestSlot == nullptr) {
        auto exchange = std::make_shared<Exchange>();
        exchange->connection = connection;
        HttpRequest& request = exchange->request;
        request.method = method;
        request.path = url;
        request.overUnixSocket = listener->unixSocket;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, &request.header);
        MHD_get_connection_values(connection, MHD_COOKIE_KIND, &CollectInto, &request.cookie);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &CollectInto, &request.query);
        if (!listener->unixSocket) {
            LocalAddress(connection, request);
        }
        *requestSlot = new ExchangeSlot(exchange);
        // Refused before a byte of the body is read (and before "100 Continue").
        const std::string length = request.Header("content-length");
        std::size_t declared = 0;
        const char* const end = length.data() + length.size();
        const std::from_chars_result read = std::from_chars(length.data(), end, declared);
        // With a limit of 1000, "1001", "12x" and a number too big for size_t all get 413. A
        // request without the header, such as a chunked one, passes and is measured as its body
        // arrives.
        if (!length.empty() && (read.ec != std::errc() || read.ptr != end || declared > limit)) {
            return Queue(connection, HttpResponse::Error(413, "The request is too large."))
                       ? MHD_YES
                       : MHD_NO;
        }
        return MHD_YES;
    }
    const std::shared_ptr<Exchange> exchange = *static_cast<ExchangeSlot*>(*requestSlot);
    if (*uploadSize != 0) {
        // With a limit of 1000 and two chunks of 600, the second would make 1200: it is dropped
        // and drained becomes 600. Above DrainLimit, MHD_NO closes the connection without an
        // answer.
        if (exchange->tooLarge || exchange->request.body.size() + *uploadSize > limit) {
            exchange->tooLarge = true;
            exchange->drained += *uploadSize;
            if (exchange->drained > DrainLimit) {
                return MHD_NO;
            }
        } else {
            exchange->request.body.append(uploadData, *uploadSize);
        }
        *uploadSize = 0;
        // The size set to zero tells the library that the whole chunk was used; any rest would be
        // offered again.
        return MHD_YES;
    }
    // A call without data means the body has ended, so the refusal goes out after the rest of the
    // upload was read and dropped.
    if (exchange->tooLarge) {
        return Queue(connection, HttpResponse::Error(413, "The request is too large.")) ? MHD_YES
                                                                                        : MHD_NO;
    }
    // Reached when Answer has resumed the connection and the library calls again.
    if (exchange->answer) {
        return Queue(connection, *exchange->answer) ? MHD_YES : MHD_NO;
    }
    if (!exchange->handed) {
        // The handler runs from the event loop, never inside libmicrohttpd's own call: a
        // call that reads the site waits there with the events handled, which would run
        // this server again from inside itself.
        exchange->handed = true;
        exchange->suspended = true;
        listener->suspended.insert(exchange);
        // From here the library leaves this connection alone until it is resumed, while the others
        // go on being served.
        MHD_suspend_connection(connection);
        // Weak, so that neither the queued call nor a handler that keeps its callback holds a
        // finished request in memory.
        std::weak_ptr<Exchange> weak = exchange;
        QMetaObject::invokeMethod(
            listener->notifier,
            [listener, weak] {
                const auto alive = weak.lock();
                if (!alive || alive->closed) {
                    return;
                }
                // alive keeps the request in place while the handler runs. A handler that answers
                // later should copy what it still needs.
                listener->server->m_handler(alive->request, [listener, weak](HttpResponse answer) {
                    if (const auto still = weak.lock()) {
                        listener->Answer(still, std::move(answer));
                    }
                });
            },
            Qt::QueuedConnection);
    }
    return MHD_YES;
}

HttpServer::HttpServer(HttpHandler handler, std::size_t bodyLimit, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_bodyLimit(bodyLimit) {}

HttpServer::~HttpServer() {
    Close();
}

// Takes over socketFd: it is closed here on failure and by MHD_stop_daemon later, so callers must
// not close it after this call.
bool HttpServer::Start(int socketFd, bool unixSocket, std::string& error) {
    auto listener = std::make_unique<Listener>();
    listener->server = this;
    listener->unixSocket = unixSocket;
    listener->daemon = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &Listener::OnAccess,
        listener.get(), MHD_OPTION_LISTEN_SOCKET, socketFd, MHD_OPTION_NOTIFY_COMPLETED,
        &Listener::OnCompleted, listener.get(), MHD_OPTION_CONNECTION_TIMEOUT, ConnectionTimeoutS,
        MHD_OPTION_CONNECTION_LIMIT, MostConnections, MHD_OPTION_END);
    if (listener->daemon == nullptr) {
        close(socketFd);
        error = "the HTTP server did not start";
        return false;
    }
    // The library's one epoll descriptor covers the listening socket and its connections, so a
    // single notifier is enough.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(listener->daemon, MHD_DAEMON_INFO_EPOLL_FD);
    listener->notifier = new QSocketNotifier(info->epoll_fd, QSocketNotifier::Read, this);
    listener->timer = new QTimer(this);
    listener->timer->setSingleShot(true);
    Listener* raw = listener.get();
    connect(listener->notifier, &QSocketNotifier::activated, this, [raw] { raw->Run(); });
    connect(listener->timer, &QTimer::timeout, this, [raw] { raw->Run(); });
    m_listeners.push_back(std::move(listener));
    return true;
}

bool HttpServer::ListenUnix(const std::string& path, std::string& error) {
    sockaddr_un address{};
    // The closing zero must fit as well, so a path as long as sun_path is already refused; the
    // copy below takes size + 1 bytes.
    if (path.size() >= sizeof address.sun_path) {
        error = "the socket path is too long: " + path;
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = Errno("socket");
        return false;
    }
    struct stat existing {};
    // lstat does not follow links, so a symbolic link at the path is refused as not a socket, even
    // if it points to one.
    if (lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            close(fd);
            error = path + " exists and is not a socket";
            return false;
        }
        // A successful connect means a live server, which keeps its socket. Otherwise the file is
        // removed, as bind fails on a path that exists.
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool answered =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        if (answered) {
            close(fd);
            error = "another program answers on " + path;
            return false;
        }
        unlink(path.c_str());
    }
    // Created 0600 from the start: no moment in which another user could connect.
    const mode_t previous = umask(0177);
    const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // The mask belongs to the whole process, so it is put back straight after bind. 0177 leaves
    // only the owner's read and write: 0777 becomes 0600.
    umask(previous);
    if (bound != 0 || listen(fd, 16) != 0) {
        error = Errno(path.c_str());
        close(fd);
        return false;
    }
    if (!Start(fd, true, error)) {
        // Start has already closed the descriptor, so only the file bind created is left to
        // remove.
        unlink(path.c_str());
        return false;
    }
    // Set on the listener Start has just added, and only after success, so Close removes no path
    // that this server did not bind.
    m_listeners.back()->unixPath = path;
    return true;
}

bool HttpServer::ListenTcp(const std::string& address, int port, std::string& error) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* in = reinterpret_cast<sockaddr_in*>(&storage);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    // inet_pton writes straight into storage; the family and the length, set afterwards, tell
    // socket and bind which form it holds.
    if (inet_pton(AF_INET, address.c_str(), &in->sin_addr) == 1) {
        in->sin_family = AF_INET;
        in->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof *in;
    } else if (inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof *in6;
    } else {
        error = "not a numeric address: " + address;
        return false;
    }
    const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = Errno("socket");
        return false;
    }
    const int on = 1;
    // Lets a restarted daemon bind its port again while old connections are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (storage.ss_family == AF_INET6) {
        // Keeps an IPv6 listener on "::" from taking IPv4 callers too, so the same port stays free
        // for an IPv4 listener.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&storage), length) != 0 || listen(fd, 16) != 0) {
        error = Errno((address + ":" + std::to_string(port)).c_str());
        close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    // With port 0 the kernel picks a free one, so the real number is read back from the socket.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    m_tcpPort = ntohs(bound.ss_family == AF_INET
                          ? reinterpret_cast<const sockaddr_in*>(&bound)->sin_port
                          : reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
    return Start(fd, false, error);
}

void HttpServer::Close() {
    for (const auto& listener : m_listeners) {
        // libmicrohttpd stops only once no connection is suspended.
        for (const auto& exchange : listener->suspended) {
            // Marked before the resume, so that an answer arriving from now on is ignored.
            exchange->closed = true;
            MHD_resume_connection(exchange->connection);
        }
        listener->suspended.clear();
        // The notifier goes before the daemon closes the epoll descriptor it watches. Handler
        // calls still queued on it are dropped with it.
        delete listener->notifier;
        delete listener->timer;
        // Ends the open connections and runs OnCompleted for their requests, so the listener must
        // still exist here.
        MHD_stop_daemon(listener->daemon);
        if (!listener->unixPath.empty()) {
            unlink(listener->unixPath.c_str());
        }
    }
    // The list is empty afterwards, so a second Close, such as the destructor's, does nothing.
    m_listeners.clear();
    m_tcpPort = 0;
}
