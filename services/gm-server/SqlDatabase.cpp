/*
 * Picks the engine from the shape of the location and builds the one-statement Run on top of each
 * engine's With.
 */
#include "services/gm-server/SqlDatabase.h"

#include "services/gm-server/PostgresDatabase.h"
#include "services/gm-server/SqliteDatabase.h"

namespace GmServer {

std::optional<SqlRows> SqlDatabase::Run(const std::string& sql, const SqlParams& params,
                                        std::string& error) {
    std::optional<SqlRows> rows;
    // The lambda stores the rows and reports whether there are any to return, so With's own result
    // adds nothing. If With fails before calling it, `rows` is still std::nullopt.
    With(
        false,
        [&](SqlSession& session) { return (rows = session.Run(sql, params, error)).has_value(); },
        error);
    return rows;
}

bool IsPostgresLocation(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<SqlDatabase> OpenSqlDatabase(const std::string& location, int connections,
                                             std::string& error) {
    // `connections` counts for PostgreSQL only; the SQLite engine has a single connection.
    if (IsPostgresLocation(location)) return OpenPostgres(location, connections, error);
    return OpenSqlite(location, error);
}

}  // namespace GmServer
