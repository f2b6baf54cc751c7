/*
 * Answers the dashboard's questions by summing the running totals in the dash_ tables, and reads
 * one player's raw reports from the report tables. Each method runs its queries one after another
 * and gives nothing at the first that fails, with the reason left in `error`; an unknown player is
 * instead a null value. Rows arrive as optional texts, which Int and Real turn into numbers, and
 * are then assembled into JSON values. FunnelRows is shared by Funnel, for one group or all
 * players, and by AbTests, which calls it once per group. DeletePlayer is the one method that
 * changes the store.
 */
#include "services/gm-server/dashboard/StoreQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/StrictJson.h"
#include "services/gm-server/dashboard/DashboardFacts.h"

namespace GmServer {

namespace {

using Engine::Value;

// Must agree with the day length used when the totals are written, or the day numbers compared
// here would not match the stored ones.
constexpr int64_t DaySeconds = 24 * 3600;

// NULL becomes 0. This matters for sums, since SUM over no rows is NULL in SQL.
int64_t Int(const SqlValue& value) {
    return value ? std::strtoll(value->c_str(), nullptr, 10) : 0;
}

double Real(const SqlValue& value) {
    return value ? std::strtod(value->c_str(), nullptr) : 0.0;
}

// "2027-01-04" for a day counted from 1970-01-01 (the proleptic Gregorian calendar).
std::string DayText(int64_t day) {
    // Moves the origin to 0000-03-01. With years starting in March, the leap day is the last day
    // of a year and does not shift the months. Day 0 gives z = 719468.
    const int64_t z = day + 719468;
    // Eras are 400-year cycles of 146097 days. Division in C++ truncates toward zero, so a
    // negative z is shifted first to round down. Day 0 falls in era 4, on its day 135080.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far before dividing by 365: (135080 - 92 + 3 - 0) / 365 =
    // 369 for day 0.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // The day within the year that starts on 1 March, from 0: 135080 - (134685 + 92 - 3) = 306 for
    // day 0.
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0. The 153 days of each five-month run from March give the
    // factor: (5 * 306 + 2) / 153 = 10, which is January.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the March before, so the calendar year is
    // one higher: 369 + 1600 + 1 = 1970.
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[80];  // room for any value in each field, as the compiler checks
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d));
    return text;
}

// Builds the name from the number in the form progress reports use: 7 becomes "L007" and 1234
// becomes "L1234".
std::string StepName(int64_t level) {
    char text[32];
    std::snprintf(text, sizeof text, "L%03lld", static_cast<long long>(level));
    return text;
}

// The SQL condition and parameters that pick one A/B group, or every player.
struct GroupFilter {
    std::string sql;
    SqlParams params;
};

// The parameters stand in the order of the question marks in the SQL text. A query that adds a
// condition must put it after this text and append its parameter with With.
GroupFilter Filter(int32_t game, std::optional<DashboardQueries::AbGroup> group) {
    if (!group) return {"game_id = ?", {int64_t{game}}};
    return {"game_id = ? AND ab_test_id = ? AND ab_group = ?",
            {int64_t{game}, int64_t{group->abTestId}, int64_t{group->group}}};
}

SqlParams With(SqlParams params, const SqlParams& more) {
    params.insert(params.end(), more.begin(), more.end());
    return params;
}

// The smallest run time that `share` of the runs took at most (nearest rank).
Value Percentile(const std::vector<std::pair<int, int64_t>>& buckets, int64_t runs, double share) {
    // Without runs there is no percentile, so the answer is null rather than 0 seconds.
    if (runs <= 0) return Value();
    // Five runs at a share of 0.5 give rank 3. With 2 runs in bucket 10 and 3 in bucket 30, the
    // count reaches 2 and then 5, so the answer is 30 seconds. The buckets must come in ascending
    // order for this to hold.
    const auto rank = static_cast<int64_t>(std::ceil(share * static_cast<double>(runs)));
    int64_t seen = 0;
    for (const auto& [bucket, count] : buckets) {
        seen += count;
        if (seen >= rank) return DashboardFacts::BucketSeconds(bucket);
    }
    // Reached only if `runs` is more than the counts add up to; back() needs at least one bucket.
    return DashboardFacts::BucketSeconds(buckets.back().first);
}

// Joins three sets of sums by level: the level counters, the run times, and the players who have
// stopped coming. Each query runs only if the one before succeeded, so `error` keeps the first
// failure.
std::optional<Engine::Value::List> FunnelRows(SqlDatabase& db, int32_t game,
                                              std::optional<DashboardQueries::AbGroup> group,
                                              int64_t nowSeconds, std::string& error) {
    const GroupFilter filter = Filter(game, group);
    const std::optional<SqlRows> levels =
        db.Run("SELECT level, SUM(started), SUM(passed), SUM(runs) FROM dash_levels WHERE " +
                   filter.sql + " GROUP BY level ORDER BY level",
               filter.params, error);
    const std::optional<SqlRows> times =
        levels ? db.Run("SELECT level, bucket, SUM(runs) FROM dash_level_times WHERE " +
                            filter.sql + " GROUP BY level, bucket ORDER BY level, bucket",
                        filter.params, error)
               : std::nullopt;
    // The first day that still counts as recent. If GoneAfterDays were 7 and today day 100, this
    // would be 94, and players last seen on day 93 or earlier would be gone.
    const int64_t goneBefore = nowSeconds / DaySeconds - StoreQueries::GoneAfterDays + 1;
    const std::optional<SqlRows> stopped =
        times ? db.Run("SELECT levels_passed, COUNT(*) FROM dash_players WHERE " + filter.sql +
                           " AND last_day < ? GROUP BY levels_passed",
                       With(filter.params, {goneBefore}), error)
              : std::nullopt;
    // One check covers all three queries, because a failure of an earlier one leaves this empty
    // too.
    if (!stopped) return std::nullopt;

    struct Level {
        int64_t started = 0, passed = 0, runs = 0, stopped = 0;
        std::vector<std::pair<int, int64_t>> buckets;
    };
    // A level gets an entry if any of the three results names it, so one that gone players reached
    // but nobody started still appears, with zero starts. The map also puts the rows in level
    // order.
    std::map<int64_t, Level> byLevel;
    for (const SqlRow& row : *levels) {
        Level& l = byLevel[Int(row[0])];
        l.started = Int(row[1]);
        l.passed = Int(row[2]);
        l.runs = Int(row[3]);
    }
    for (const SqlRow& row : *times)
        byLevel[Int(row[0])].buckets.emplace_back(static_cast<int>(Int(row[1])), Int(row[2]));
    // A gone player stopped at the level after the furthest one passed.
    for (const SqlRow& row : *stopped)
        byLevel[Int(row[0]) + 1].stopped = Int(row[1]);

    Engine::Value::List rows;
    for (const auto& [level, l] : byLevel) {
        Value row = Value::Map{};
        row.Set("level", level);
        row.Set("step", StepName(level));
        row.Set("started", l.started);
        row.Set("passed", l.passed);
        // Null when nobody started the level, as a rate of 0 would read as everybody failing.
        row.Set("passRate", l.started > 0 ? Value(static_cast<double>(l.passed) /
                                                  static_cast<double>(l.started))
                                          : Value());
        row.Set("runs", l.runs);
        // The rank is taken from the sum of the buckets themselves, so that Percentile finds it
        // within them.
        int64_t timed = 0;
        for (const auto& bucket : l.buckets)
            timed += bucket.second;
        row.Set("medianSeconds", Percentile(l.buckets, timed, 0.5));
        row.Set("p90Seconds", Percentile(l.buckets, timed, 0.9));
        row.Set("stoppedHere", l.stopped);
        rows.push_back(std::move(row));
    }
    return rows;
}

// NULL, unreadable text and anything but a list all become an empty list, so Field can call AsList
// on the result without a check.
Value FieldsValue(const SqlValue& text) {
    std::string parseError;
    std::optional<Value> fields =
        text ? Engine::StrictJson::Read(*text, "fields", parseError) : std::nullopt;
    if (!fields || !fields->IsList()) return Value::List{};
    return std::move(*fields);
}

// The fields are a list of [name, value] pairs, and the first pair with the name wins. The pointer
// leads into `fields` and is valid only as long as that value lives unchanged.
const Value* Field(const Value& fields, std::string_view name) {
    for (const Value& pair : fields.AsList()) {
        if (pair.IsList() && pair.AsList().size() == 2 && pair.AsList()[0].IsString() &&
            pair.AsList()[0].AsString() == name)
            return &pair.AsList()[1];
    }
    return nullptr;
}

}  // namespace

// Each report kind becomes part of a table name, "report_" + kind. Table names cannot be bound as
// parameters, so the kinds must be plain identifiers set by the program and never text from a
// request.
StoreQueries::StoreQueries(SqlDatabase& database, std::vector<std::string> reportKinds)
    : _database(database), _reportKinds(std::move(reportKinds)) {}

std::optional<Value> StoreQueries::Overview(int32_t game, int days, int64_t nowSeconds,
                                            std::string& error) {
    const int64_t today = nowSeconds / DaySeconds;
    // The range includes today: 7 days up to day 100 start at day 94.
    const int64_t first = today - days + 1;
    const SqlParams gameOnly{int64_t{game}};
    const auto players =
        _database.Run("SELECT COUNT(*) FROM dash_players WHERE game_id = ?", gameOnly, error);
    const auto dayRows =
        players ? _database.Run(
                      "SELECT day, SUM(new_players), SUM(active_players), SUM(sessions),"
                      " SUM(session_seconds) FROM dash_days WHERE game_id = ?"
                      " AND day >= ? GROUP BY day ORDER BY day",
                      {int64_t{game}, first}, error)
                : std::nullopt;
    // These totals cover the game's whole history, unlike the day rows above, which are limited to
    // the requested range.
    const auto totals = dayRows ? _database.Run(
                                      "SELECT SUM(sessions), SUM(session_seconds) FROM dash_days"
                                      " WHERE game_id = ?",
                                      gameOnly, error)
                                : std::nullopt;
    const auto ads = totals ? _database.Run(
                                  "SELECT format, SUM(impressions), SUM(revenue) FROM dash_ads"
                                  " WHERE game_id = ? GROUP BY format ORDER BY format",
                                  gameOnly, error)
                            : std::nullopt;
    const auto payments = ads ? _database.Run(
                                    "SELECT COUNT(*), SUM(payments), SUM(amount) FROM dash_payments"
                                    " WHERE game_id = ?",
                                    gameOnly, error)
                              : std::nullopt;
    if (!payments) return std::nullopt;

    // Points into dayRows, which must stay unchanged while the day list is built.
    std::map<int64_t, const SqlRow*> byDay;
    for (const SqlRow& row : *dayRows)
        byDay[Int(row[0])] = &row;
    Value::List dayList;
    int64_t activeToday = 0;
    // Walks over the days rather than the rows, so a day without reports still gets an entry with
    // zeros and the list has no gaps.
    for (int64_t day = first; day <= today; ++day) {
        const auto it = byDay.find(day);
        const SqlRow* row = it == byDay.end() ? nullptr : it->second;
        const int64_t sessions = row ? Int((*row)[3]) : 0;
        Value entry = Value::Map{};
        entry.Set("day", DayText(day));
        entry.Set("newPlayers", row ? Int((*row)[1]) : 0);
        entry.Set("activePlayers", row ? Int((*row)[2]) : 0);
        entry.Set("sessions", sessions);
        entry.Set("meanSessionSeconds",
                  sessions > 0 ? Value(Real((*row)[4]) / static_cast<double>(sessions)) : Value());
        // Stays 0 when today has no row yet.
        if (day == today && row) activeToday = Int((*row)[2]);
        dayList.push_back(std::move(entry));
    }
    Value::List adList;
    double revenue = 0;
    for (const SqlRow& row : *ads) {
        Value entry = Value::Map{};
        entry.Set("format", row[0].value_or(""));
        entry.Set("impressions", Int(row[1]));
        entry.Set("revenue", Real(row[2]));
        revenue += Real(row[2]);
        adList.push_back(std::move(entry));
    }
    // An aggregate query without GROUP BY returns one row even when nothing matches, so front()
    // holds; its sums are then NULL and read as 0. The same goes for the player count and the
    // totals.
    const SqlRow& paid = payments->front();
    Value paymentsValue = Value::Map{};
    // dash_payments has one row per paying player, so its row count is the number of players who
    // paid.
    paymentsValue.Set("players", Int(paid[0]));
    paymentsValue.Set("count", Int(paid[1]));
    paymentsValue.Set("amount", Real(paid[2]));
    const int64_t sessions = Int(totals->front()[0]);

    Value result = Value::Map{};
    result.Set("players", Int(players->front()[0]));
    result.Set("activeToday", activeToday);
    result.Set("sessions", sessions);
    result.Set(
        "meanSessionSeconds",
        sessions > 0 ? Value(Real(totals->front()[1]) / static_cast<double>(sessions)) : Value());
    result.Set("adRevenue", revenue);
    result.Set("days", std::move(dayList));
    result.Set("ads", std::move(adList));
    result.Set("payments", std::move(paymentsValue));
    return result;
}

std::optional<Value> StoreQueries::Funnel(int32_t game, std::optional<AbGroup> group,
                                          int64_t nowSeconds, std::string& error) {
    std::optional<Value::List> rows = FunnelRows(_database, game, group, nowSeconds, error);
    if (!rows) return std::nullopt;
    Value result = Value::Map{};
    // Sent along with the levels because stoppedHere depends on this limit.
    result.Set("goneAfterDays", GoneAfterDays);
    result.Set("levels", std::move(*rows));
    return result;
}

std::optional<Value> StoreQueries::AbTests(int32_t game, int64_t nowSeconds, std::string& error) {
    // Test 0 stands for players outside a test and is left out. The order by test is what lets the
    // loop below gather the groups of a test side by side.
    const auto groups = _database.Run(
        "SELECT ab_test_id, ab_group, COUNT(*), AVG(levels_passed) FROM dash_players"
        " WHERE game_id = ? AND ab_test_id <> 0 GROUP BY ab_test_id, ab_group"
        " ORDER BY ab_test_id, ab_group",
        {int64_t{game}}, error);
    const auto sessions =
        groups ? _database.Run(
                     "SELECT ab_test_id, ab_group, SUM(sessions), SUM(session_seconds)"
                     " FROM dash_days WHERE game_id = ? AND ab_test_id <> 0"
                     " GROUP BY ab_test_id, ab_group",
                     {int64_t{game}}, error)
               : std::nullopt;
    if (!sessions) return std::nullopt;
    // Sessions and seconds by test and group, since the second query may lack a group that the
    // first one has.
    std::map<std::pair<int64_t, int64_t>, std::pair<int64_t, int64_t>> sessionsOf;
    for (const SqlRow& row : *sessions)
        sessionsOf[{Int(row[0]), Int(row[1])}] = {Int(row[2]), Int(row[3])};

    Value::List tests;
    for (const SqlRow& row : *groups) {
        const int64_t test = Int(row[0]), number = Int(row[1]), players = Int(row[2]);
        // Each group costs three further queries, and a failure in one of them gives up the whole
        // answer.
        std::optional<Value::List> funnel = FunnelRows(
            _database, game, AbGroup{static_cast<int32_t>(test), static_cast<int32_t>(number)},
            nowSeconds, error);
        if (!funnel) return std::nullopt;
        // The [] operator adds a pair of zeros for a group that has players but no day rows.
        const auto [count, seconds] = sessionsOf[{test, number}];
        Value entry = Value::Map{};
        entry.Set("group", number);
        entry.Set("players", players);
        entry.Set("sessions", count);
        entry.Set("sessionsPerPlayer",
                  players > 0 ? static_cast<double>(count) / static_cast<double>(players) : 0.0);
        entry.Set(
            "meanSessionSeconds",
            count > 0 ? Value(static_cast<double>(seconds) / static_cast<double>(count)) : Value());
        entry.Set("meanLevelsPassed", Real(row[3]));
        entry.Set("funnel", std::move(*funnel));
        // Opens a new test when the number changes: rows for (3, 0), (3, 1) and (5, 0) give test 3
        // with two groups and test 5 with one. The check for an empty list comes first because
        // back() needs an element.
        if (tests.empty() || tests.back().Find("abTestId")->AsInt() != test) {
            Value testValue = Value::Map{};
            testValue.Set("abTestId", test);
            testValue.Set("groups", Value::List{});
            tests.push_back(std::move(testValue));
        }
        Value& last = tests.back();
        // The list is copied out, extended and stored back under the same key.
        Value::List list = last.Find("groups")->AsList();
        list.push_back(std::move(entry));
        last.Set("groups", std::move(list));
    }
    Value result = Value::Map{};
    result.Set("tests", std::move(tests));
    return result;
}

std::optional<Value> StoreQueries::Player(int32_t game, const PlayerKey& key, std::string& error) {
    // The player id takes precedence when the key holds both; the device id is used only without
    // it.
    const auto found = key.playerId ? _database.Run(
                                          "SELECT id, device_id, registered_at FROM players"
                                          " WHERE game_id = ? AND id = ?",
                                          {int64_t{game}, *key.playerId}, error)
                                    : _database.Run(
                                          "SELECT id, device_id, registered_at FROM players"
                                          " WHERE game_id = ? AND device_id = ?",
                                          {int64_t{game}, key.deviceId.value_or("")}, error);
    if (!found) return std::nullopt;
    // An empty result is an answer, null, and not a failure, which callers can tell from the
    // nullopt above.
    if (found->empty()) return Value();
    // Taken from the row because a search by device id does not know it yet.
    const int64_t playerId = Int(found->front()[0]);
    const auto group = _database.Run(
        "SELECT ab_test_id, ab_group FROM dash_players WHERE game_id = ? AND player_id = ?",
        {int64_t{game}, playerId}, error);
    if (!group) return std::nullopt;

    struct Report {
        std::string at, kind;
        int64_t id;
        Value fields;
    };
    std::vector<Report> reports;
    for (const std::string& kind : _reportKinds) {
        const auto rows = _database.Run("SELECT received_at, id, fields FROM report_" + kind +
                                            " WHERE game_id = ? AND player_id = ? ORDER BY id",
                                        {int64_t{game}, playerId}, error);
        if (!rows) return std::nullopt;
        for (const SqlRow& row : *rows)
            reports.push_back(Report{row[0].value_or(""), kind, Int(row[1]), FieldsValue(row[2])});
    }
    // The times are compared as text, so received_at needs a form whose text order is its time
    // order. Being stable, the sort leaves reports of the same time in the order of the kinds and,
    // within a kind, of their ids.
    std::stable_sort(reports.begin(), reports.end(),
                     [](const Report& a, const Report& b) { return a.at < b.at; });

    Value::List steps, sessions, all;
    for (const Report& report : reports) {
        if (report.kind == "updatePlayerProgress") {
            const Value* progress = Field(report.fields, "progress");
            std::string parseError;
            // The steps are JSON text inside a field of the report, so they need a second parse;
            // unreadable text just adds no steps.
            const std::optional<Value> list =
                progress && progress->IsString()
                    ? Engine::StrictJson::Read(progress->AsString(), "progress", parseError)
                    : std::nullopt;
            for (const Value& step : list && list->IsList() ? list->AsList() : Value::List{}) {
                // The members are shown as the client sent them, with null for an absent one, and
                // are not filtered or averaged as they are for the totals.
                const auto member = [&](const char* name) {
                    const Value* v = step.Find(name);
                    return v ? *v : Value();
                };
                Value entry = Value::Map{};
                entry.Set("at", report.at);
                entry.Set("step", member("stepName"));
                entry.Set("count", member("stepCount"));
                entry.Set("duration", member("stepDuration"));
                entry.Set("status", member("status"));
                steps.push_back(std::move(entry));
            }
        }
        if (report.kind == "updateSession") {
            const Value* duration = Field(report.fields, "duration");
            Value entry = Value::Map{};
            entry.Set("at", report.at);
            // A missing duration, or one that is not a string, is shown as null.
            entry.Set("duration",
                      duration && duration->IsString()
                          ? Value(int64_t{std::strtoll(duration->AsString().c_str(), nullptr, 10)})
                          : Value());
            sessions.push_back(std::move(entry));
        }
        // Every report goes into this list, including those already shown as steps or sessions.
        Value entry = Value::Map{};
        entry.Set("at", report.at);
        entry.Set("kind", report.kind);
        entry.Set("fields", report.fields);
        all.push_back(std::move(entry));
    }
    Value result = Value::Map{};
    result.Set("playerId", playerId);
    result.Set("deviceId", found->front()[1].value_or(""));
    result.Set("createdAt", found->front()[2].value_or(""));
    // A player without a row in dash_players, such as one registered before that table existed, is
    // shown as outside a test.
    result.Set("abTestId", group->empty() ? 0 : Int(group->front()[0]));
    result.Set("abTestGroup", group->empty() ? 0 : Int(group->front()[1]));
    result.Set("steps", std::move(steps));
    result.Set("sessions", std::move(sessions));
    result.Set("reports", std::move(all));
    return result;
}

// Runs all the deletes on one session and stops at the first that fails. The callback fills
// `deleted` and `known`, which are read only once With has succeeded.
std::optional<Value> StoreQueries::DeletePlayer(int32_t game, int64_t playerId,
                                                std::string& error) {
    Value deleted = Value::Map{};
    bool known = false;
    const bool done = _database.With(
        true,
        [&](SqlSession& session) {
            const SqlParams player{int64_t{game}, playerId};
            // RETURNING 1 gives one row per deleted row, so the size of the result is the count.
            // Tables that held nothing of the player are left out of the answer.
            const auto remove = [&](const std::string& table, const std::string& column) {
                const auto rows = session.Run("DELETE FROM " + table + " WHERE game_id = ? AND " +
                                                  column + " = ? RETURNING 1",
                                              player, error);
                if (rows && !rows->empty()) deleted.Set(table, static_cast<int64_t>(rows->size()));
                return rows.has_value();
            };
            for (const std::string& kind : _reportKinds) {
                if (!remove("report_" + kind, "player_id")) return false;
            }
            // These are the dashboard tables with a player_id column. The sharded totals hold no
            // player ids and keep what the player once added to them.
            for (const char* table :
                 {"dash_players", "dash_active", "dash_level_players", "dash_payments"}) {
                if (!remove(table, "player_id")) return false;
            }
            // This table names the player in `id`, not `player_id`.
            if (!remove("players", "id")) return false;
            // The entry exists only if a row was deleted from `players`, so it tells whether the
            // player was known.
            known = deleted.Find("players") != nullptr;
            return true;
        },
        error);
    if (!done) return std::nullopt;
    if (!known) return Value();
    Value result = Value::Map{};
    result.Set("playerId", playerId);
    result.Set("deleted", std::move(deleted));
    return result;
}

}  // namespace GmServer
