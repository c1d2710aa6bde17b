/*
 * Assembles a complete HTTP reply as one string: status line, fixed headers, a blank line, then
 * the body unchanged.
 */
#include "ReplyBuilder.h"

const char* StatusReason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    default:
        // A code without a case still gets a reason, so the status line always has its third part.
        return "Error";
    }
}

std::string BuildReply(int status, std::string_view contentType, std::string_view body,
                       bool http11) {
    std::string out;
    out.reserve(body.size() + 160);
    out += http11 ? "HTTP/1.1 " : "HTTP/1.0 ";
    out += std::to_string(status);
    out += ' ';
    out += StatusReason(status);
    out += "\r\nServer: lotsentry-site\r\nContent-Type: ";
    out += contentType;
    out += "\r\nContent-Length: ";
    // Counts the bytes of the body alone, so it must come from the same text that is appended
    // below.
    out += std::to_string(body.size());
    out += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}
