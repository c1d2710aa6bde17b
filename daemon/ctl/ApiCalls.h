#pragma once

#include "CtlCommand.h"

#include <string>
#include <vector>

// One request of lotsentryd's control interface.
struct ApiCall {
    std::string method;
    std::string path; // from /api/
    std::string body; // JSON, or empty
};

// The calls a command makes, in order: one each, remove one per item.
std::vector<ApiCall> CallsFor(const CtlCommand& command);

// What a call got back. reached is false when no answer came at all (failure says why).
struct ApiAnswer {
    bool reached = false;
    std::string failure;
    long status = 0;
    std::string body;
};

// Sends call to the daemon that command names (its socket, or its URL with the token).
ApiAnswer SendCall(const CtlCommand& command, const ApiCall& call);
