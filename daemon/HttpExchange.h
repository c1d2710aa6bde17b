#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One HTTP request as the control interface sees it, after the server has read it whole.
struct HttpRequest {
    std::string method;
    std::string path;                          // decoded, without the query
    std::map<std::string, std::string> query;  // decoded arguments
    std::map<std::string, std::string> header; // names in lower case
    std::map<std::string, std::string> cookie;
    std::string body;
    // The UNIX socket's mode is its guard; TCP callers must prove who they are.
    bool overUnixSocket = false;
    // The numeric address and port the TCP connection arrived on ("127.0.0.1", 8080).
    std::string localAddress;
    int localPort = 0;

    std::string Header(const std::string& lowerName) const {
        const auto found = header.find(lowerName);
        return found == header.end() ? std::string() : found->second;
    }
};

struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static HttpResponse Json(int status, std::string body);
    // {"error": words} with the status.
    static HttpResponse Error(int status, const std::string& words);
    static HttpResponse Empty(int status);
};

// Answers a request, at once or later from the event loop; called exactly once.
using HttpRespond = std::function<void(HttpResponse)>;
using HttpHandler = std::function<void(const HttpRequest&, HttpRespond)>;
