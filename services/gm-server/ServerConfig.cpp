/*
 * Turns the JSON config into a ServerConfig, or into one error message that says what is wrong.
 * Read loads the file and parses it, then hands the value to FromValue, which holds the rules and
 * knows nothing of files, so LiveSettings::Apply can use it on a value built in memory. Checking
 * stops at the first broken rule, and no half-filled config is returned.
 */
#include "services/gm-server/ServerConfig.h"

#include <fstream>
#include <sstream>

#include "engine/core/StrictJson.h"
#include "services/gm-server/Endpoints.h"

namespace GmServer {

std::optional<ServerConfig> ServerConfig::Read(const std::filesystem::path& file,
                                               std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the config file " + file.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string parseError;
    const std::optional<Engine::Value> value =
        Engine::StrictJson::Read(text.str(), file.string(), parseError);
    // The search for ": " starts past the file's own name, so a path that holds this pair is not
    // cut in its middle.
    if (!value) {
        // The reader's reason quotes the text it stopped in, which may be a secret key: only
        // the place ("file:line:column") is kept.
        error = parseError.substr(0, parseError.find(": ", file.string().size())) +
                ": the config is not valid JSON";
        return std::nullopt;
    }
    auto config = FromValue(*value, error);
    // FromValue's messages name only the setting; the file is added here.
    if (!config) error = file.string() + ": " + error;
    return config;
}

std::optional<ServerConfig> ServerConfig::FromValue(const Engine::Value& value,
                                                    std::string& error) {
    if (!value.IsMap()) {
        error = "the config is not a JSON object";
        return std::nullopt;
    }
    // Starts with the defaults of the struct; a section left out below keeps them.
    ServerConfig config;
    const Engine::Value* games = value.Find("games");
    if (games == nullptr || !games->IsList() || games->AsList().empty()) {
        error = "\"games\" must list at least one {\"gameId\", \"secretKey\"}";
        return std::nullopt;
    }
    for (const Engine::Value& game : games->AsList()) {
        const Engine::Value* id = game.Find("gameId");
        const Engine::Value* key = game.Find("secretKey");
        // The range is checked on the 64-bit value, before the cast to int32_t: 4294967338 would
        // otherwise turn into game 42.
        if (id == nullptr || !id->IsInt() || id->AsInt() <= 0 || id->AsInt() > INT32_MAX ||
            key == nullptr || !key->IsString() || key->AsString().empty()) {
            error = "each game needs a positive integer \"gameId\" and a non-empty \"secretKey\"";
            return std::nullopt;
        }
        // When a game id is listed twice, the later key replaces the earlier one.
        config.secretKeys[static_cast<int32_t>(id->AsInt())] = key->AsString();
    }
    // A missing member is fine and leaves `out` at its default. A member that is present must be
    // an object and replaces the default whole, so a "gameSettings" without "trackProgress" has no
    // such member afterwards.
    const auto object = [&](const char* name, Engine::Value& out) {
        const Engine::Value* v = value.Find(name);
        if (v == nullptr) return true;
        if (!v->IsMap()) {
            error = std::string("\"") + name + "\" must be an object";
            return false;
        }
        out = *v;
        return true;
    };
    // The checks run from left to right and stop at the first failure, so `error` names the first
    // wrong section in this order.
    if (!object("gameSettings", config.gameSettings) ||
        !object("remoteSettings", config.remoteSettings) || !object("faults", config.faults) ||
        !object("dashboard", config.dashboard))
        return std::nullopt;
    // The faults as the admin endpoint takes them: a status the HTTP layer cannot send would
    // drop the connection instead of answering with it.
    for (const auto& entry : config.faults.AsMap()) {
        const std::string& endpoint = entry.first;
        const Engine::Value& fault = entry.second;
        // A missing number passes; one that is present must be an integer within both bounds, the
        // bounds included. A "status" of 599 is taken, 600 or 500.5 is not.
        const auto inRange = [&](const char* name, int64_t low, int64_t high) {
            const Engine::Value* v = fault.Find(name);
            return v == nullptr || (v->IsInt() && v->AsInt() >= low && v->AsInt() <= high);
        };
        const Engine::Value* kind = fault.Find("kind");
        const bool knownKind = kind != nullptr && kind->IsString() &&
                               (kind->AsString() == "status" || kind->AsString() == "malformed" ||
                                kind->AsString() == "returnCode" || kind->AsString() == "delay" ||
                                kind->AsString() == "drop");
        // All rules of a fault share one message, so it lists everything a fault needs. Only
        // "kind" is required; the numbers may be left out with any kind.
        if (!FindEndpoint(endpoint) || !fault.IsMap() || !knownKind ||
            !inRange("count", 0, INT32_MAX) || !inRange("status", 100, 599) ||
            !inRange("delayMs", 0, 600000)) {
            error = "the fault of \"" + endpoint +
                    "\" needs an endpoint's name, a kind (status, malformed, returnCode, delay, "
                    "drop), a count from 0, a status from 100 to 599 and a delayMs from 0 to "
                    "600000";
            return std::nullopt;
        }
    }
    if (const Engine::Value* database = value.Find("database")) {
        // An empty string is refused because an empty `database` field means that none was named.
        if (!database->IsString() || database->AsString().empty()) {
            error = "\"database\" must be an SQLite file or a postgresql:// URI";
            return std::nullopt;
        }
        config.database = database->AsString();
    }
    if (const Engine::Value* q = value.Find("qualitySetting")) {
        if (!q->IsInt()) {
            error = "\"qualitySetting\" must be an integer";
            return std::nullopt;
        }
        config.qualitySetting = static_cast<int32_t>(q->AsInt());
    }
    if (const Engine::Value* ab = value.Find("abTest")) {
        const Engine::Value* id = ab->Find("abTestId");
        const Engine::Value* groups = ab->Find("groups");
        // At least one group is required, since 0 in `abTestGroups` stands for no test; a test is
        // turned off by leaving "abTest" out.
        if (id == nullptr || !id->IsInt() || groups == nullptr || !groups->IsInt() ||
            groups->AsInt() < 1 || groups->AsInt() > 1000) {
            error = "\"abTest\" needs an integer \"abTestId\" and \"groups\" from 1 to 1000";
            return std::nullopt;
        }
        config.abTestId = static_cast<int32_t>(id->AsInt());
        config.abTestGroups = static_cast<int32_t>(groups->AsInt());
    }
    return config;
}

}  // namespace GmServer
