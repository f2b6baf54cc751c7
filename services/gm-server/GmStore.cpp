/*
 * Keeps players and received reports in one SQLite database. Open hands out a store only after the
 * players table is in place; a report table is made later, when the first report of its kind comes
 * in. RegisterPlayer, IsPlayer and Record lock _mutex around their database work because they
 * share one connection and a cache of prepared statements, whose bindings and position belong to
 * one call at a time.
 */
#include "services/gm-server/GmStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "foundation/json/JsonText.h"

namespace GmServer {

namespace {

std::string NowUtc() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    // gmtime_r fills a local struct; the shared buffer of gmtime could be overwritten by another
    // thread, and Record calls this before it locks.
    gmtime_r(&seconds, &utc);
    char text[128];  // room for any int in each field, as the compiler checks
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms));
    return text;
}

// Only names made of letters can name a table; the service passes its endpoint names.
bool IsTableName(std::string_view kind) {
    if (kind.empty() || kind.size() > 64) return false;
    for (char c : kind) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<GmStore> GmStore::Open(const std::filesystem::path& file, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. SQLite can give a
        // handle even when opening fails, and that one must be closed too.
        error = "cannot open the database " + file.string() + ": " +
                (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns the handle, so the failure return below closes it through the
    // destructor.
    std::unique_ptr<GmStore> store(new GmStore(db));
    // Waits up to 5 seconds for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(db, 5000);
    if (!store->Execute("PRAGMA journal_mode=WAL", error) ||
        !store->Execute("PRAGMA synchronous=NORMAL", error) ||
        !store->Execute("CREATE TABLE IF NOT EXISTS players ("
                        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " game_id INTEGER NOT NULL,"
                        " device_id TEXT NOT NULL,"
                        " registered_at TEXT NOT NULL,"
                        " UNIQUE (game_id, device_id))",
                        error)) {
        error = file.string() + ": " + error;
        return nullptr;
    }
    return store;
}

GmStore::~GmStore() {
    // Statements go first: sqlite3_close refuses with SQLITE_BUSY while one is left, and the
    // connection would stay open.
    for (auto& [sql, statement] : _statements)
        sqlite3_finalize(statement);
    sqlite3_close(_db);
}

bool GmStore::Execute(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(_db);
    sqlite3_free(message);
    return false;
}

// Compiles each SQL text once; the statement stays owned by _statements, so callers never finalise
// it. A reused one is reset, since SQLite refuses to bind to a statement in progress, and cleared,
// so no value of an earlier call remains.
sqlite3_stmt* GmStore::Prepare(const std::string& sql, std::string& error) {
    if (auto it = _statements.find(sql); it != _statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(_db);
        return nullptr;
    }
    _statements.emplace(sql, statement);
    return statement;
}

std::optional<int64_t> GmStore::RegisterPlayer(int32_t gameId, const std::string& deviceId,
                                               std::string& error) {
    std::lock_guard lock(_mutex);
    // The insert does nothing when the pair exists, and the select reads the id in both cases;
    // sqlite3_last_insert_rowid would not give it for a known device.
    sqlite3_stmt* insert = Prepare(
        "INSERT INTO players (game_id, device_id, registered_at) VALUES (?, ?, ?)"
        " ON CONFLICT (game_id, device_id) DO NOTHING",
        error);
    sqlite3_stmt* select =
        insert ? Prepare("SELECT id FROM players WHERE game_id = ? AND device_id = ?", error)
               : nullptr;
    if (select == nullptr) return std::nullopt;
    const std::string now = NowUtc();
    sqlite3_bind_int(insert, 1, gameId);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the cached statement holds no pointer into
    // strings that die before it.
    sqlite3_bind_text(insert, 2, deviceId.data(), static_cast<int>(deviceId.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, now.data(), static_cast<int>(now.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) {
        error = sqlite3_errmsg(_db);
        return std::nullopt;
    }
    sqlite3_bind_int(select, 1, gameId);
    sqlite3_bind_text(select, 2, deviceId.data(), static_cast<int>(deviceId.size()),
                      SQLITE_TRANSIENT);
    sqlite3_reset(insert);
    if (sqlite3_step(select) != SQLITE_ROW) {
        error = sqlite3_errmsg(_db);
        sqlite3_reset(select);
        return std::nullopt;
    }
    const int64_t id = sqlite3_column_int64(select, 0);
    sqlite3_reset(select);
    return id;
}

bool GmStore::IsPlayer(int32_t gameId, int64_t playerId) {
    std::lock_guard lock(_mutex);
    std::string error;
    // Both must match: an id registered under another game is no player of this one.
    sqlite3_stmt* select = Prepare("SELECT 1 FROM players WHERE id = ? AND game_id = ?", error);
    if (select == nullptr) return false;
    sqlite3_bind_int64(select, 1, playerId);
    sqlite3_bind_int(select, 2, gameId);
    const bool found = sqlite3_step(select) == SQLITE_ROW;
    sqlite3_reset(select);
    return found;
}

// A table name cannot be a bound parameter, so `kind` goes into the SQL itself and must have
// passed IsTableName; "payment" uses report_payment. A cached insert means the table was made
// already; otherwise it is created first, because preparing against a missing table fails.
sqlite3_stmt* GmStore::InsertInto(std::string_view kind, std::string& error) {
    const std::string table = "report_" + std::string(kind);
    const std::string insert =
        "INSERT INTO " + table + " (received_at, game_id, player_id, fields) VALUES (?, ?, ?, ?)";
    if (!_statements.contains(insert)) {
        const std::string create = "CREATE TABLE IF NOT EXISTS " + table +
                                   " (id INTEGER PRIMARY KEY, received_at TEXT NOT NULL,"
                                   " game_id INTEGER NOT NULL, player_id INTEGER,"
                                   " fields TEXT NOT NULL)";
        if (!Execute(create.c_str(), error)) return nullptr;
    }
    return Prepare(insert, error);
}

bool GmStore::Record(std::string_view kind, int32_t gameId, std::optional<int64_t> playerId,
                     const Fields& fields, std::string& error) {
    if (!IsTableName(kind)) {
        error = "not a request kind: " + std::string(kind);
        return false;
    }
    Engine::Value::List kept;
    // A list of pairs keeps the order and repeated names: a=1&a=2 is stored as two pairs. The
    // secret key is left out of the database.
    for (const auto& [name, value] : fields) {
        if (name != "secretKey") kept.push_back(Engine::Value::List{name, value});
    }
    const std::string json = KorvexUtils::JsonText::Write(Engine::Value(std::move(kept)));
    const std::string now = NowUtc();
    std::lock_guard lock(_mutex);
    sqlite3_stmt* insert = InsertInto(kind, error);
    if (insert == nullptr) return false;
    sqlite3_bind_text(insert, 1, now.data(), static_cast<int>(now.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, gameId);
    if (playerId) {
        sqlite3_bind_int64(insert, 3, *playerId);
    } else {
        sqlite3_bind_null(insert, 3);
    }
    sqlite3_bind_text(insert, 4, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
    const bool done = sqlite3_step(insert) == SQLITE_DONE;
    // Read under the lock and before the reset, while the message still belongs to this step.
    if (!done) error = sqlite3_errmsg(_db);
    sqlite3_reset(insert);
    return done;
}

}  // namespace GmServer
