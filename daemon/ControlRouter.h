#pragma once

#include "AccessGuard.h"
#include "ControlBackend.h"
#include "HttpExchange.h"

#include <string>

// Every request of the control interface: the guard first, then the web page's files,
// the sign-in and the JSON calls of lotsentryd(1), each handed to the backend. Every
// answer carries the page's security headers.
class ControlRouter final {
public:
    ControlRouter(ControlBackend& backend, AccessGuard& guard);

    // Where the web page is served ("http://127.0.0.1:8080/"), for one-time sign-in links.
    void SetBaseUrl(std::string baseUrl) { m_baseUrl = std::move(baseUrl); }

    void Handle(const HttpRequest& request, HttpRespond respond);

private:
    HttpResponse Route(const HttpRequest& request, const HttpRespond& later, bool& answered);
    HttpResponse Auctions(const HttpRequest& request, const HttpRespond& later, bool& answered);
    HttpResponse Auction(const HttpRequest& request, const std::string& item,
                         const std::string& action, const HttpRespond& later, bool& answered);

    ControlBackend& m_backend;
    AccessGuard& m_guard;
    std::string m_baseUrl;
};
