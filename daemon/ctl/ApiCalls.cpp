/*
 * Turns a parsed command into HTTP requests and sends them with libcurl. CallsFor only builds
 * method, path and JSON body; SendCall carries out one such call over the Unix socket or the URL
 * that the command names, with a fresh curl handle each time. It gives back either the transport's
 * failure or the HTTP status with the body, and leaves judging that status to the caller.
 */
#include "ApiCalls.h"

#include <curl/curl.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

// A snipe asks the site for its key before the daemon answers.
constexpr long ConnectTimeoutSeconds = 5;
constexpr long AnswerTimeoutSeconds = 60;
// Far beyond a list of a hundred auctions or a month's log.
constexpr std::size_t MaxAnswerBytes = 16 * 1024 * 1024;

// curl calls this for each piece of the body as it arrives. The limit is tested before appending,
// so the body never grows past it, and returning a count other than the one given makes
// curl_easy_perform fail.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* answer) {
    auto& body = *static_cast<std::string*>(answer);
    const std::size_t bytes = size * count;
    if (body.size() + bytes > MaxAnswerBytes) {
        return 0; // curl stops with a write error
    }
    body.append(data, bytes);
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

std::vector<ApiCall> CallsFor(const CtlCommand& command) {
    using Kind = CtlCommand::Kind;
    switch (command.kind) {
    case Kind::List:
        return {{"GET", "/api/auctions", {}}};
    case Kind::Status:
        return {{"GET", "/api/status", {}}};
    case Kind::Add:
        return {{"POST", "/api/auctions", nlohmann::json{{"items", command.items}}.dump()}};
    case Kind::Remove: {
        std::vector<ApiCall> calls;
        for (const std::string& item : command.items) {
            // The item goes into the path unescaped, which relies on CheckOperands having let only
            // digits through.
            calls.push_back({"DELETE", "/api/auctions/" + item, {}});
        }
        return calls;
    }
    case Kind::Snipe: {
        // The quantity is sent even when not given, as 1; lead_s and group appear in the JSON only
        // when the command has them.
        nlohmann::json order{{"amount", command.amount},
                             {"quantity", command.quantity.value_or(1)}};
        if (command.leadSeconds) {
            order["lead_s"] = *command.leadSeconds;
        }
        if (command.group) {
            order["group"] = *command.group;
        }
        return {{"PUT", "/api/auctions/" + command.items.at(0) + "/snipe", order.dump()}};
    }
    case Kind::Cancel:
        return {{"DELETE", "/api/auctions/" + command.items.at(0) + "/snipe", {}}};
    case Kind::Log:
        return {{"GET",
                 "/api/logs/" + command.logName + (command.month ? "?month=" + *command.month : ""),
                 {}}};
    // These need no request, so the list stays empty.
    case Kind::Help:
    case Kind::Version:
        break;
    }
    return {};
}

ApiAnswer SendCall(const CtlCommand& command, const ApiCall& call) {
    ApiAnswer answer;
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        answer.failure = "libcurl could not start";
        return answer;
    }
    CURL* handle = curl.get();
    std::unique_ptr<curl_slist, ListDeleter> headers;
    const auto addHeader = [&headers](const std::string& header) {
        // curl_slist_append returns the head of the list, which stays the same once there is a
        // first entry. Without release, reset would free the very list it is given to keep.
        headers.reset(curl_slist_append(headers.release(), header.c_str()));
    };
    addHeader("Accept: application/json");
    if (command.url.empty()) {
        // The socket's mode keeps others out; the host name only fills the Host header.
        curl_easy_setopt(handle, CURLOPT_UNIX_SOCKET_PATH, command.socketPath.c_str());
        curl_easy_setopt(handle, CURLOPT_URL, ("http://localhost" + call.path).c_str());
    } else {
        curl_easy_setopt(handle, CURLOPT_URL, (command.url + call.path).c_str());
        if (!command.token.empty()) {
            addHeader("Authorization: Bearer " + command.token);
        }
    }
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Names the verb outright: setting POSTFIELDS below would by itself make the request a POST,
    // even for the PUT of a snipe.
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, call.method.c_str());
    if (!call.body.empty()) {
        addHeader("Content-Type: application/json");
        // curl keeps only the pointer, so call.body must stay unchanged until the transfer ends.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, call.body.c_str());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body.size()));
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, AnswerTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer.body);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        // Over the socket, curl's own text would name a port 80 that nobody asked for.
        answer.failure =
            error[0] != '\0' && !command.url.empty() ? error : curl_easy_strerror(result);
        return answer;
    }
    // An HTTP error such as 404 also gets here, as curl counts any complete answer as success; a
    // refused connection, a timeout or an oversized body has returned above.
    answer.reached = true;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}
