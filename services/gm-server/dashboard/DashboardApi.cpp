/*
 * Answers the dashboard's requests with JSON, in two stages. Handle decides whether the caller may
 * go on: it checks the origin of edits, lets a login through, settles which session the caller has
 * and checks that session's CSRF value. Route then picks the endpoint by path and method and calls
 * the queries or the settings editor. Both stages report failures as an {"error": ...} body with a
 * matching status.
 */
#include "services/gm-server/dashboard/DashboardApi.h"

#include <charconv>

#include "engine/core/StrictJson.h"
#include "foundation/json/JsonText.h"
#include "services/gm-server/FormBody.h"
#include "services/gm-server/dashboard/DashboardQueries.h"
#include "services/gm-server/dashboard/SettingsEditor.h"

namespace GmServer {

namespace {

constexpr std::string_view SessionCookie = "gm_dashboard";

DashboardReply Json(int status, const Engine::Value& value) {
    return DashboardReply{status, KorvexUtils::JsonText::Write(value), {}};
}

DashboardReply Error(int status, const std::string& message) {
    return Json(status, Engine::Value::Map{{"error", message}});
}

// The whole text must be one number in range: "30" parses, while "", "30x", "+30" and a value too
// large for Number give nothing, just as a missing parameter does.
template <typename Number>
std::optional<Number> ParseNumber(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

// An Origin header names this service when its host part is the request's Host.
bool IsForeignOrigin(std::string_view origin, std::string_view host) {
    // Clients that send no Origin header pass here and still have to pass the session and CSRF
    // checks.
    if (origin.empty()) return false;
    const std::size_t scheme = origin.find("://");
    // What follows "://" must equal Host exactly, port included. An Origin of "null" has no "://"
    // and so counts as foreign.
    return scheme == std::string_view::npos || origin.substr(scheme + 3) != host;
}

// HttpOnly hides the cookie from the page's scripts, and SameSite=Strict keeps browsers from
// sending it with requests that other sites start. A maxAge of 0 makes the browser drop the
// cookie, which logout relies on.
std::string CookieHeader(std::string_view value, int64_t maxAge) {
    return std::string(SessionCookie) + "=" + std::string(value) +
           "; Path=/dashboard; Max-Age=" + std::to_string(maxAge) +
           "; HttpOnly; Secure; SameSite=Strict";
}

}  // namespace

std::optional<std::string> QueryValue(std::string_view query, std::string_view name) {
    // A query string is a form's text; a pair without "=" is a name with an empty value.
    std::string text;
    // Rebuilds the query pair by pair so that each one has its "=": "a&b=1" becomes "a=&b=1".
    for (std::string_view rest = query; !rest.empty();) {
        const std::size_t end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        if (!text.empty()) text += '&';
        text += pair;
        if (pair.find('=') == std::string_view::npos) text += '=';
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    std::string error;
    const std::optional<Fields> fields = ParseForm(text, error);
    // A query that ParseForm refuses gives the same result as one without the parameter.
    const std::string* value = fields ? Find(*fields, name) : nullptr;
    if (value == nullptr) return std::nullopt;
    return *value;
}

DashboardApi::DashboardApi(DashboardAuth auth, DashboardQueries& queries, SettingsEditor& settings,
                           std::vector<int32_t> games, Clock clock)
    : _auth(std::move(auth)),
      _queries(queries),
      _settings(settings),
      _games(std::move(games)),
      _clock(std::move(clock)) {}

DashboardReply DashboardApi::Handle(const DashboardRequest& request) {
    if (!_auth.Enabled())
        return Error(404, "the dashboard is off: the config names no dashboard token");
    // Every method except GET and HEAD counts as an edit, so an unfamiliar one gets the stricter
    // checks.
    const bool edit = request.method != "GET" && request.method != "HEAD";
    if (edit && IsForeignOrigin(request.origin, request.host))
        return Error(403, "a request from another origin is refused");
    // Login comes before the session check because its caller has no session yet, but after the
    // origin check, which covers it too.
    if (request.path == "login" && request.method == "POST") return Login(request);

    // The caller's session: the cookie's, the bearer token's, or loopback's when allowed.
    const int64_t now = _clock();
    // This text is what the CSRF value is derived from: the cookie's own value, or a fixed word
    // for callers without a cookie. A stale or forged cookie is no error in itself; the bearer
    // token and loopback are tried next.
    std::string session;
    const std::optional<std::string_view> cookie = CookieValue(request.cookie, SessionCookie);
    if (cookie && _auth.IsSession(*cookie, now)) {
        session = *cookie;
    } else if (request.authorization.starts_with("Bearer ") &&
               _auth.IsToken(request.authorization.substr(7))) {
        session = "bearer";
    } else if (request.fromLoopback && _auth.LoopbackWithoutLogin()) {
        session = "loopback";
    } else if (request.path == "session" && request.method == "GET") {
        // The page asks first whether it must show its login form: no error for that.
        return Json(200, Engine::Value::Map{{"authorized", false}});
    } else {
        return Error(401, "log in first: the dashboard needs its token");
    }
    // A bearer token is no ambient credential, so it needs no CSRF value; the others do.
    if (edit && session != "bearer" && !_auth.IsCsrf(session, request.csrf))
        return Error(403, "the request lacks the session's X-Dashboard-CSRF value");
    return Route(request, session);
}

// Trades the studio's token for a session cookie. The CSRF header need only be non-empty here,
// since there is no session yet to derive its value from.
DashboardReply DashboardApi::Login(const DashboardRequest& request) {
    // A form cannot send JSON with a custom header across origins without asking first.
    if (request.contentType.find("application/json") == std::string_view::npos ||
        request.csrf.empty())
        return Error(403, "log in with a JSON body and the X-Dashboard-CSRF header");
    std::string error;
    const std::optional<Engine::Value> body =
        Engine::StrictJson::Read(request.body, "login", error);
    const Engine::Value* token = body ? body->Find("token") : nullptr;
    // Broken JSON, a missing token, one that is not a string and a wrong one all get the same 401.
    if (token == nullptr || !token->IsString() || !_auth.IsToken(token->AsString()))
        return Error(401, "wrong token");
    const std::string session = _auth.NewSession(_clock());
    // The page's scripts cannot read the HttpOnly cookie, so the body gives them the CSRF value to
    // send with later edits.
    DashboardReply reply = Json(200, Engine::Value::Map{{"csrf", _auth.CsrfOf(session)}});
    reply.headers.emplace_back("Set-Cookie", CookieHeader(session, _auth.SessionSeconds()));
    return reply;
}

// Without a "game" parameter the first configured game is taken. A value that is not a number, or
// not a configured id, gives nothing, which Route turns into a 404.
std::optional<int32_t> DashboardApi::Game(const DashboardRequest& request) const {
    const std::optional<std::string> text = QueryValue(request.query, "game");
    if (!text) return _games.empty() ? std::nullopt : std::optional(_games.front());
    const std::optional<int32_t> game = ParseNumber<int32_t>(text);
    for (int32_t known : _games) {
        if (game == known) return game;
    }
    return std::nullopt;
}

DashboardReply DashboardApi::Route(const DashboardRequest& request, const std::string& session) {
    const std::string_view path = request.path;
    const std::string_view method = request.method;
    std::string error;
    // Holds `error` by reference. The store call is the argument, so it has already filled in the
    // message when a missing value becomes a 500.
    const auto answer = [&](const std::optional<Engine::Value>& value) {
        return value ? Json(200, *value) : Error(500, "the store failed: " + error);
    };
    // No list of sessions is kept, so logging out means telling the browser to drop its cookie.
    if (path == "logout" && method == "POST") {
        DashboardReply reply = Json(200, Engine::Value::Map{});
        reply.headers.emplace_back("Set-Cookie", CookieHeader("", 0));
        return reply;
    }
    if (path == "session" && method == "GET") {
        Engine::Value::List games(_games.begin(), _games.end());
        return Json(200, Engine::Value::Map{{"authorized", true},
                                            {"loggedIn", session != "loopback"},
                                            {"csrf", _auth.CsrfOf(session)},
                                            {"games", std::move(games)}});
    }
    if (path == "settings" && method == "GET") return answer(_settings.Current(error));
    if (path == "changes" && method == "GET") return answer(_settings.Changes(100, error));
    if (path == "settings" && method == "POST") {
        std::optional<Engine::Value> change =
            Engine::StrictJson::Read(request.body, "settings", error);
        if (!change || !change->IsMap()) return Error(400, "the change is not a JSON object");
        // On success the reply is the settings read back after the change. A conflict gives 409,
        // and any other outcome 400 with the editor's message.
        const SettingsEditor::Outcome outcome = _settings.Apply(*change, error);
        if (outcome == SettingsEditor::Outcome::Applied) return answer(_settings.Current(error));
        return Error(outcome == SettingsEditor::Outcome::Conflict ? 409 : 400, error);
    }

    // The endpoints above belong to no single game, so they work even when the config names none;
    // those below need a known one.
    const std::optional<int32_t> game = Game(request);
    if (!game) return Error(404, "no such game");
    const int64_t now = _clock();
    if (path == "overview" && method == "GET") {
        // Missing or unparsable days fall back to 30, while numbers out of range, such as 0 or
        // 367, are refused.
        const int days = ParseNumber<int>(QueryValue(request.query, "days")).value_or(30);
        if (days < 1 || days > 366) return Error(400, "days must be from 1 to 366");
        return answer(_queries.Overview(*game, days, now, error));
    }
    if (path == "funnel" && method == "GET") {
        std::optional<DashboardQueries::AbGroup> group;
        const auto test = ParseNumber<int32_t>(QueryValue(request.query, "abTestId"));
        const auto number = ParseNumber<int32_t>(QueryValue(request.query, "group"));
        // An unparsable number counts as missing, so abTestId=5&group=x is refused as well. With
        // neither present, the funnel is asked for without a group.
        if (test.has_value() != number.has_value())
            return Error(400, "abTestId and group go together");
        if (test) group = DashboardQueries::AbGroup{*test, *number};
        return answer(_queries.Funnel(*game, group, now, error));
    }
    if (path == "abtests" && method == "GET") return answer(_queries.AbTests(*game, now, error));
    if (path == "player" && (method == "GET" || method == "DELETE")) {
        DashboardQueries::PlayerKey key;
        key.playerId = ParseNumber<int64_t>(QueryValue(request.query, "playerId"));
        // Only a lookup may go by deviceId, and only when there is no playerId. A DELETE without a
        // playerId therefore stops at the check below, which is why *key.playerId can be read
        // after it.
        if (method == "GET" && !key.playerId) key.deviceId = QueryValue(request.query, "deviceId");
        if (!key.playerId && !key.deviceId)
            return Error(400, "name the player: playerId=N or deviceId=TEXT");
        const std::optional<Engine::Value> found =
            method == "GET" ? _queries.Player(*game, key, error)
                            : _queries.DeletePlayer(*game, *key.playerId, error);
        // A null value means that the player was not found, while no value at all means that the
        // store failed, which answer turns into a 500.
        if (found && found->IsNull()) return Error(404, "no such player");
        return answer(found);
    }
    return Error(404, "no such dashboard endpoint");
}

}  // namespace GmServer
