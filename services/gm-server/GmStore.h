#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/gm-server/FormBody.h"
#include "services/gm-server/SqlDatabase.h"
#include "services/gm-server/dashboard/DashboardFacts.h"

namespace GmServer {

// The service's storage, on SQLite (a file; the default) or PostgreSQL (a connection URI),
// with the same tables, rows and answers on both:
//   players (id, game_id, device_id, registered_at), one per device and game;
//   report_<endpoint> (id, received_at, game_id, player_id, fields): every request received,
//     its fields in the order they came as a JSON list of [name, value] pairs, the secret key
//     left out; report_updatePlayerProgress also keeps `digest` and `repeat_of` (see Record);
//   settings (name, value, updated_at): settings changed while the service runs;
//   schema_version (version, applied_at): the migrations applied;
//   dash_*: the dashboard's running totals (DashboardFacts), kept with each stored request.
// Times are UTC text, ISO 8601 with milliseconds, so they sort and compare alike on both.
// The schema is made and migrated by Open, one transaction per migration. Safe to use from
// several threads; no state lives in the process, so several processes can share one store.
class GmStore {
public:
    static constexpr int DefaultConnections = 8;

    // `location`: see OpenSqlDatabase. `connections`: the PostgreSQL pool's size.
    static std::unique_ptr<GmStore> Open(const std::string& location, std::string& error,
                                         int connections = DefaultConnections);

    std::string_view EngineName() const { return _database->Name(); }
    // The store answers (a cheap round trip), for a health check.
    bool Ping(std::string& error);

    // The player id of this device for this game, registered now if it is new.
    std::optional<int64_t> RegisterPlayer(int32_t gameId, const std::string& deviceId,
                                          std::string& error);
    // Whether the player is registered for the game; nothing when the store failed.
    std::optional<bool> IsPlayer(int32_t gameId, int64_t playerId, std::string& error);
    // Stores one request of the endpoint `kind`. A client resends a progress report whose
    // reply it lost as it was, and may send the same report again as a new one (a level lost
    // twice in the same whole seconds): nothing tells the two apart on the wire, so both are
    // stored, and a progress report whose fields are those of the player's previous one has
    // that row's id in `repeat_of`. Figures that count each level run once leave those out,
    // as the dashboard's totals, kept in the same transaction, do. `assignment`: the A/B group
    // of a registering player.
    bool Record(std::string_view kind, int32_t gameId, std::optional<int64_t> playerId,
                const Fields& fields, std::string& error,
                DashboardFacts::Assignment assignment = {});

    // The settings changed while the service runs ("gameSettings", "remoteSettings": JSON
    // text), by name; nothing when the store failed.
    std::optional<std::map<std::string, std::string>> Settings(std::string& error);
    // Changes one setting for every process of the store; std::nullopt clears it.
    bool SetSetting(const std::string& name, const std::optional<std::string>& value,
                    std::string& error);

    // One read of any table for tests and reports: "?" placeholders, values as text. A query
    // that gives the same text on both engines keeps to standard SQL, leaves table names
    // unquoted (PostgreSQL folds them to lower case) and selects no bare truth values
    // (PostgreSQL's "t" is SQLite's "1": CASE WHEN ... THEN 1 ELSE 0 END is the same).
    std::optional<SqlRows> Query(const std::string& sql, const SqlParams& params,
                                 std::string& error);
    int SchemaVersion() const { return _schemaVersion; }
    // The database itself, for the dashboard's reads and its settings' edits.
    SqlDatabase& Database() { return *_database; }

    // Moves the store's clock (the time it stamps requests with) by `offset` milliseconds,
    // for a simulation that plays days of players in minutes; 0 by default.
    void SetClockOffset(int64_t offset) { _clockOffset = offset; }
    int64_t NowMilliseconds() const;
    // The store's text of a time: "2027-01-04T10:20:30.456Z" for milliseconds since 1970.
    static std::string TimeText(int64_t milliseconds);

private:
    bool RecordProgress(int32_t gameId, int64_t playerId, const Fields& fields,
                        const std::string& json, std::string& error);
    explicit GmStore(std::unique_ptr<SqlDatabase> database) : _database(std::move(database)) {}
    bool Migrate(std::string& error);

    std::unique_ptr<SqlDatabase> _database;
    int _schemaVersion = 0;
    std::atomic<int64_t> _clockOffset{0};
};

}  // namespace GmServer
