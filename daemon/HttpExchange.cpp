#include "HttpExchange.h"

#include <nlohmann/json.hpp>

HttpResponse HttpResponse::Json(int status, std::string body) {
    HttpResponse response;
    response.status = status;
    response.contentType = "application/json";
    response.body = std::move(body);
    return response;
}

HttpResponse HttpResponse::Error(int status, const std::string& words) {
    // A refusal may quote what the caller sent; dump() replaces bytes that are not UTF-8.
    return Json(status, nlohmann::json{{"error", words}}.dump(
                            -1, ' ', false, nlohmann::json::error_handler_t::replace));
}

HttpResponse HttpResponse::Empty(int status) {
    HttpResponse response;
    response.status = status;
    return response;
}
