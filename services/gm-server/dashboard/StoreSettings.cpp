/*
 * Reads, edits and lists the settings sections the dashboard may change, laid over the values of
 * the config. Current hands out the sections with a version number, and Apply takes edits only
 * while that number is still the latest. Apply first tries the merged settings in memory, then
 * writes them with their log rows, which Changes reads back.
 */
#include "services/gm-server/dashboard/StoreSettings.h"

#include "engine/core/StrictJson.h"
#include "foundation/json/JsonText.h"
#include "services/gm-server/Endpoints.h"
#include "services/gm-server/LiveSettings.h"

namespace GmServer {

namespace {

constexpr const char* LastChange = "SELECT MAX(id) FROM dash_setting_changes";
// The lock edits of the settings take, so that two at once are told apart (any fixed number).
constexpr int64_t EditLock = 7243;

// MAX over an empty log gives one row holding NULL, so the version is 0 until the first change is
// logged.
int64_t Version(const std::optional<SqlRows>& rows) {
    if (!rows || rows->empty() || !rows->front().front()) return 0;
    return ParseInteger(&*rows->front().front()).value_or(0);
}

// NULL or text that does not parse becomes an empty value, so one unreadable log entry does not
// fail the whole list.
Engine::Value ReadJson(const SqlValue& text) {
    std::string error;
    std::optional<Engine::Value> value =
        text ? Engine::StrictJson::Read(*text, "setting", error) : std::nullopt;
    if (!value) return Engine::Value();
    return std::move(*value);
}

}  // namespace

std::optional<Engine::Value> StoreSettings::Current(std::string& error) {
    const auto changed = _store.Settings(error);
    const auto version = changed ? _store.Database().Run(LastChange, {}, error) : std::nullopt;
    if (!version) return std::nullopt;
    std::string settingsError;
    // Stored settings that do not apply give way to the config alone, and the reason stays in
    // settingsError.
    const LiveSettings live =
        LiveSettings::Apply(_config, *changed, settingsError).value_or(LiveSettings::Of(_config));
    Engine::Value current = Engine::Value::Map{};
    current.Set("version", Version(version));
    for (const char* section : LiveSettings::Sections)
        current.Set(section, live.Section(section));
    return current;
}

SettingsEditor::Outcome StoreSettings::Apply(const Engine::Value& change, std::string& error) {
    const Engine::Value* version = change.Find("version");
    if (version == nullptr || !version->IsInt()) {
        error = "a change names the \"version\" it was made from";
        return Outcome::Invalid;
    }
    std::optional<std::map<std::string, std::string>> changed = _store.Settings(error);
    if (!changed) return Outcome::Invalid;
    std::map<std::string, std::string> edits;
    for (const auto& [name, value] : change.AsMap()) {
        if (name == "version") continue;
        bool known = false;
        for (const char* section : LiveSettings::Sections)
            known = known || name == section;
        if (!known) {
            error = "not a setting the dashboard edits: " + name;
            return Outcome::Invalid;
        }
        edits[name] = KorvexUtils::JsonText::Write(value);
    }
    if (edits.empty()) {
        error = "the change names no setting";
        return Outcome::Invalid;
    }
    // The edits are laid over what is stored, and the result must apply as a whole before anything
    // is written. Sections not named keep their stored text.
    std::map<std::string, std::string> next = *changed;
    for (const auto& [name, text] : edits)
        next[name] = text;
    std::string settingsError;
    // Empty when the stored settings do not apply; the log then takes its before values from the
    // config.
    const std::optional<LiveSettings> before =
        LiveSettings::Apply(_config, *changed, settingsError);
    if (!LiveSettings::Apply(_config, next, error)) return Outcome::Invalid;

    Outcome outcome = Outcome::Applied;
    const int64_t now = _store.NowMilliseconds();
    const bool done = _store.Database().With(
        true,
        [&](SqlSession& session) {
            const std::string lock(_store.Database().LockStatement());
            if (!lock.empty() && !session.Run(lock, {EditLock}, error)) return false;
            // Checked inside the transaction and after the lock, so that another edit cannot slip
            // in before the writes. Say two edits are made from version 7: the first logs row 8,
            // and the second then reads 8 and ends as Conflict with nothing written.
            if (Version(session.Run(LastChange, {}, error)) != version->AsInt()) {
                error = "the settings were changed meanwhile: reload them and edit again";
                outcome = Outcome::Conflict;
                return false;
            }
            for (const auto& [name, text] : edits) {
                const Engine::Value old =
                    before ? before->Section(name) : LiveSettings::Of(_config).Section(name);
                // If either statement fails, the edit is not reported as applied. Each section
                // gets its own log row, so a change of two sections moves the version past both.
                if (!session.Run("INSERT INTO settings (name, value, updated_at) VALUES (?, ?, ?)"
                                 " ON CONFLICT (name) DO UPDATE SET value = excluded.value,"
                                 " updated_at = excluded.updated_at",
                                 {name, text, GmStore::TimeText(now)}, error) ||
                    !session.Run(
                        "INSERT INTO dash_setting_changes (changed_at, section,"
                        " before_value, after_value) VALUES (?, ?, ?, ?)",
                        {GmStore::TimeText(now), name, KorvexUtils::JsonText::Write(old), text},
                        error))
                    return false;
            }
            return true;
        },
        error);
    // A false from With while outcome is still Applied means a failure in the store; a Conflict
    // set inside is kept.
    if (!done && outcome == Outcome::Applied) outcome = Outcome::Invalid;
    return outcome;
}

std::optional<Engine::Value> StoreSettings::Changes(int limit, std::string& error) {
    // Newest first by id, since the rows of one change share the same changed_at.
    const auto rows = _store.Database().Run(
        "SELECT changed_at, section, before_value, after_value FROM dash_setting_changes"
        " ORDER BY id DESC LIMIT ?",
        {int64_t{limit}}, error);
    if (!rows) return std::nullopt;
    Engine::Value::List changes;
    for (const SqlRow& row : *rows) {
        Engine::Value entry = Engine::Value::Map{};
        entry.Set("at", row[0].value_or(""));
        entry.Set("section", row[1].value_or(""));
        entry.Set("before", ReadJson(row[2]));
        entry.Set("after", ReadJson(row[3]));
        changes.push_back(std::move(entry));
    }
    Engine::Value result = Engine::Value::Map{};
    result.Set("changes", std::move(changes));
    return result;
}

}  // namespace GmServer
