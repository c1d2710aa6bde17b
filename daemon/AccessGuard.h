#pragma once

#include "HttpExchange.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

// Who may use the control interface. The UNIX socket's mode (0600) is its own guard. Over
// TCP a call needs a Host that names this listener or the local host (so that a page of
// another site, renamed to this address, cannot reach it), and then either the token as
// "Authorization: Bearer", or the web page's session cookie; with the cookie, every call
// that changes something also carries the session's CSRF value in X-Lotsentry-Csrf, which
// a foreign page can neither read nor send.
class AccessGuard final {
public:
    static constexpr const char* CookieName = "lotsentry_session";
    static constexpr const char* CsrfHeader = "x-lotsentry-csrf";
    static constexpr std::int64_t CodeLifetimeMs = 60'000;

    explicit AccessGuard(std::string token);

    // The address given to --listen, a name the Host header may use besides the local host.
    void SetListenAddress(std::string address) { m_listenAddress = std::move(address); }

    // The refusal of a request (403 for the Host, 401 without a valid token or session,
    // 403 without the CSRF value), nullopt when it may go on. Sign-in itself and the page's
    // files need only the Host check.
    std::optional<HttpResponse> Check(const HttpRequest& request) const;

    // POST /api/session with {"token"} or {"code"}: a session cookie and its CSRF value.
    HttpResponse SignIn(const HttpRequest& request);
    // DELETE /api/session: the session ends and its cookie is cleared.
    HttpResponse SignOut(const HttpRequest& request);
    // POST /api/session/code: a one-time code, for the socket's or the token's holder.
    // baseUrl ("http://127.0.0.1:8080/") is where the page is served, empty without TCP.
    HttpResponse MakeCode(const HttpRequest& request, const std::string& baseUrl);

private:
    struct Session {
        std::string id;
        std::string csrf;
    };
    struct Code {
        std::string code;
        std::int64_t expiresMs = 0;
    };

    bool HostAllowed(const HttpRequest& request) const;
    bool BearerValid(const HttpRequest& request) const;
    const Session* FindSession(const HttpRequest& request) const;
    bool TakeCode(const std::string& code);

    std::string m_token;
    std::string m_listenAddress;
    std::deque<Session> m_sessions;
    std::deque<Code> m_codes;
};

// True when the path is one of the web page's files or the sign-in, which need no token.
bool IsOpenPath(const std::string& method, const std::string& path);
