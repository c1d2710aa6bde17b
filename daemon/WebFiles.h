#pragma once

#include "HttpExchange.h"

#include <optional>
#include <string>

// The web page's files, compiled in as Qt resources (daemon/web/): "/" is index.html.
// nullopt for a path that is not one of them.
std::optional<HttpResponse> WebFile(const std::string& path);
