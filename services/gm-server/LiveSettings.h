#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Value.h"
#include "services/gm-server/ServerConfig.h"

namespace GmServer {

// The settings clients are answered with: the config file's, with those changed while the
// service runs in their place. A change is kept in the store under its section's name
// ("gameSettings", "remoteSettings", "qualitySetting", "abTest") as JSON text, so every
// process of the store answers with it from the next initialize on.
struct LiveSettings {
    static constexpr const char* Sections[] = {"gameSettings", "remoteSettings", "qualitySetting",
                                               "abTest"};

    Engine::Value gameSettings;
    Engine::Value remoteSettings;
    std::optional<int32_t> qualitySetting;
    int32_t abTestId = 0;
    int32_t abTestGroups = 0;  // 0: no A/B test

    // The config file's settings as they are.
    static LiveSettings Of(const ServerConfig& config);
    // The config's settings with the changed ones applied, checked by the config reader's
    // rules (and game settings members of the types clients read); nothing, with `error`
    // naming the setting, when a change breaks them.
    static std::optional<LiveSettings> Apply(const ServerConfig& config,
                                             const std::map<std::string, std::string>& changed,
                                             std::string& error);
    // One section's value as a change names it: an object, a number, or null.
    Engine::Value Section(const std::string& name) const;
};

}  // namespace GmServer
