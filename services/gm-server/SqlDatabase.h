#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace GmServer {

// A statement's parameter, and a result's value as text (std::nullopt for NULL): both
// engines give the same text for the same row, so the store's answers do not depend on it.
using SqlParam = std::variant<std::nullptr_t, int64_t, std::string>;
using SqlParams = std::vector<SqlParam>;
using SqlValue = std::optional<std::string>;
using SqlRow = std::vector<SqlValue>;
using SqlRows = std::vector<SqlRow>;

// One connection of a database, held by the caller of SqlDatabase::With.
class SqlSession {
public:
    virtual ~SqlSession() = default;
    // One statement with "?" placeholders; its rows (none for a statement without a result),
    // or std::nullopt with `error` set.
    virtual std::optional<SqlRows> Run(const std::string& sql, const SqlParams& params,
                                       std::string& error) = 0;
};

// A database engine under the store: SQLite or PostgreSQL. Safe to use from several threads.
class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;

    virtual std::string_view Name() const = 0;  // "sqlite", "postgresql"
    // The column definition of a table's own row id: 1, 2, 3... on both engines.
    virtual std::string_view RowIdColumn() const = 0;
    // A statement that takes a lock named by its one integer parameter until the end of the
    // transaction, waiting for another process holding it (empty where a transaction is
    // exclusive anyway).
    virtual std::string_view LockStatement() const = 0;

    // Runs `work` on one connection, held for its duration; with `transaction`, inside one
    // transaction that is committed when `work` returns true and rolled back otherwise.
    virtual bool With(bool transaction, const std::function<bool(SqlSession&)>& work,
                      std::string& error) = 0;

    // One statement on any connection, outside a transaction.
    std::optional<SqlRows> Run(const std::string& sql, const SqlParams& params, std::string& error);
};

// "postgresql://..." or "postgres://..." (a libpq connection URI) opens a PostgreSQL server
// with a pool of up to `connections` connections; anything else names an SQLite file.
std::unique_ptr<SqlDatabase> OpenSqlDatabase(const std::string& location, int connections,
                                             std::string& error);
bool IsPostgresLocation(std::string_view location);

}  // namespace GmServer
