#include "engine/platform/PreferenceFile.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "engine/platform/Log.h"

namespace Engine {

namespace {

// The store's one table, as SQLite keeps its text in the schema.
constexpr const char* kTable =
    "CREATE TABLE prefs("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

enum class Contents { Empty, Ours, Foreign };

// What the database holds, read from its schema without writing. Fails (with `error` set)
// when the file is not a database.
std::optional<Contents> ReadContents(sqlite3* db, std::string& error) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &select, nullptr) !=
        SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return std::nullopt;
    }
    std::vector<std::string> objects;
    bool ours = false;
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto text = [&](int column) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
            return std::string(t ? t : "");
        };
        ours = text(0) == "table" && text(1) == "prefs" && text(2) == kTable;
        objects.push_back(text(0) + " " + text(1));
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return std::nullopt;
    }
    if (objects.empty()) return Contents::Empty;
    if (objects.size() == 1 && ours) return Contents::Ours;
    error = "the file is another database, not a preference store (it holds ";
    for (std::size_t i = 0; i < objects.size(); ++i)
        error += (i ? ", " : "") + objects[i];
    error += "); it is left as it is";
    return Contents::Foreign;
}

// Looks at an existing file through an immutable connection, which never writes to it nor
// makes files beside it (not even the write-ahead log and its index a reader of a database in
// WAL mode would open). The store's table is made before it switches to WAL, so it is always
// in the main file.
bool LooksLikeOurs(const std::filesystem::path& file, std::string& error) {
    std::string uri = "file:";
    for (const char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[c & 0xF];
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::optional<Contents> contents;
    if (rc != SQLITE_OK)
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    else
        contents = ReadContents(db, error);
    sqlite3_close(db);
    // A new database is made in one transaction, so a file with bytes in it that holds no
    // table was made by someone else too.
    if (contents == Contents::Empty)
        error =
            "the file is a database without tables, not a preference store; it is left as "
            "it is";
    return contents == Contents::Ours;
}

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
    // A file with something in it is looked at before anything may write to it.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > 0 && !LooksLikeOurs(file, error)) return nullptr;
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<PreferenceFile> store(new PreferenceFile(db));
    if (rc != SQLITE_OK) {
        error = db ? store->LastError() : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 200);
    // The table is made in a transaction that first reads the schema again, so that only an
    // empty database gets it; the journal mode is switched once the store is known to be ours.
    std::optional<Contents> contents;
    const bool made = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                      (contents = ReadContents(db, error)) && contents != Contents::Foreign &&
                      (contents == Contents::Ours ||
                       sqlite3_exec(db, kTable, nullptr, nullptr, nullptr) == SQLITE_OK) &&
                      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!made) {
        if (error.empty()) error = store->LastError();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return nullptr;
    }
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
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

bool PreferenceFile::Begin(std::string& error) {
    if (sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    error = LastError();
    return false;
}

bool PreferenceFile::Commit(std::string& error) {
    if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    error = LastError();
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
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
