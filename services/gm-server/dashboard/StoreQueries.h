#pragma once

#include <string>
#include <vector>

#include "services/gm-server/SqlDatabase.h"
#include "services/gm-server/dashboard/DashboardQueries.h"

namespace GmServer {

// The dashboard's figures from the store's tables: the running totals of DashboardFacts for
// the overview, the funnel and the A/B tests (a few small reads each), and the stored
// requests themselves for one player. The same SQL on SQLite and PostgreSQL.
class StoreQueries : public DashboardQueries {
public:
    // `reportKinds`: the endpoints whose requests have a report_<kind> table.
    StoreQueries(SqlDatabase& database, std::vector<std::string> reportKinds);

    // A player counts as gone when no report came for this many days.
    static constexpr int64_t GoneAfterDays = 3;

    std::optional<Engine::Value> Overview(int32_t game, int days, int64_t nowSeconds,
                                          std::string& error) override;
    std::optional<Engine::Value> Funnel(int32_t game, std::optional<AbGroup> group,
                                        int64_t nowSeconds, std::string& error) override;
    std::optional<Engine::Value> AbTests(int32_t game, int64_t nowSeconds,
                                         std::string& error) override;
    std::optional<Engine::Value> Player(int32_t game, const PlayerKey& key,
                                        std::string& error) override;
    std::optional<Engine::Value> DeletePlayer(int32_t game, int64_t playerId,
                                              std::string& error) override;

private:
    SqlDatabase& _database;
    std::vector<std::string> _reportKinds;
};

}  // namespace GmServer
