#include "AccessGuard.h"

#include "ApiToken.h"
#include "Clock.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace {

constexpr int MostSessions = 16;
constexpr int MostCodes = 4;
constexpr int SecretBytes = 32;
constexpr char BearerPrefix[] = "Bearer ";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Changes(const std::string& method) {
    return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

std::string SessionCookie(const std::string& value, bool clear) {
    std::string cookie =
        std::string(AccessGuard::CookieName) + "=" + value + "; HttpOnly; SameSite=Strict; Path=/";
    if (clear) {
        cookie += "; Max-Age=0";
    }
    return cookie;
}

} // namespace

bool IsOpenPath(const std::string& method, const std::string& path) {
    if (path == "/api/session") {
        return method == "POST";
    }
    return (method == "GET" || method == "HEAD") && path.rfind("/api/", 0) != 0 && path != "/api";
}

AccessGuard::AccessGuard(std::string token) : m_token(std::move(token)) {}

bool AccessGuard::HostAllowed(const HttpRequest& request) const {
    const std::string host = Lower(request.Header("host"));
    std::string name = host;
    std::string port;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string::npos) {
            return false;
        }
        name = host.substr(1, close - 1);
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':') {
                return false;
            }
            port = host.substr(close + 2);
        }
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
    }
    const std::string expectedPort = std::to_string(request.localPort);
    if (port.empty() ? request.localPort != 80 : port != expectedPort) {
        return false;
    }
    return name == "localhost" || name == "127.0.0.1" || name == "::1" ||
           (!request.localAddress.empty() && name == Lower(request.localAddress)) ||
           (!m_listenAddress.empty() && name == Lower(m_listenAddress));
}

bool AccessGuard::BearerValid(const HttpRequest& request) const {
    const std::string authorization = request.Header("authorization");
    const std::size_t prefix = sizeof BearerPrefix - 1;
    return authorization.size() > prefix &&
           Lower(authorization.substr(0, prefix)) == Lower(BearerPrefix) &&
           SameSecret(authorization.substr(prefix), m_token);
}

const AccessGuard::Session* AccessGuard::FindSession(const HttpRequest& request) const {
    const auto cookie = request.cookie.find(CookieName);
    if (cookie == request.cookie.end()) {
        return nullptr;
    }
    const Session* found = nullptr;
    for (const Session& session : m_sessions) {
        if (SameSecret(cookie->second, session.id)) {
            found = &session;
        }
    }
    return found;
}

std::optional<HttpResponse> AccessGuard::Check(const HttpRequest& request) const {
    if (request.overUnixSocket) {
        return std::nullopt;
    }
    if (!HostAllowed(request)) {
        return HttpResponse::Error(403, "This address is not served here.");
    }
    if (IsOpenPath(request.method, request.path) || BearerValid(request)) {
        return std::nullopt;
    }
    if (const Session* session = FindSession(request)) {
        if (Changes(request.method) && !SameSecret(request.Header(CsrfHeader), session->csrf)) {
            return HttpResponse::Error(403, "The request lacks its CSRF header.");
        }
        return std::nullopt;
    }
    HttpResponse refusal = HttpResponse::Error(401, "Sign in with the token first.");
    refusal.headers.emplace_back("WWW-Authenticate", "Bearer");
    return refusal;
}

bool AccessGuard::TakeCode(const std::string& code) {
    const std::int64_t now = CurrentTimeMs();
    std::erase_if(m_codes, [now](const Code& kept) { return kept.expiresMs <= now; });
    const auto found = std::find_if(m_codes.begin(), m_codes.end(), [&code](const Code& kept) {
        return SameSecret(code, kept.code);
    });
    if (found == m_codes.end()) {
        return false;
    }
    m_codes.erase(found);
    return true;
}

HttpResponse AccessGuard::SignIn(const HttpRequest& request) {
    const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        return HttpResponse::Error(400, "The request is not a JSON object.");
    }
    const auto text = [&body](const char* key) {
        const auto found = body.find(key);
        return found != body.end() && found->is_string() ? found->get<std::string>()
                                                         : std::string();
    };
    const std::string token = text("token");
    const std::string code = text("code");
    const bool valid = (!token.empty() && SameSecret(token, m_token)) ||
                       (token.empty() && !code.empty() && TakeCode(code));
    if (!valid) {
        return HttpResponse::Error(401, token.empty() ? "The code is wrong or has expired."
                                                      : "The token is wrong.");
    }
    if (m_sessions.size() >= MostSessions) {
        m_sessions.pop_front();
    }
    m_sessions.push_back({RandomHex(SecretBytes), RandomHex(SecretBytes)});
    HttpResponse answer =
        HttpResponse::Json(200, nlohmann::json{{"csrf", m_sessions.back().csrf}}.dump());
    answer.headers.emplace_back("Set-Cookie", SessionCookie(m_sessions.back().id, false));
    return answer;
}

HttpResponse AccessGuard::SignOut(const HttpRequest& request) {
    if (const Session* session = FindSession(request)) {
        const std::string id = session->id;
        std::erase_if(m_sessions, [&id](const Session& kept) { return kept.id == id; });
    }
    HttpResponse answer = HttpResponse::Empty(204);
    answer.headers.emplace_back("Set-Cookie", SessionCookie("", true));
    return answer;
}

HttpResponse AccessGuard::MakeCode(const HttpRequest& request, const std::string& baseUrl) {
    // A signed-in page may not mint codes for further sessions.
    if (!request.overUnixSocket && !BearerValid(request)) {
        return HttpResponse::Error(403, "Codes are given on the socket or with the token only.");
    }
    if (baseUrl.empty()) {
        return HttpResponse::Error(
            409, "lotsentryd serves no web page: start it with --listen ADDR:PORT.");
    }
    if (m_codes.size() >= MostCodes) {
        m_codes.pop_front();
    }
    m_codes.push_back({RandomHex(SecretBytes / 2), CurrentTimeMs() + CodeLifetimeMs});
    const std::string& code = m_codes.back().code;
    return HttpResponse::Json(
        200, nlohmann::json{{"code", code}, {"url", baseUrl + "#code=" + code}}.dump());
}
