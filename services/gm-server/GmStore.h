#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "services/gm-server/FormBody.h"

struct sqlite3;
struct sqlite3_stmt;

namespace GmServer {

// The service's SQLite database: the registered players, and one table per request kind
// ("report_initialize", "report_updatePlayerProgress", ...) holding every request received:
// the time it arrived (UTC, ISO 8601 with milliseconds), the game, the player where known
// and every field in the order it came as a JSON list of [name, value] pairs. The secret key
// is the one field not kept. WAL with synchronous=NORMAL: a stored request survives a crash of
// the process. One connection, used under a lock.
class GmStore {
public:
    static std::unique_ptr<GmStore> Open(const std::filesystem::path& file, std::string& error);
    ~GmStore();
    GmStore(const GmStore&) = delete;
    GmStore& operator=(const GmStore&) = delete;

    // The player id of this device for this game, registered now if it is new.
    std::optional<int64_t> RegisterPlayer(int32_t gameId, const std::string& deviceId,
                                          std::string& error);
    bool IsPlayer(int32_t gameId, int64_t playerId);
    // `kind` must be one of the service's endpoint names (it names the table).
    bool Record(std::string_view kind, int32_t gameId, std::optional<int64_t> playerId,
                const Fields& fields, std::string& error);

private:
    explicit GmStore(sqlite3* db) : _db(db) {}
    bool Execute(const char* sql, std::string& error);
    sqlite3_stmt* Prepare(const std::string& sql, std::string& error);
    sqlite3_stmt* InsertInto(std::string_view kind, std::string& error);

    sqlite3* _db;
    std::map<std::string, sqlite3_stmt*, std::less<>> _statements;  // by SQL text
    std::mutex _mutex;
};

}  // namespace GmServer
