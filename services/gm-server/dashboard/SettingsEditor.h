#pragma once

#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace GmServer {

// The service's settings as the dashboard edits them: game settings, remote settings, the
// quality setting and the A/B test.
class SettingsEditor {
public:
    enum class Outcome { Applied, Invalid, Conflict };

    virtual ~SettingsEditor() = default;

    // {"version", "gameSettings", "remoteSettings", "qualitySetting" (or null), "abTest"}.
    virtual std::optional<Engine::Value> Current(std::string& error) = 0;
    // A change names the version it was made from and one or more of those sections with
    // their new value. It is checked with the config reader's rules, then written whole (or
    // not at all) with a change-log entry; a change made from an older version is a conflict.
    virtual Outcome Apply(const Engine::Value& change, std::string& error) = 0;
    // {"changes": [{"at", "section", "before", "after"}]}, newest first.
    virtual std::optional<Engine::Value> Changes(int limit, std::string& error) = 0;
};

}  // namespace GmServer
