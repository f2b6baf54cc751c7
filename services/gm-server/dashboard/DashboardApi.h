#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "services/gm-server/dashboard/DashboardAuth.h"

namespace GmServer {

class DashboardQueries;
class SettingsEditor;

// One request to /dashboard/api/..., with the headers the dashboard reads.
struct DashboardRequest {
    std::string_view method;
    std::string_view path;   // after "/dashboard/api/"
    std::string_view query;  // after "?", still %-escaped
    std::string_view body;
    std::string_view cookie, authorization, origin, host, csrf, contentType;
    bool fromLoopback = false;
};

struct DashboardReply {
    int status = 200;
    std::string body;  // JSON
    std::vector<std::pair<std::string, std::string>> headers;
};

// The dashboard's JSON endpoints. Every one needs the studio's credential (a session cookie
// from "login", or "Authorization: Bearer <token>"), except where the config lets loopback
// peers in; every edit also needs the session's CSRF value in "X-Dashboard-CSRF" and no
// foreign Origin.
//   POST login {"token"}            -> {"csrf"} and the session cookie
//   POST logout
//   GET  session                    -> {"authorized": false} without the credential, else
//                                      {"authorized", "loggedIn", "csrf", "games"}
//   GET  overview?game=G&days=N     GET funnel?game=G[&abTestId=T&group=N]
//   GET  abtests?game=G             GET player?game=G&playerId=P | deviceId=D
//   DELETE player?game=G&playerId=P -> {"deleted": {table: rows}}
//   GET  settings, POST settings {"version", section: value}, GET changes
class DashboardApi {
public:
    using Clock = std::function<int64_t()>;  // seconds since 1970

    DashboardApi(DashboardAuth auth, DashboardQueries& queries, SettingsEditor& settings,
                 std::vector<int32_t> games, Clock clock);

    DashboardReply Handle(const DashboardRequest& request);

private:
    DashboardReply Route(const DashboardRequest& request, const std::string& session);
    DashboardReply Login(const DashboardRequest& request);
    std::optional<int32_t> Game(const DashboardRequest& request) const;

    DashboardAuth _auth;
    DashboardQueries& _queries;
    SettingsEditor& _settings;
    std::vector<int32_t> _games;
    Clock _clock;
};

// The value of one parameter of a query string, %-unescaped.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name);

}  // namespace GmServer
