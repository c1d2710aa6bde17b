/*
 * Assembles one HTTP request from pieces of any size and checks it on the way. Feed gathers bytes
 * in m_buffer until an empty line ends the head, ParseHead then fills m_request and m_bodyLength,
 * and later bytes go straight to the body. Done and Error are final: further calls to Feed change
 * nothing. One reader therefore serves one request.
 */
#include "RequestReader.h"

#include <algorithm>

namespace {

std::string_view TrimLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Header names are limited to visible ASCII without separators. A space fails too, which rejects
// 'Name : x' and folded header lines.
bool IsTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127) {
        return false;
    }
    return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

} // namespace

// Names are stored in lower case, so name has to be lower case as well. Of repeated headers the
// first counts, and a missing one looks like an empty one.
std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) {
            return value;
        }
    }
    return "";
}

// Clearing m_buffer invalidates the views ParseHead holds into it, so callers return at once.
RequestReader::State RequestReader::Fail(int status) {
    m_state = State::Error;
    m_error = status;
    m_buffer.clear();
    return m_state;
}

bool RequestReader::ParseRequestLine(std::string_view line) {
    const auto first = line.find(' ');
    if (first == std::string_view::npos || first == 0) {
        return false;
    }
    const std::string_view method = line.substr(0, first);
    if (!std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        return false;
    }
    std::string_view rest = line.substr(first + 1);
    const auto second = rest.find(' ');
    const std::string_view target = rest.substr(0, second);
    std::string_view version;
    // Without a second space the request is the bare form and version stays empty. With one,
    // exactly 'HTTP/1.0' or 'HTTP/1.1' must follow, so a trailing space fails.
    if (second != std::string_view::npos) {
        version = rest.substr(second + 1);
        if (version.size() != 8 || version.substr(0, 7) != "HTTP/1." ||
            (version[7] != '0' && version[7] != '1')) {
            return false;
        }
    }
    // Two spaces after the method leave an empty target, which fails here, as do full URLs and
    // '*'.
    if (target.empty() || target.front() != '/') {
        return false;
    }
    for (char c : target) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u == 127) {
            return false;
        }
    }
    m_request.method = method;
    m_request.target = target;
    m_request.version = version;
    return true;
}

// Returns NeedMore when the head is good, since the body may still be due; Feed decides when the
// request is done.
RequestReader::State RequestReader::ParseHead(std::size_t headEnd) {
    std::string_view head(m_buffer.data(), headEnd);
    // Blank lines before the request line are tolerated.
    while (!head.empty() && (head.front() == '\n' || head.front() == '\r')) {
        head.remove_prefix(1);
    }
    bool firstLine = true;
    while (!head.empty()) {
        const auto lf = head.find('\n');
        const std::string_view line = TrimLine(head.substr(0, lf));
        head.remove_prefix(lf == std::string_view::npos ? head.size() : lf + 1);
        if (line.empty()) {
            break;
        }
        if (firstLine) {
            if (!ParseRequestLine(line)) {
                return Fail(400);
            }
            firstLine = false;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            return Fail(400);
        }
        const std::string_view name = line.substr(0, colon);
        if (!std::all_of(name.begin(), name.end(), IsTokenChar)) {
            return Fail(400);
        }
        // Checked before the header is stored: the 101st one fails.
        if (m_request.headers.size() >= 100) {
            return Fail(431);
        }
        m_request.headers.emplace_back(Lower(name),
                                       std::string(TrimBlanks(line.substr(colon + 1))));
    }
    if (firstLine) {
        return Fail(400);
    }
    // The body is measured by Content-Length alone, so a transfer coding is refused rather than
    // having its framing taken for body bytes.
    if (!m_request.Header("transfer-encoding").empty()) {
        return Fail(501);
    }
    bool seenLength = false;
    for (const auto& [name, value] : m_request.headers) {
        if (name != "content-length") {
            continue;
        }
        // Nine digits at most keep std::stoul from throwing. Signs, blanks and lists such as '5,
        // 5' fail the digit test.
        if (value.empty() || value.size() > 9 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return Fail(400);
        }
        const std::size_t length = std::stoul(value);
        // Repeated lengths are accepted only when they agree; otherwise the end of the body would
        // be ambiguous.
        if (seenLength && length != m_bodyLength) {
            return Fail(400);
        }
        seenLength = true;
        m_bodyLength = length;
    }
    // Refused on the announced length, before any body is stored: 65536 passes, 65537 does not.
    if (m_bodyLength > MaxBodyBytes) {
        return Fail(413);
    }
    return State::NeedMore;
}

RequestReader::State RequestReader::Feed(const char* data, std::size_t size) {
    if (m_state != State::NeedMore) {
        return m_state;
    }
    if (!m_inBody) {
        // Cannot wrap below zero, because a call that leaves more than MaxHeaderBytes in the
        // buffer without a head's end fails. The 4 spare bytes let the empty line after a head of
        // full size still fit.
        const std::size_t room = MaxHeaderBytes + 4 - m_buffer.size();
        m_buffer.append(data, std::min(size, room));
        // The head ends at an empty line: "\n\n" or "\n\r\n".
        std::size_t headEnd = std::string::npos, bodyStart = 0;
        // Blank lines before the request line do not end the head.
        const std::size_t start = m_buffer.find_first_not_of("\r\n");
        // Starting past the first byte that is no line break also makes the look back at i - 1
        // valid.
        const std::size_t from =
            start == std::string::npos ? m_buffer.size() : std::max(m_scanned, start + 1);
        for (std::size_t i = from; i < m_buffer.size(); ++i) {
            if (m_buffer[i] != '\n') {
                continue;
            }
            // In 'GET /\n\n' the second line feed is at 6, so headEnd is 6 and the body starts at
            // 7.
            if (m_buffer[i - 1] == '\n') {
                headEnd = i;
                bodyStart = i + 1;
                break;
            }
            // In 'GET / HTTP/1.0\r\n\r\n' the last line feed is at 17, so headEnd is 16 and the
            // body starts at 18.
            if (m_buffer[i - 1] == '\r' && i >= 2 && m_buffer[i - 2] == '\n') {
                headEnd = i - 1;
                bodyStart = i + 1;
                break;
            }
        }
        if (headEnd == std::string::npos) {
            // The next call resumes here instead of at the start. Since the search looks back two
            // bytes, an empty line split between calls is still found.
            m_scanned = m_buffer.empty() ? 0 : m_buffer.size() - 1;
            if (m_buffer.size() > MaxHeaderBytes) {
                return Fail(431);
            }
            return State::NeedMore;
        }
        if (headEnd > MaxHeaderBytes) {
            return Fail(431);
        }
        if (ParseHead(headEnd) == State::Error) {
            return m_state;
        }
        std::string rest = m_buffer.substr(bodyStart);
        m_buffer.clear();
        m_inBody = true;
        // What did not fit the head buffer is still in data: take it as body.
        const std::size_t taken = std::min(size, room);
        // For example, 20000 bytes arrive at once with a head of 500: the buffer took 16388, and
        // the other 3612 are added here, which makes 19500.
        rest.append(data + taken, size - taken);
        // Bytes past the announced length are dropped.
        m_request.body = rest.substr(0, m_bodyLength);
    } else {
        // The difference is above zero here, because a full body would already have set Done.
        m_request.body.append(data, std::min(size, m_bodyLength - m_request.body.size()));
    }
    // Without a Content-Length the length is 0, so the request is done as soon as its head is.
    if (m_request.body.size() >= m_bodyLength) {
        m_state = State::Done;
    }
    return m_state;
}
