#pragma once

#include "FaultModes.h"
#include "HttpRequest.h"
#include "Market.h"
#include "Query.h"
#include "RequestJournal.h"

#include <string>

struct AdminReply {
    int status = 200;
    std::string json;
};

// The JSON admin interface under /admin/: users, items, bids as anyone, the site
// clock, the bid record, the request journal and the fault modes. Parameters come from a JSON
// object body or, without a body, from the query. Every call needs the admin token.
class AdminApi final {
public:
    AdminApi(Market& market, FaultModes& faults, const RequestJournal& journal, std::string token);
    AdminReply Handle(const HttpRequest& request, const Target& target);

private:
    bool Authorised(const HttpRequest& request, const Target& target) const;

    Market& m_market;
    FaultModes& m_faults;
    const RequestJournal& m_journal;
    std::string m_token;
};
