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
//    "faults": {"initialize": {"count": 2, "kind": "status", "status": 500}}}
//
// Everything but "games" may be left out. The game and remote settings are sent to the
// client as JSON text, as the client expects; "qualitySetting" is sent only when set.
struct ServerConfig {
    std::map<int32_t, std::string> secretKeys;  // by game id
    Engine::Value gameSettings = Engine::Value::Map();
    Engine::Value remoteSettings = Engine::Value::Map();
    std::optional<int32_t> qualitySetting;
    int32_t abTestId = 0;
    int32_t abTestGroups = 0;  // 0: no A/B test
    Engine::Value faults = Engine::Value::Map();

    static std::optional<ServerConfig> Read(const std::filesystem::path& file, std::string& error);
    static std::optional<ServerConfig> FromValue(const Engine::Value& value, std::string& error);
};

}  // namespace GmServer
