/*
 * Runs the store's statements on one SQLite connection shared by all threads. With takes the mutex
 * and lends the object itself to `work` as the session; Run then binds, steps and resets a
 * statement that Prepare keeps for the next use of the same SQL text. OpenSqlite sets up the
 * connection before anyone else can see it.
 */
#include "services/gm-server/SqliteDatabase.h"

#include <sqlite3.h>

#include <map>
#include <mutex>

namespace GmServer {

namespace {

// The private SqlSession base keeps the unlocked Run out of reach: a caller holding an SqlDatabase
// gets the base class's Run, which goes through With, and only `work` gets the session.
class SqliteDatabase final : public SqlDatabase, private SqlSession {
public:
    explicit SqliteDatabase(sqlite3* db) : _db(db) {}
    // The statements go first, since sqlite3_close refuses a connection that still has some.
    ~SqliteDatabase() override {
        for (auto& [sql, statement] : _statements)
            sqlite3_finalize(statement);
        sqlite3_close(_db);
    }

    std::string_view Name() const override { return "sqlite"; }
    std::string_view RowIdColumn() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
    std::string_view LockStatement() const override { return ""; }

    bool With(bool transaction, const std::function<bool(SqlSession&)>& work,
              std::string& error) override {
        // Held until `work` returns. The mutex is not recursive, so `work` must use the session it
        // is given and not call With or Run on the database again.
        std::lock_guard lock(_mutex);
        if (!transaction) return work(*this);
        // IMMEDIATE takes the write lock at once, so a migration reads the version it changes.
        if (!Execute("BEGIN IMMEDIATE", error)) return false;
        // A failed COMMIT is rolled back too, so the connection is not left inside a transaction
        // for the next caller. ROLLBACK's own message goes to `ignored`, which keeps the first
        // cause in `error`.
        if (work(*this) && Execute("COMMIT", error)) return true;
        std::string ignored;
        Execute("ROLLBACK", ignored);
        return false;
    }

    // For statements without parameters or rows. It takes no lock: With already holds it, and
    // OpenSqlite calls it while no other thread has the object.
    bool Execute(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = message ? message : sqlite3_errmsg(_db);
        sqlite3_free(message);
        return false;
    }

private:
    std::optional<SqlRows> Run(const std::string& sql, const SqlParams& params,
                               std::string& error) override {
        sqlite3_stmt* statement = Prepare(sql, error);
        if (statement == nullptr) return std::nullopt;
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1.
            const int at = static_cast<int>(i + 1);
            if (const auto* number = std::get_if<int64_t>(&params[i])) {
                sqlite3_bind_int64(statement, at, *number);
            } else if (const auto* text = std::get_if<std::string>(&params[i])) {
                // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on
                // the life of `params`.
                sqlite3_bind_text(statement, at, text->data(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(statement, at);
            }
        }
        SqlRows rows;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            SqlRow& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // SQLite converts a number to text here, so the integer 42 comes back as "42". The
                // length is asked for after this call, as it is that of the converted text.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                // NULL becomes std::nullopt and so stays distinct from an empty string.
                if (text == nullptr) {
                    row.emplace_back();
                } else {
                    row.emplace_back(std::string(
                        text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
                }
            }
        }
        // The message is taken before the reset, as later calls on the connection may replace it.
        if (step != SQLITE_DONE) error = sqlite3_errmsg(_db);
        // The statement stays in the cache, so it is reset on failure as well: left in mid-step it
        // would keep its read open. Clearing the bindings keeps old values out of the next run.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (step != SQLITE_DONE) return std::nullopt;
        return rows;
    }

    // The map owns the statement and the caller must not finalize it. Each distinct text stays
    // until the database closes, so values belong in parameters and not in the SQL.
    sqlite3_stmt* Prepare(const std::string& sql, std::string& error) {
        if (auto it = _statements.find(sql); it != _statements.end()) return it->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(_db);
            return nullptr;
        }
        _statements.emplace(sql, statement);
        return statement;
    }

    sqlite3* _db;
    std::map<std::string, sqlite3_stmt*, std::less<>> _statements;  // by SQL text
    std::mutex _mutex;
};

}  // namespace

std::unique_ptr<SqlDatabase> OpenSqlite(const std::filesystem::path& file, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = "cannot open the database " + file.string() + ": " +
                (db ? sqlite3_errmsg(db) : "out of memory");
        // SQLite may hand back a connection even when opening fails, and it must be closed;
        // closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // From here on the object owns `db`, so the early return below closes it.
    auto database = std::make_unique<SqliteDatabase>(db);
    // Waits up to 5000 ms for another process's lock before a statement fails as busy. It is set
    // first so that the change to WAL waits as well.
    sqlite3_busy_timeout(db, 5000);
    if (!database->Execute("PRAGMA journal_mode=WAL", error) ||
        !database->Execute("PRAGMA synchronous=NORMAL", error)) {
        error = file.string() + ": " + error;
        return nullptr;
    }
    return database;
}

}  // namespace GmServer
