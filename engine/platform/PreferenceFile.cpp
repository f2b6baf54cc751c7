#include "engine/platform/PreferenceFile.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

#include "engine/platform/Log.h"

namespace Engine {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

// Binds text by length; an empty view may have no data pointer, which SQLite would bind
// as NULL.
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(),
                             static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text,
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

bool KnownKind(std::int64_t kind) {
    return kind >= static_cast<int>(Preferences::Kind::Int) &&
           kind <= static_cast<int>(Preferences::Kind::Long);
}

}  // namespace

std::unique_ptr<PreferenceFile> PreferenceFile::Open(const std::filesystem::path& file,
                                                     ValueMap& values, std::string& error) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<PreferenceFile> store(new PreferenceFile(db));
    if (rc != SQLITE_OK) {
        error = db ? store->LastError() : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 200);
    // The journal mode is the first statement that reads the file, so a file that is not
    // a database is refused here, before anything is written.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        !store->Prepare(error) || !store->Load(values, error)) {
        if (error.empty()) error = store->LastError();
        return nullptr;
    }
    return store;
}

PreferenceFile::~PreferenceFile() {
    sqlite3_finalize(_write);
    sqlite3_finalize(_delete);
    sqlite3_finalize(_deleteAll);
    sqlite3_close(_db);
}

bool PreferenceFile::Prepare(std::string& error) {
    const auto prepare = [this](const char* sql, sqlite3_stmt** statement) {
        return sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) ==
               SQLITE_OK;
    };
    if (prepare("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                &_write) &&
        prepare("DELETE FROM prefs WHERE key = ?1", &_delete) &&
        prepare("DELETE FROM prefs", &_deleteAll))
        return true;
    error = LastError();
    return false;
}

bool PreferenceFile::Load(ValueMap& values, std::string& error) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr) !=
        SQLITE_OK) {
        error = LastError();
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::string key = ColumnText(select, 0);
        const std::int64_t kind = sqlite3_column_int64(select, 1);
        if (!KnownKind(kind)) {
            Log::Warning("Preferences: " + std::string(sqlite3_db_filename(_db, "main")) +
                         " holds key '" + key + "' of unknown kind " + std::to_string(kind) +
                         "; it reads as absent");
            continue;
        }
        Preferences::Value value{static_cast<Preferences::Kind>(kind), std::int64_t{0}};
        switch (value.kind) {
            case Preferences::Kind::Float:
                // SQLite stores a NaN as NULL.
                value.data = sqlite3_column_type(select, 2) == SQLITE_NULL
                                 ? std::numeric_limits<double>::quiet_NaN()
                                 : sqlite3_column_double(select, 2);
                break;
            case Preferences::Kind::String:
                value.data = ColumnText(select, 2);
                break;
            default:
                value.data = static_cast<std::int64_t>(sqlite3_column_int64(select, 2));
                break;
        }
        values.insert_or_assign(std::move(key), std::move(value));
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        error = LastError();
        return false;
    }
    return true;
}

bool PreferenceFile::Write(std::string_view key, const Preferences::Value& value,
                           std::string& error) {
    BindText(_write, 1, key);
    sqlite3_bind_int(_write, 2, static_cast<int>(value.kind));
    if (const auto* number = std::get_if<std::int64_t>(&value.data))
        sqlite3_bind_int64(_write, 3, *number);
    else if (const auto* real = std::get_if<double>(&value.data))
        sqlite3_bind_double(_write, 3, *real);
    else
        BindText(_write, 3, std::get<std::string>(value.data));
    return Run(_write, error);
}

bool PreferenceFile::Delete(std::string_view key, std::string& error) {
    BindText(_delete, 1, key);
    return Run(_delete, error);
}

bool PreferenceFile::DeleteAll(std::string& error) {
    return Run(_deleteAll, error);
}

bool PreferenceFile::Run(sqlite3_stmt* statement, std::string& error) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) error = LastError();
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

std::string PreferenceFile::LastError() const {
    std::string text = sqlite3_errmsg(_db);
    if (const int code = sqlite3_system_errno(_db); code != 0)
        text += std::string(" (") + std::strerror(code) + ")";
    return text;
}

}  // namespace Engine
