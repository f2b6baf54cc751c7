/*
 * Turns stored requests into increments on the dash_ tables and defines those tables. Note is the
 * entry: it registers a player on "initialize", reads the player's group and shard back through
 * Known, and passes progress, sessions and payments to statements that add to running totals. The
 * statements of one call share one Writer, which runs nothing more after the first failure, so
 * Note's result is the Writer's final state. Distinct players are counted through inserts that do
 * nothing when the row exists: only the call that creates the row adds to the total. Report fields
 * that cannot be read are skipped without failing the call.
 */
#include "services/gm-server/dashboard/DashboardFacts.h"

#include <charconv>
#include <cmath>
#include <map>

#include "engine/core/StrictJson.h"

namespace GmServer::DashboardFacts {

namespace {

// Days are numbered by integer division of the time by this, so a new day begins at midnight UTC.
constexpr int64_t DayMilliseconds = 24 * 3600 * 1000;

// Gives nothing unless the entire text is one number: a null pointer, "", "12a", " 12" and a value
// beyond 64 bits all yield nothing, so the result of Find can be passed in unchecked.
std::optional<int64_t> Integer(const std::string* text) {
    if (text == nullptr || text->empty()) return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // from_chars stops at the first character it cannot use without reporting an error, so the end
    // must be compared too.
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

std::optional<double> Decimal(const std::string* text) {
    if (text == nullptr || text->empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // from_chars also accepts "inf" and "nan"; one such amount added to a running total would
    // spoil that sum for good.
    if (error != std::errc() || end != text->data() + text->size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// An absent or non-numeric member counts as 0, and a fraction is rounded to the nearest whole
// number with halves away from zero: 2.5 becomes 3.
int64_t MemberInt(const Engine::Value& object, const char* name) {
    const Engine::Value* v = object.Find(name);
    if (v == nullptr || !v->IsNumber()) return 0;
    return v->IsInt() ? v->AsInt() : static_cast<int64_t>(std::llround(v->AsDouble()));
}

// The level of a step named "L" and three or more digits; nothing for "GameStart" and others.
std::optional<int64_t> LevelOf(std::string_view step) {
    // "L001" is the shortest accepted form: "L01" is too short, and "L000" is turned away below
    // because levels start at 1.
    if (step.size() < 4 || step.front() != 'L') return std::nullopt;
    int64_t level = 0;
    const auto [end, error] = std::from_chars(step.data() + 1, step.data() + step.size(), level);
    if (error != std::errc() || end != step.data() + step.size() || level < 1) return std::nullopt;
    return level;
}

// Statements on one session, stopping at the first failure.
class Writer {
public:
    // Both references must outlive the writer; the error text goes straight into the caller's
    // string.
    Writer(SqlSession& session, std::string& error) : _session(session), _error(error) {}

    // The && skips the statement once _ok is false. PostgreSQL refuses further statements in a
    // transaction after one has failed, so going on would gain nothing and could hide the first
    // error.
    bool Run(const std::string& sql, const SqlParams& params) {
        return _ok && (_ok = _session.Run(sql, params, _error).has_value());
    }
    // True when the statement (with RETURNING) changed a row.
    bool Changed(const std::string& sql, const SqlParams& params) {
        // False means either that no row changed or that a statement failed; ok() tells the two
        // apart.
        if (!_ok) return false;
        const std::optional<SqlRows> rows = _session.Run(sql, params, _error);
        _ok = rows.has_value();
        return _ok && !rows->empty();
    }
    // Gives the first row only, and nothing both for an empty result and for a failure, so a
    // caller that needs the difference has to ask ok() afterwards.
    std::optional<SqlRow> Row(const std::string& sql, const SqlParams& params) {
        if (!_ok) return std::nullopt;
        const std::optional<SqlRows> rows = _session.Run(sql, params, _error);
        _ok = rows.has_value();
        if (!_ok || rows->empty()) return std::nullopt;
        return rows->front();
    }
    bool ok() const { return _ok; }

private:
    SqlSession& _session;
    std::string& _error;
    bool _ok = true;
};

// The totals that every report adds to are split in shards by player, so that the
// transactions of many players at once do not all wait for the same row's lock; the answers
// sum the shards.
constexpr int64_t Shards = 16;

// The group comes from registration and the shard from the player's id, so a player's later
// reports keep adding to the same group and shard.
struct Player {
    int64_t abTestId = 0;
    int64_t group = 0;
    int64_t lastDay = 0;
    int64_t shard = 0;
};

std::optional<Player> Known(Writer& w, int32_t game, int64_t player) {
    const std::optional<SqlRow> row = w.Row(
        "SELECT ab_test_id, ab_group, last_day FROM dash_players WHERE game_id = ? AND"
        " player_id = ?",
        {int64_t{game}, player});
    if (!row) return std::nullopt;
    const auto number = [&](std::size_t i) { return std::stoll(row->at(i).value_or("0")); };
    // Player 35 belongs to shard 3, since 35 % 16 = 3. Note uses the same formula for a player it
    // has just inserted, and the two must stay alike.
    return Player{number(0), number(1), number(2), player % Shards};
}

struct DayCounts {
    int64_t newPlayers = 0, activePlayers = 0, sessions = 0, seconds = 0;
};

// The first report for a key inserts the row; later ones add to it, with `excluded` standing for
// the values that could not be inserted. The conflict columns must match the table's primary key
// in Schema, or the database rejects the statement.
void AddToDay(Writer& w, int32_t game, int64_t day, const Player& p, const DayCounts& add) {
    w.Run(
        "INSERT INTO dash_days (game_id, day, ab_test_id, ab_group, shard, new_players,"
        " active_players, sessions, session_seconds) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (game_id, day, ab_test_id, ab_group, shard) DO UPDATE SET"
        " new_players = dash_days.new_players + excluded.new_players,"
        " active_players = dash_days.active_players + excluded.active_players,"
        " sessions = dash_days.sessions + excluded.sessions,"
        " session_seconds = dash_days.session_seconds + excluded.session_seconds",
        {int64_t{game}, day, p.abTestId, p.group, p.shard, add.newPlayers, add.activePlayers,
         add.sessions, add.seconds});
}

// What one report says of one level: its runs, whether one was passed, and their seconds.
struct LevelRuns {
    int64_t runs = 0;
    bool passed = false;
    std::map<int, int64_t> buckets;  // runs by bucket
};

void NoteSteps(Writer& w, int32_t game, int64_t player, const Player& p, const std::string* text) {
    std::string parseError;
    const std::optional<Engine::Value> steps =
        text ? Engine::StrictJson::Read(*text, "progress", parseError) : std::nullopt;
    // Missing or unreadable progress adds nothing and leaves the writer in order, so the rest of
    // the request's facts still count.
    if (!steps || !steps->IsList()) return;
    // Summed per level first, so a report costs a few statements per level it names however
    // many steps it holds, and in the order of the levels, so that transactions of several
    // processes take the rows' locks in one order.
    std::map<int64_t, LevelRuns> levels;
    for (const Engine::Value& step : steps->AsList()) {
        const Engine::Value* name = step.Find("stepName");
        const std::optional<int64_t> level =
            name && name->IsString() ? LevelOf(name->AsString()) : std::nullopt;
        const int64_t runs = MemberInt(step, "stepCount");
        // Dropping entries without a run also keeps the division below from dividing by zero.
        if (!level || runs < 1) continue;
        LevelRuns& l = levels[*level];
        l.runs += runs;
        l.passed = l.passed || MemberInt(step, "status") == 1;
        // Only the total time of an entry's runs is known, so each run gets the mean: a
        // stepDuration of 95 over a stepCount of 3 gives 31 whole seconds, and bucket 31 gains 3
        // runs.
        l.buckets[Bucket(MemberInt(step, "stepDuration") / runs)] += runs;
    }
    for (const auto& [level, l] : levels) {
        // RETURNING yields a row only when the insert took place, so `started` is true just for
        // the player's first report of this level. That row already holds `passed`, which the next
        // step relies on.
        const bool started = w.Changed(
            "INSERT INTO dash_level_players (game_id, level, player_id, passed)"
            " VALUES (?, ?, ?, ?) ON CONFLICT (game_id, level, player_id) DO NOTHING RETURNING 1",
            {int64_t{game}, level, player, int64_t{l.passed}});
        // A pass counts once per player: either the row was just created as passed, or the update
        // moves it from 0 to 1. The condition passed = 0 makes a repeated pass change nothing.
        const bool newlyPassed =
            l.passed && (started || w.Changed("UPDATE dash_level_players SET passed = 1"
                                              " WHERE game_id = ? AND level = ? AND player_id = ?"
                                              " AND passed = 0 RETURNING 1",
                                              {int64_t{game}, level, player}));
        w.Run(
            "INSERT INTO dash_levels (game_id, ab_test_id, ab_group, level, shard, started,"
            " passed, runs) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (game_id, ab_test_id,"
            " ab_group, level, shard) DO UPDATE SET"
            " started = dash_levels.started + excluded.started,"
            " passed = dash_levels.passed + excluded.passed,"
            " runs = dash_levels.runs + excluded.runs",
            {int64_t{game}, p.abTestId, p.group, level, p.shard, int64_t{started},
             int64_t{newlyPassed}, l.runs});
        // The map yields the buckets in ascending order, which keeps the order of row locks the
        // same within a level too.
        for (const auto& [bucket, runs] : l.buckets)
            w.Run(
                "INSERT INTO dash_level_times (game_id, ab_test_id, ab_group, level, bucket,"
                " shard, runs) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (game_id, ab_test_id,"
                " ab_group, level, bucket, shard) DO UPDATE SET"
                " runs = dash_level_times.runs + excluded.runs",
                {int64_t{game}, p.abTestId, p.group, level, int64_t{bucket}, p.shard, runs});
        // The condition lets the furthest level only rise. A report that passes levels 3 and 5
        // writes 3 and then 5, and a later pass of level 4 changes nothing.
        if (l.passed)
            w.Run(
                "UPDATE dash_players SET levels_passed = ? WHERE game_id = ? AND player_id = ?"
                " AND levels_passed < ?",
                {level, int64_t{game}, player, level});
    }
}

void NoteAd(Writer& w, int32_t game, int64_t shard, const std::string& format, int64_t impressions,
            double revenue) {
    // Skips records that would add nothing, while revenue reported without impressions is still
    // added.
    if (impressions <= 0 && revenue == 0) return;
    w.Run(
        "INSERT INTO dash_ads (game_id, format, shard, impressions, revenue) VALUES (?, ?, ?, ?,"
        " ?) ON CONFLICT (game_id, format, shard) DO UPDATE SET"
        " impressions = dash_ads.impressions + excluded.impressions,"
        " revenue = dash_ads.revenue + excluded.revenue",
        {int64_t{game}, format, shard, impressions, std::to_string(revenue)});
}

// Counts one session with its seconds, then the ads shown in it. The ads depend on the duration:
// without a positive one the whole report is left out of the totals.
void NoteSession(Writer& w, int32_t game, int64_t player, int64_t day, const Player& p,
                 const Fields& fields) {
    const std::optional<int64_t> seconds = Integer(Find(fields, "duration"));
    if (!seconds || *seconds <= 0) return;
    // The row in dash_active marks the player as seen that day, so a second session on the same
    // day adds to the sessions but not to the active players.
    const bool firstToday = w.Changed(
        "INSERT INTO dash_active (game_id, day, player_id) VALUES (?, ?, ?)"
        " ON CONFLICT (game_id, day, player_id) DO NOTHING RETURNING 1",
        {int64_t{game}, day, player});
    // For a 300-second session this adds 0 new players, 1 active player if it is the day's first,
    // 1 session and 300 seconds.
    AddToDay(w, game, day, p, DayCounts{0, int64_t{firstToday}, 1, *seconds});
    // Impression records, or the three counters of the legacy form.
    std::string parseError;
    const std::string* data = Find(fields, "impressionData");
    const std::optional<Engine::Value> container =
        data ? Engine::StrictJson::Read(*data, "impressionData", parseError) : std::nullopt;
    const Engine::Value* list = container ? container->Find("impressionDataList") : nullptr;
    if (list != nullptr && list->IsList()) {
        for (const Engine::Value& record : list->AsList()) {
            const Engine::Value* format = record.Find("f");
            const Engine::Value* revenue = record.Find("r");
            NoteAd(w, game, p.shard, format && format->IsString() ? format->AsString() : "",
                   MemberInt(record, "c"),
                   revenue && revenue->IsNumber() ? revenue->AsNumber() : 0);
        }
    }
    for (const auto& [field, format] :
         {std::pair{"rewardedWatched", "Rewarded Video"},
          std::pair{"interstitialWatched", "Fullscreen"}, std::pair{"bannerWatched", "Banner"}}) {
        // An absent counter gives nothing here, and a counter of 0 is dropped by NoteAd because
        // its revenue is 0 as well.
        if (const std::optional<int64_t> count = Integer(Find(fields, field)))
            NoteAd(w, game, p.shard, format, *count, 0);
    }
}

}  // namespace

// `rowIdColumn` is the complete definition of the id column of dash_setting_changes, the one table
// here without a key of its own. The primary keys double as the conflict targets of the upserts
// above, so a key and its statements must change together. The indexes that start with game_id and
// player_id serve lookups by player, such as a deletion, where the primary key has another column
// in between.
std::vector<std::string> Schema(std::string_view rowIdColumn) {
    const std::string key(rowIdColumn);
    return {
        "CREATE TABLE dash_players (game_id BIGINT NOT NULL, player_id BIGINT NOT NULL,"
        " first_day BIGINT NOT NULL, last_day BIGINT NOT NULL, ab_test_id BIGINT NOT NULL,"
        " ab_group BIGINT NOT NULL, levels_passed BIGINT NOT NULL,"
        " PRIMARY KEY (game_id, player_id))",
        "CREATE INDEX dash_players_by_level ON dash_players (game_id, levels_passed, last_day)",
        "CREATE INDEX dash_players_by_group ON dash_players (game_id, ab_test_id, ab_group)",
        "CREATE TABLE dash_days (game_id BIGINT NOT NULL, day BIGINT NOT NULL,"
        " ab_test_id BIGINT NOT NULL, ab_group BIGINT NOT NULL, shard BIGINT NOT NULL,"
        " new_players BIGINT NOT NULL, active_players BIGINT NOT NULL, sessions BIGINT NOT NULL,"
        " session_seconds BIGINT NOT NULL,"
        " PRIMARY KEY (game_id, day, ab_test_id, ab_group, shard))",
        "CREATE TABLE dash_active (game_id BIGINT NOT NULL, day BIGINT NOT NULL,"
        " player_id BIGINT NOT NULL, PRIMARY KEY (game_id, day, player_id))",
        "CREATE INDEX dash_active_by_player ON dash_active (game_id, player_id)",
        "CREATE TABLE dash_level_players (game_id BIGINT NOT NULL, level BIGINT NOT NULL,"
        " player_id BIGINT NOT NULL, passed BIGINT NOT NULL,"
        " PRIMARY KEY (game_id, level, player_id))",
        "CREATE INDEX dash_level_players_by_player ON dash_level_players (game_id, player_id)",
        "CREATE TABLE dash_levels (game_id BIGINT NOT NULL, ab_test_id BIGINT NOT NULL,"
        " ab_group BIGINT NOT NULL, level BIGINT NOT NULL, shard BIGINT NOT NULL,"
        " started BIGINT NOT NULL, passed BIGINT NOT NULL, runs BIGINT NOT NULL,"
        " PRIMARY KEY (game_id, ab_test_id, ab_group, level, shard))",
        "CREATE TABLE dash_level_times (game_id BIGINT NOT NULL, ab_test_id BIGINT NOT NULL,"
        " ab_group BIGINT NOT NULL, level BIGINT NOT NULL, bucket BIGINT NOT NULL,"
        " shard BIGINT NOT NULL, runs BIGINT NOT NULL,"
        " PRIMARY KEY (game_id, ab_test_id, ab_group, level, bucket, shard))",
        "CREATE TABLE dash_ads (game_id BIGINT NOT NULL, format TEXT NOT NULL,"
        " shard BIGINT NOT NULL, impressions BIGINT NOT NULL, revenue DOUBLE PRECISION NOT NULL,"
        " PRIMARY KEY (game_id, format, shard))",
        "CREATE TABLE dash_payments (game_id BIGINT NOT NULL, player_id BIGINT NOT NULL,"
        " payments BIGINT NOT NULL, amount DOUBLE PRECISION NOT NULL,"
        " PRIMARY KEY (game_id, player_id))",
        "CREATE TABLE dash_setting_changes (" + key +
            ", changed_at TEXT NOT NULL, section TEXT NOT NULL, before_value TEXT,"
            " after_value TEXT)",
    };
}

// Maps 0-119 seconds to buckets 0-119, 120-599 to 120-167, 600-3599 to 168-217, and anything
// longer to 218. For example, 137 seconds gives 120 + 17 / 10 = 121. Bucket numbers are stored in
// dash_level_times, so changing the ranges would alter the meaning of rows already there.
int Bucket(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds < 120) return static_cast<int>(seconds);
    if (seconds < 600) return 120 + static_cast<int>((seconds - 120) / 10);
    if (seconds < 3600) return 168 + static_cast<int>((seconds - 600) / 60);
    return 218;
}

// The inverse of Bucket gives the lower edge of the range: bucket 121 stands for 130 seconds,
// bucket 217 for 3540. Both functions must use the same limits.
int64_t BucketSeconds(int bucket) {
    if (bucket < 120) return bucket;
    if (bucket < 168) return 120 + (bucket - 120) * 10;
    if (bucket < 218) return 600 + (bucket - 168) * 60;
    return 3600;
}

// Returns false only when a statement failed; a request with nothing to count is a success.
bool Note(SqlSession& session, std::string_view kind, int32_t gameId,
          std::optional<int64_t> playerId, const Fields& fields, int64_t nowMilliseconds,
          Assignment assignment, std::string& error) {
    if (!playerId) return true;  // the performance report names the device only
    Writer w(session, error);
    const int64_t day = nowMilliseconds / DayMilliseconds;
    const int64_t game = gameId;
    if (kind == "initialize") {
        // A repeated "initialize" finds the row in place, so it neither counts a new player again
        // nor changes the group given the first time.
        if (w.Changed("INSERT INTO dash_players (game_id, player_id, first_day, last_day,"
                      " ab_test_id, ab_group, levels_passed) VALUES (?, ?, ?, ?, ?, ?, 0)"
                      " ON CONFLICT (game_id, player_id) DO NOTHING RETURNING 1",
                      {game, *playerId, day, day, int64_t{assignment.abTestId},
                       int64_t{assignment.group}}))
            AddToDay(w, gameId, day,
                     Player{assignment.abTestId, assignment.group, day, *playerId % Shards},
                     DayCounts{1, 0, 0, 0});
    }
    // Read after the insert above, so that a player registered by this very request is found.
    const std::optional<Player> player = Known(w, gameId, *playerId);
    // Known gives nothing for an unknown player and for a failed query alike; ok() is true for the
    // first and false for the second.
    if (!player) return w.ok();  // registered before the dashboard's tables existed
    // The last day only moves forward, and is written at most once a day per player. Any kind of
    // request that names a known player counts as being seen.
    if (player->lastDay < day)
        w.Run("UPDATE dash_players SET last_day = ? WHERE game_id = ? AND player_id = ?",
              {day, game, *playerId});
    if (kind == "updatePlayerProgress")
        NoteSteps(w, gameId, *playerId, *player, Find(fields, "progress"));
    if (kind == "updateSession") NoteSession(w, gameId, *playerId, day, *player, fields);
    if (kind == "payment") {
        // A missing or unreadable price still counts as a payment, with an amount of 0.
        w.Run(
            "INSERT INTO dash_payments (game_id, player_id, payments, amount)"
            " VALUES (?, ?, 1, ?) ON CONFLICT (game_id, player_id) DO UPDATE SET"
            " payments = dash_payments.payments + 1,"
            " amount = dash_payments.amount + excluded.amount",
            {game, *playerId, std::to_string(Decimal(Find(fields, "price")).value_or(0))});
    }
    return w.ok();
}

}  // namespace GmServer::DashboardFacts
