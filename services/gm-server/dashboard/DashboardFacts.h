#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/gm-server/FormBody.h"
#include "services/gm-server/SqlDatabase.h"

namespace GmServer::DashboardFacts {

// The dashboard's running totals, kept up to date as requests are stored, so that its
// answers cost the same on a store of millions of rows as on a small one. Days are UTC days
// since 1970; a player's A/B group is the one assigned when the player registered (0 and 0
// outside a test). The totals every report adds to (days, levels, times, ads) are split in
// shards by player, so that many transactions at once do not queue for one row's lock.
//   dash_players        (game, player): first and last day seen, group, furthest level passed
//   dash_days           (game, day, group): new players, active players, sessions, seconds
//   dash_active         (game, day, player): who was active that day (from sessions)
//   dash_level_players  (game, level, player): who started a level, and whether they passed
//   dash_levels         (game, group, level): players started, players passed, runs
//   dash_level_times    (game, group, level, bucket): runs by the seconds one run took
//   dash_ads            (game, format): impressions, revenue
//   dash_payments       (game, player): payments, amount
//   dash_setting_changes: the settings edited from the dashboard, with time, before and after
// The statements of the migration that makes them (the same on SQLite and PostgreSQL).
std::vector<std::string> Schema(std::string_view rowIdColumn);

struct Assignment {
    int32_t abTestId = 0;
    int32_t group = 0;
};

// Adds what one stored request says, inside the transaction that stored it. `kind` is the
// endpoint; `assignment` is the registering player's group (initialize only).
bool Note(SqlSession& session, std::string_view kind, int32_t gameId,
          std::optional<int64_t> playerId, const Fields& fields, int64_t nowMilliseconds,
          Assignment assignment, std::string& error);

// The bucket of a run of `seconds`, and the seconds a bucket stands for: whole seconds up to
// two minutes, then ten-second steps up to ten minutes, then minutes up to an hour.
int Bucket(int64_t seconds);
int64_t BucketSeconds(int bucket);

}  // namespace GmServer::DashboardFacts
