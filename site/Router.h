#pragma once

#include "AdminApi.h"
#include "FaultModes.h"
#include "HttpServer.h"
#include "Market.h"

#include <string>

// Maps each request to its page: the site's CGI requests under
// /aw-cgi/eBayISAPI.dll?COMMAND&..., the landing page '/', and the admin interface.
class Router final : public RequestHandler {
public:
    Router(Market& market, FaultModes& faults, std::string adminToken);

    HttpReply Handle(const HttpRequest& request) override;
    HttpReply Unreadable(int status) override;

private:
    // The page for one site command, with the status; kind is the fault-mode kind.
    std::string SitePage(const Target& target, int& status);

    Market& m_market;
    FaultModes& m_faults;
    RequestJournal m_journal;
    AdminApi m_admin;
};

// The request kinds the fault modes know, or empty for anything else.
std::string RequestKind(const Target& target);
