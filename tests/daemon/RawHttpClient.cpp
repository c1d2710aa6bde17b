/*
 * Sends the bytes of a request over a TCP or UNIX stream socket and splits what comes back into
 * status, headers and body. SendRaw and SendRawUnix differ only in the address; both pass a new
 * socket to Exchange, which closes it. The blocking calls run on a second thread while the caller
 * stays in WaitUntil. An answer is complete when the server closes the connection, hence the
 * Connection: close that RequestText adds.
 */
#include "RawHttpClient.h"

#include "WaitUntil.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

RawAnswer Parse(const std::string& text) {
    RawAnswer answer;
    const std::size_t headEnd = text.find("\r\n\r\n");
    // An answer cut off inside its head counts as no answer: status stays 0.
    if (text.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) {
        return answer;
    }
    // In "HTTP/1.1 200 OK" the version takes eight characters and a space follows, so the status
    // is the three digits from index 9.
    answer.status = std::stoi(text.substr(9, 3));
    std::size_t line = text.find("\r\n") + 2;
    // headEnd is where the last header line ends, so that line is still read. With no headers,
    // line starts at headEnd + 2 and the loop does not run.
    while (line < headEnd) {
        const std::size_t end = text.find("\r\n", line);
        const std::string header = text.substr(line, end - line);
        const std::size_t colon = header.find(':');
        if (colon != std::string::npos) {
            std::string name = header.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            std::string value = header.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            // Repeated headers (Set-Cookie) are kept joined.
            auto& kept = answer.header[name];
            kept = kept.empty() ? value : kept + "\n" + value;
        }
        line = end + 2;
    }
    answer.body = text.substr(headEnd + 4);
    return answer;
}

RawAnswer Exchange(int fd, const sockaddr* address, socklen_t length, const std::string& request) {
    std::atomic<bool> done{false};
    // Written by the client thread and read only after join, so it needs no lock.
    std::string received;
    std::thread client([&] {
        // Limits each blocking send and receive to 20 seconds, so a silent server cannot keep join
        // waiting forever.
        timeval timeout{20, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        if (connect(fd, address, length) == 0) {
            std::size_t sent = 0;
            while (sent < request.size()) {
                // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would
                // end the test program.
                const ssize_t wrote =
                    send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
                if (wrote <= 0) {
                    break; // the server may refuse before the body is all sent
                }
                sent += static_cast<std::size_t>(wrote);
            }
            // Closes only the sending side: the server sees the end of the request, and the answer
            // can still be read.
            shutdown(fd, SHUT_WR);
            char buffer[4096];
            ssize_t got = 0;
            while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
                received.append(buffer, static_cast<std::size_t>(got));
            }
        }
        close(fd);
        done = true;
    });
    WaitUntil([&done] { return done.load(); });
    // Needed even when the wait above ran out, since the thread uses this function's locals by
    // reference.
    client.join();
    return Parse(received);
}

} // namespace

RawAnswer SendRaw(int port, const std::string& request) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return Exchange(socket(AF_INET, SOCK_STREAM, 0), reinterpret_cast<sockaddr*>(&address),
                    sizeof address, request);
}

RawAnswer SendRawUnix(const std::string& path, const std::string& request) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return Exchange(socket(AF_UNIX, SOCK_STREAM, 0), reinterpret_cast<sockaddr*>(&address),
                    sizeof address, request);
}

std::string RequestText(const std::string& method, const std::string& path, int port,
                        const std::string& extraHeaders, const std::string& body) {
    std::string text = method + " " + path + " HTTP/1.1\r\n";
    if (extraHeaders.find("Host:") == std::string::npos) {
        text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    }
    text += extraHeaders + "Connection: close\r\n";
    // POST and PUT state their length even with no body, as Content-Length: 0.
    if (!body.empty() || method == "POST" || method == "PUT") {
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return text + "\r\n" + body;
}
