#pragma once

#include "HttpExchange.h"

#include <QObject>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The control interface's HTTP server: libmicrohttpd on sockets that this object opens,
// driven from the Qt event loop (one epoll descriptor per socket, watched by a
// QSocketNotifier), so that every request is handled on the session's thread. A handler
// may answer later: the connection waits, suspended, until it does.
class HttpServer final : public QObject {
    Q_OBJECT
public:
    // Bodies above the limit are refused with 413 before they are read, when the caller
    // says their length, or as soon as they pass it.
    explicit HttpServer(HttpHandler handler, std::size_t bodyLimit = 64 * 1024,
                        QObject* parent = nullptr);
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // A UNIX socket at path, mode 0600. A stale socket left there is replaced; one that a
    // running program answers on is not. False with the reason in error.
    bool ListenUnix(const std::string& path, std::string& error);
    // TCP on a numeric address ("127.0.0.1", "::1"); port 0 picks a free one.
    bool ListenTcp(const std::string& address, int port, std::string& error);
    // The TCP port listened on, 0 when none.
    int TcpPort() const { return m_tcpPort; }
    // Stops listening; answers still owed are dropped with their connections.
    void Close();

private:
    struct Listener;
    bool Start(int socketFd, bool unixSocket, std::string& error);

    HttpHandler m_handler;
    std::size_t m_bodyLimit;
    int m_tcpPort = 0;
    std::vector<std::unique_ptr<Listener>> m_listeners;
};
