/*
 * Merges the settings changed at run time over those of the config file and checks the result by
 * the same code that checks the file. Apply builds a config value in memory, section by section,
 * passes it to ServerConfig::FromValue and keeps only the live settings of what comes back.
 * Section turns the fields back into the JSON shape FromValue reads, so the two must agree on
 * names and members.
 */
#include "services/gm-server/LiveSettings.h"

#include "engine/core/StrictJson.h"

namespace GmServer {

namespace {

// The game settings clients read with a type: a member of another type would be read as
// absent by every client.
std::optional<std::string> GameSettingsProblem(const Engine::Value& settings) {
    // AsMap needs an object here; FromValue has refused any other value by the time Apply calls
    // this. Members not named below pass with any type.
    for (const auto& [name, value] : settings.AsMap()) {
        const bool flag = name == "trackProgress" || name == "pushEnabled" ||
                          name == "liveTuneEnabled" || name == "subscriptionEnabled" ||
                          name == "leaderboardEnabled" || name == "legacyMarketingEnabled";
        const bool text = name == "appStoreId" || name.starts_with("adjust");
        if ((flag && !value.IsBool()) || (text && !value.IsString()) ||
            (name == "minClientVersion" && !value.IsNumber()))
            return "the game setting \"" + name + "\" must be " +
                   (flag   ? "true or false"
                    : text ? "a string"
                           : "a number");
    }
    return std::nullopt;
}

}  // namespace

LiveSettings LiveSettings::Of(const ServerConfig& config) {
    LiveSettings live;
    live.gameSettings = config.gameSettings;
    live.remoteSettings = config.remoteSettings;
    live.qualitySetting = config.qualitySetting;
    live.abTestId = config.abTestId;
    live.abTestGroups = config.abTestGroups;
    return live;
}

std::optional<LiveSettings> LiveSettings::Apply(const ServerConfig& config,
                                                const std::map<std::string, std::string>& changed,
                                                std::string& error) {
    // The config reader checks the settings as it checks a file holding them.
    Engine::Value file = Engine::Value::Map{};
    Engine::Value game = Engine::Value::Map{};
    // FromValue refuses a config without a game, so a placeholder one is given; its key ends up in
    // `checked` and is dropped with it.
    game.Set("gameId", 1);
    game.Set("secretKey", "-");
    file.Set("games", Engine::Value::List{game});
    const LiveSettings configured = Of(config);
    // A change replaces its whole section and is not merged member by member: {"minClientVersion":
    // 2} as "gameSettings" drops a configured "trackProgress". Names in `changed` outside Sections
    // are passed over.
    for (const char* section : Sections) {
        const auto it = changed.find(section);
        if (it == changed.end()) {
            Engine::Value value = configured.Section(section);
            if (!value.IsNull()) file.Set(section, std::move(value));
            continue;
        }
        std::string parseError;
        std::optional<Engine::Value> value =
            Engine::StrictJson::Read(it->second, section, parseError);
        if (!value) {
            error = std::string("the changed \"") + section + "\" is not JSON";
            return std::nullopt;
        }
        // A change to null leaves the section out, so it falls back to ServerConfig's default and
        // not to the config file's value. Set as null, "gameSettings" would be refused as not an
        // object.
        if (!value->IsNull()) file.Set(section, std::move(*value));
    }
    std::optional<ServerConfig> checked = ServerConfig::FromValue(file, error);
    if (!checked) return std::nullopt;
    // The merged settings are checked, so a wrong type in the config file's own game settings is
    // refused here too, even when another section was changed.
    if (const auto problem = GameSettingsProblem(checked->gameSettings)) {
        error = *problem;
        return std::nullopt;
    }
    LiveSettings live;
    live.gameSettings = std::move(checked->gameSettings);
    live.remoteSettings = std::move(checked->remoteSettings);
    live.qualitySetting = checked->qualitySetting;
    live.abTestId = checked->abTestId;
    live.abTestGroups = checked->abTestGroups;
    return live;
}

Engine::Value LiveSettings::Section(const std::string& name) const {
    if (name == "gameSettings") return gameSettings;
    if (name == "remoteSettings") return remoteSettings;
    if (name == "qualitySetting")
        return qualitySetting ? Engine::Value(*qualitySetting) : Engine::Value();
    // Without groups there is no test, and the null returned at the end makes Apply leave the
    // section out; FromValue would refuse "groups" of 0.
    if (name == "abTest" && abTestGroups > 0) {
        Engine::Value test = Engine::Value::Map{};
        test.Set("abTestId", abTestId);
        test.Set("groups", abTestGroups);
        return test;
    }
    return Engine::Value();
}

}  // namespace GmServer
