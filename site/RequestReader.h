#pragma once

#include "HttpRequest.h"

#include <cstddef>
#include <string>

// Reads one HTTP request from bytes as they arrive: the program's bare request (request
// line and an empty line, line feeds only, no headers) as well as a browser's HTTP/1.1
// request with CRLF, headers and a Content-Length body. Faces the network: every limit
// is checked before memory is spent.
class RequestReader final {
public:
    enum class State { NeedMore, Done, Error };

    static constexpr std::size_t MaxHeaderBytes = 16 * 1024;
    static constexpr std::size_t MaxBodyBytes = 64 * 1024;

    // Takes more bytes; returns the state after them. Bytes after a complete request
    // are ignored.
    State Feed(const char* data, std::size_t size);

    State CurrentState() const { return m_state; }
    const HttpRequest& Request() const { return m_request; }
    // With State::Error: 400, 413, 431 or 501.
    int ErrorStatus() const { return m_error; }

private:
    State Fail(int status);
    State ParseHead(std::size_t headEnd);
    bool ParseRequestLine(std::string_view line);

    State m_state = State::NeedMore;
    int m_error = 0;
    std::string m_buffer;
    std::size_t m_scanned = 0; // bytes of m_buffer already searched for the head's end
    bool m_inBody = false;
    std::size_t m_bodyLength = 0;
    HttpRequest m_request;
};
