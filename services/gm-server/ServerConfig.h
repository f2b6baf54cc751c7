#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace GmServer {

// What the service answers with, from its JSON config file:
//
//   {"games": [{"gameId": 42, "secretKey": "..."}],
//    "gameSettings": {"minClientVersion": 1.0, "trackProgress": true, ...},
//    "remoteSettings": {"idfaAuthorizationEnabled": false, ...},
//    "qualitySetting": 7,
//    "abTest": {"abTestId": 3, "groups": 2},
//    "faults": {"initialize": {"count": 2, "kind": "status", "status": 500}},
//    "database": "postgresql://gm@db.example:5432/gm",
//    "dashboard": {"tokenSha256": "<64 hex digits>", "loopbackWithoutLogin": false}}
//
// Everything but "games" may be left out. The game and remote settings are sent to the
// client as JSON text, as the client expects; "qualitySetting" is sent only when set. Without
// "gameSettings" the client is told to track progress (a missing member reads as false on
// the client, which would drop every progress report). "database" names the
// store (see GmStore::Open) when no --db is given. "dashboard" names who may use the dashboard
// (dashboard/DashboardAuth.h); without it the dashboard is off.
struct ServerConfig {
    std::map<int32_t, std::string> secretKeys;  // by game id
    Engine::Value gameSettings = Engine::Value::Map{{"trackProgress", true}};
    Engine::Value remoteSettings = Engine::Value::Map();
    std::optional<int32_t> qualitySetting;
    int32_t abTestId = 0;
    int32_t abTestGroups = 0;  // 0: no A/B test
    Engine::Value faults = Engine::Value::Map();
    std::string database;  // empty: not named
    Engine::Value dashboard = Engine::Value::Map();

    static std::optional<ServerConfig> Read(const std::filesystem::path& file, std::string& error);
    static std::optional<ServerConfig> FromValue(const Engine::Value& value, std::string& error);
};

}  // namespace GmServer
