/*
 * Keeps players, reports and changed settings in an SQL database reached through SqlDatabase. Open
 * connects and brings the schema up to date before it hands out a store, so the other methods can
 * count on every table being there. Work that takes several statements runs inside one With call
 * on one session, while single statements go straight to Run. Where processes could race, in
 * migrating, registering a device or storing a progress report, the session first takes a lock
 * whose key is computed the same way in each process. Stored times come from a clock that
 * SetClockOffset can shift.
 */
#include "services/gm-server/GmStore.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "foundation/json/JsonText.h"
#include "services/gm-server/Endpoints.h"

namespace GmServer {

namespace {

// The lock every process migrating the schema waits for (any fixed number).
constexpr int64_t MigrationLock = 7242;

// The report kind a client resends after a lost reply, told apart when resent (see Record).
constexpr std::string_view Resendable = "updatePlayerProgress";

// FNV-1a, 64 bits: the same in every process and build.
uint64_t Hash(std::string_view text) {
    // Digests made from this hash are stored, and lock keys are derived from it. After a change to
    // it, stored digests would no longer match resent reports, and old and new processes running
    // side by side would lock different keys.
    uint64_t hash = 14695981039346656037ull;
    // Reading the bytes as unsigned gives those above 127 the same hash whether or not plain char
    // is signed.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Tells a resent report from another one of the same player. Only that player's own rows
// are compared, so a crafted collision harms no one else.
std::string Digest(std::string_view text) {
    // 16 hex digits for 64 bits, plus the terminating zero. The %016 padding keeps leading zeros,
    // so every digest has the same length.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Hash(text)));
    return hex;
}

// The name goes into SQL text as it is, not as a parameter, so `kind` must be an endpoint's name;
// Record checks that before it gets here.
std::string ReportTable(std::string_view kind) {
    return "report_" + std::string(kind);
}

// The dashboard's totals, and an index by player on every report table for its player page.
std::vector<std::string> DashboardMigration(const SqlDatabase& database) {
    std::vector<std::string> statements =
        DashboardFacts::Schema("id " + std::string(database.RowIdColumn()));
    for (const Endpoint& endpoint : Endpoints())
        statements.push_back("CREATE INDEX " + ReportTable(endpoint.name) + "_by_player ON " +
                             ReportTable(endpoint.name) + " (game_id, player_id)");
    return statements;
}

// The schema's migrations, oldest first: migration i brings the schema to version i + 1.
// The first adopts a database of the service's first releases, which made the same tables.
std::vector<std::vector<std::string>> Migrations(const SqlDatabase& database) {
    // A migration's place in the list is its version, so new ones go at the end, and an entry that
    // databases have already passed must not be edited: it will not run there again. The first and
    // last entries are built from Endpoints(), so a later endpoint gets its table and index only
    // in databases still below those versions. Others need a further migration, which must also
    // cope with fresh databases where the table already exists.
    const std::string id = "id " + std::string(database.RowIdColumn());
    std::vector<std::string> tables = {
        "CREATE TABLE IF NOT EXISTS players (" + id +
        ", game_id INTEGER NOT NULL, device_id TEXT NOT NULL, registered_at TEXT NOT NULL,"
        " UNIQUE (game_id, device_id))"};
    for (const Endpoint& endpoint : Endpoints())
        tables.push_back("CREATE TABLE IF NOT EXISTS " + ReportTable(endpoint.name) + " (" + id +
                         ", received_at TEXT NOT NULL, game_id INTEGER NOT NULL,"
                         " player_id BIGINT, fields TEXT NOT NULL)");
    const std::string progress = ReportTable(Resendable);
    return {
        tables,
        {"ALTER TABLE " + progress + " ADD COLUMN digest TEXT",
         "ALTER TABLE " + progress + " ADD COLUMN repeat_of BIGINT",
         "CREATE INDEX progress_by_player ON " + progress + " (game_id, player_id, id)"},
        {"CREATE TABLE settings (name TEXT PRIMARY KEY, value TEXT NOT NULL,"
         " updated_at TEXT NOT NULL)"},
        DashboardMigration(database),
    };
}

// An engine with an empty LockStatement counts as locked without running anything. Callers must
// stop on false, since what they do next relies on the lock.
bool Lock(SqlDatabase& database, SqlSession& session, int64_t key, std::string& error) {
    const std::string statement(database.LockStatement());
    return statement.empty() || session.Run(statement, {key}, error).has_value();
}

// Gives nothing alike for a failed query, no rows, an SQL NULL and text that is not an integer. A
// caller that must tell a failure from an absent row has to test `rows` itself, as RegisterPlayer
// does.
std::optional<int64_t> FirstInteger(const std::optional<SqlRows>& rows) {
    if (!rows || rows->empty() || rows->front().empty() || !rows->front().front())
        return std::nullopt;
    return ParseInteger(&*rows->front().front());
}

}  // namespace

std::unique_ptr<GmStore> GmStore::Open(const std::string& location, std::string& error,
                                       int connections) {
    std::unique_ptr<SqlDatabase> database = OpenSqlDatabase(location, connections, error);
    if (!database) return nullptr;
    std::unique_ptr<GmStore> store(new GmStore(std::move(database)));
    // A store whose migration failed is destroyed here and not returned; `error` says which
    // version could not be reached.
    if (!store->Migrate(error)) return nullptr;
    return store;
}

bool GmStore::Migrate(std::string& error) {
    const auto migrations = Migrations(*_database);
    const int latest = static_cast<int>(migrations.size());
    // One With call for each version. On a database at version 2 the first two rounds return
    // early, the third creates the settings table and the fourth the dashboard's totals.
    for (int version = 1; version <= latest; ++version) {
        const bool done = _database->With(
            true,
            [&](SqlSession& session) {
                // Comes before the version is read, so a process that waited here sees what the
                // one before it has done and skips those steps.
                if (!Lock(*_database, session, MigrationLock, error)) return false;
                if (!session.Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER"
                                 " PRIMARY KEY, applied_at TEXT NOT NULL)",
                                 {}, error))
                    return false;
                const auto current =
                    session.Run("SELECT MAX(version) FROM schema_version", {}, error);
                if (!current) return false;
                // MAX over an empty table is a row holding NULL, which counts as version 0, so a
                // new database runs every migration.
                _schemaVersion = static_cast<int>(FirstInteger(current).value_or(0));
                // A schema migrated by a newer service is refused and not used, as this code does
                // not know its tables.
                if (_schemaVersion > latest) {
                    error = "the schema's version " + std::to_string(_schemaVersion) +
                            " is newer than this service's " + std::to_string(latest);
                    return false;
                }
                if (_schemaVersion >= version) return true;
                for (const std::string& statement : migrations[version - 1]) {
                    if (!session.Run(statement, {}, error)) return false;
                }
                _schemaVersion = version;
                // Written in the same session as the version's statements and after them, so a
                // version is noted only when all of its statements succeeded.
                return session
                    .Run("INSERT INTO schema_version (version, applied_at) VALUES (?, ?)",
                         {int64_t{version}, TimeText(NowMilliseconds())}, error)
                    .has_value();
            },
            error);
        if (!done) {
            error = "cannot bring the schema to version " + std::to_string(version) + ": " + error;
            return false;
        }
    }
    return true;
}

// The cheapest round trip that shows the database answers; it reads no table.
bool GmStore::Ping(std::string& error) {
    return _database->Run("SELECT 1", {}, error).has_value();
}

std::optional<int64_t> GmStore::RegisterPlayer(int32_t gameId, const std::string& deviceId,
                                               std::string& error) {
    std::optional<int64_t> id;
    // Used twice, first without the lock and then under it. The return value says only whether the
    // query worked; whether the device is known is told by `id`.
    const auto find = [&](SqlSession& session) {
        const auto rows = session.Run("SELECT id FROM players WHERE game_id = ? AND device_id = ?",
                                      {int64_t{gameId}, deviceId}, error);
        id = FirstInteger(rows);
        return rows.has_value();
    };
    // A known device ends here without waiting for a lock, and a failed read also ends here. Only
    // a successful read that found no row goes on.
    if (!_database->With(false, find, error) || id) return id;
    // A new device: registered under a lock of its own, so that processes registering it at
    // once insert it once. PostgreSQL spends an id on every insert that conflicts, and the
    // ids are to run 1, 2, 3... on both engines.
    const int64_t key = static_cast<int64_t>(Hash(deviceId) >> 1) ^ gameId;
    const bool registered = _database->With(
        true,
        [&](SqlSession& session) {
            // The second lookup is needed because another process may have inserted the device
            // between the first read and the lock; its id is then returned and no row is added.
            if (!Lock(*_database, session, key, error) || !find(session)) return false;
            if (id) return true;
            const auto inserted = session.Run(
                "INSERT INTO players (game_id, device_id, registered_at) VALUES (?, ?, ?)"
                " RETURNING id",
                {int64_t{gameId}, deviceId, TimeText(NowMilliseconds())}, error);
            id = FirstInteger(inserted);
            return id.has_value();
        },
        error);
    return registered ? id : std::nullopt;
}

// Three outcomes: nothing for a failed query, false for an id that this game does not have, true
// for a registered player.
std::optional<bool> GmStore::IsPlayer(int32_t gameId, int64_t playerId, std::string& error) {
    const auto rows = _database->Run("SELECT 1 FROM players WHERE id = ? AND game_id = ?",
                                     {playerId, int64_t{gameId}}, error);
    if (!rows) return std::nullopt;
    return !rows->empty();
}

// UTC with milliseconds: 1500 gives "1970-01-01T00:00:01.500Z". The fields have fixed widths, so
// for four-digit years sorting the text also sorts by time.
std::string GmStore::TimeText(int64_t milliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[128];  // room for any int in each field, as the compiler checks
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(milliseconds % 1000));
    return text;
}

// Used for every time this class stores, so an offset moves registrations, reports and setting
// changes together. The offset is loaded afresh on each call.
int64_t GmStore::NowMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count() +
           _clockOffset.load();
}

bool GmStore::Record(std::string_view kind, int32_t gameId, std::optional<int64_t> playerId,
                     const Fields& fields, std::string& error,
                     DashboardFacts::Assignment assignment) {
    // The kind becomes part of a table name in the SQL text, so anything that is not a known
    // endpoint is refused before the statement is built.
    if (FindEndpoint(kind) == nullptr) {
        error = "not a request kind: " + std::string(kind);
        return false;
    }
    // A list of [name, value] pairs rather than an object, such as
    // [["gameId","7"],["deviceId","x"]], which keeps the order of the fields and any name that
    // came twice. The secret key is left out so that it does not reach the database.
    Engine::Value::List kept;
    for (const auto& [name, value] : fields) {
        if (name != "secretKey") kept.push_back(Engine::Value::List{name, value});
    }
    const std::string json = KorvexUtils::JsonText::Write(Engine::Value(std::move(kept)));
    // Progress reports take a path of their own that detects repeats. `assignment` is not passed
    // on there.
    if (kind == Resendable && playerId)
        return RecordProgress(gameId, *playerId, fields, json, error);
    // A report without a player is stored with a NULL player_id.
    const SqlParam player = playerId ? SqlParam(*playerId) : SqlParam(nullptr);
    // Taken once, so that the report's row and the dashboard's totals carry the same moment even
    // across midnight.
    const int64_t now = NowMilliseconds();
    return _database->With(
        true,
        [&](SqlSession& session) {
            // The totals are touched only after the row is in; if either step fails the whole
            // session function returns false.
            return session
                       .Run("INSERT INTO " + ReportTable(kind) +
                                " (received_at, game_id, player_id, fields) VALUES (?, ?, ?, ?)",
                            {TimeText(now), int64_t{gameId}, player, json}, error)
                       .has_value() &&
                   DashboardFacts::Note(session, kind, gameId, playerId, fields, now, assignment,
                                        error);
        },
        error);
}

bool GmStore::RecordProgress(int32_t gameId, int64_t playerId, const Fields& fields,
                             const std::string& json, std::string& error) {
    const std::string table = ReportTable(Resendable);
    // Covers the whole form except the secret key, in the order sent, so a report counts as a
    // repeat only when every other field is the same.
    const std::string digest = Digest(json);
    const int64_t now = NowMilliseconds();
    // Under the player's lock, so that the previous report is the one stored just before.
    const int64_t key = static_cast<int64_t>(Hash(std::to_string(playerId)) >> 1) ^ gameId;
    // The subquery looks at the player's latest row only and yields its id if the digests match,
    // otherwise NULL. If row 12 holds the same report, the new row gets repeat_of 12, and a third
    // copy points to that second row. For reports A, B, A the last A is new, because the latest
    // row is B. A player's first report finds no row, which also gives NULL.
    const std::string insert =
        "INSERT INTO " + table +
        " (received_at, game_id, player_id, fields, digest, repeat_of) VALUES (?, ?, ?, ?, ?,"
        " (SELECT CASE WHEN digest = ? THEN id END FROM " +
        table +
        " WHERE game_id = ? AND player_id = ? ORDER BY id DESC LIMIT 1)) RETURNING repeat_of";
    return _database->With(
        true,
        [&](SqlSession& session) {
            // Without the lock, two copies arriving together could both miss each other and both
            // be counted. The digest is passed twice: once for the new row's column and once for
            // the comparison in the subquery.
            const auto stored = Lock(*_database, session, key, error)
                                    ? session.Run(insert,
                                                  {TimeText(now), int64_t{gameId}, playerId, json,
                                                   digest, digest, int64_t{gameId}, playerId},
                                                  error)
                                    : std::nullopt;
            if (!stored || stored->empty()) return false;
            // A repeat adds nothing to the totals: they count each level run once.
            return stored->front().front().has_value() ||
                   DashboardFacts::Note(session, Resendable, gameId, playerId, fields, now, {},
                                        error);
        },
        error);
}

// Holds only the settings changed through SetSetting; a name that is not in the map keeps the
// config file's value. An empty map is a normal result, and nothing is returned only when the
// query fails.
std::optional<std::map<std::string, std::string>> GmStore::Settings(std::string& error) {
    const auto rows = _database->Run("SELECT name, value FROM settings", {}, error);
    if (!rows) return std::nullopt;
    std::map<std::string, std::string> settings;
    for (const SqlRow& row : *rows)
        settings[row[0].value_or("")] = row[1].value_or("");
    return settings;
}

bool GmStore::SetSetting(const std::string& name, const std::optional<std::string>& value,
                         std::string& error) {
    // No value means going back to the config file's setting. Deleting a name that has no row also
    // succeeds, so the request can be repeated.
    if (!value)
        return _database->Run("DELETE FROM settings WHERE name = ?", {name}, error).has_value();
    // Insert and update are one statement, so two processes changing the same setting do not fail
    // on the primary key; the later write stays.
    return _database
        ->Run(
            "INSERT INTO settings (name, value, updated_at) VALUES (?, ?, ?)"
            " ON CONFLICT (name) DO UPDATE SET value = excluded.value,"
            " updated_at = excluded.updated_at",
            {name, *value, TimeText(NowMilliseconds())}, error)
        .has_value();
}

// Runs the caller's SQL as given; values belong in `params`, not in the text.
std::optional<SqlRows> GmStore::Query(const std::string& sql, const SqlParams& params,
                                      std::string& error) {
    return _database->Run(sql, params, error);
}

}  // namespace GmServer
