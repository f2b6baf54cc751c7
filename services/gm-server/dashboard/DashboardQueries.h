#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace GmServer {

// The figures the dashboard shows, read from the service's store. Each answer is the JSON
// value its endpoint sends; nothing (with `error`) when the store failed.
class DashboardQueries {
public:
    struct AbGroup {
        int32_t abTestId = 0;
        int32_t group = 0;
    };
    struct PlayerKey {
        std::optional<int64_t> playerId;
        std::optional<std::string> deviceId;
    };

    virtual ~DashboardQueries() = default;

    // Players, days (new, active, sessions and their mean length) over the last `days`
    // days up to `nowSeconds`, ads by format, payments.
    virtual std::optional<Engine::Value> Overview(int32_t game, int days, int64_t nowSeconds,
                                                  std::string& error) = 0;
    // Per level: started, passed, pass rate, runs, median and p90 time, stopped here.
    virtual std::optional<Engine::Value> Funnel(int32_t game, std::optional<AbGroup> group,
                                                int64_t nowSeconds, std::string& error) = 0;
    // Each A/B test's groups side by side: players, sessions, the funnel.
    virtual std::optional<Engine::Value> AbTests(int32_t game, int64_t nowSeconds,
                                                 std::string& error) = 0;
    // One player's steps, sessions and reports in time order; null when there is none.
    virtual std::optional<Engine::Value> Player(int32_t game, const PlayerKey& key,
                                                std::string& error) = 0;
    // Deletes everything stored of one player: {"table": rows deleted}; null when unknown.
    virtual std::optional<Engine::Value> DeletePlayer(int32_t game, int64_t playerId,
                                                      std::string& error) = 0;
};

}  // namespace GmServer
