// The dashboard's answers on a big store, on SQLite (a file) and on a private PostgreSQL
// cluster (the tests' one): 100,000 players and 5 million progress steps (reports of ten steps,
// as the service stores them, and the dashboard's running totals that those reports add up
// to). Baseline: the funnel worked out from the stored reports themselves, which is what the
// totals save. RICOCHET_DASHBOARD_PLAYERS=N seeds fewer players (fifty steps each).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/StrictJson.h"
#include "foundation/json/JsonText.h"
#include "services/gm-server/GmStore.h"
#include "services/gm-server/dashboard/DashboardFacts.h"
#include "services/gm-server/dashboard/StoreQueries.h"
#include "tests/services/gm-server/PostgresCluster.h"
#include "tests/support/TempDir.h"

namespace {

using GmServer::SqlParam;
using GmServer::SqlParams;

// The one game id that the seeded rows carry and the benchmarks ask about.
constexpr int32_t Game = 1;
// Seconds in a day. Dates are handled as day numbers, so a day number times Day times 1000 is that
// day's start in milliseconds, the unit handed to TimeText.
constexpr int64_t Day = 24 * 3600;
// The fifty steps seeded per player make five reports at this size.
constexpr int StepsPerReport = 10;

// Text that is not a number reads as 0 through atoi and is raised to 1, so there is always at
// least one player.
int Players() {
    const char* text = std::getenv("RICOCHET_DASHBOARD_PLAYERS");
    return text ? std::max(1, std::atoi(text)) : 100'000;
}

// A fixed scramble of the bits, with unsigned multiplication that wraps on overflow. The same
// input always gives the same output, so both engines are seeded with the same pattern of players
// and runs and their figures can be compared.
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return x;
}

// Rows inserted many at a time: one statement per `batch` rows, the same on both engines.
class BulkInsert {
public:
    // The session is held by reference and must outlive this object, because the destructor still
    // writes to it. `columns` must equal the number of columns named in `head`.
    BulkInsert(GmServer::SqlSession& session, std::string head, int columns)
        : _session(session), _head(std::move(head)), _columns(columns) {}
    // Writes the last rows, which seldom fill a whole batch.
    ~BulkInsert() { Flush(); }

    // Appends the row's values to one flat list, in the column order of the head. The row must
    // have exactly `_columns` values: the placeholders are counted from `_columns` and `_rows`,
    // not from the values themselves.
    void Add(SqlParams row) {
        _params.insert(_params.end(), row.begin(), row.end());
        if (++_rows == Batch) Flush();
    }
    // Builds one statement with a group of placeholders per waiting row. With three columns and
    // two rows the head is followed by " VALUES (?, ?, ?), (?, ?, ?)", and six values are bound in
    // that order. An empty buffer returns early, since VALUES without a row is not valid SQL.
    void Flush() {
        if (_rows == 0) return;
        std::string sql = _head + " VALUES ";
        std::string tuple = "(";
        for (int c = 0; c < _columns; ++c)
            tuple += c ? ", ?" : "?";
        tuple += ")";
        for (int r = 0; r < _rows; ++r)
            sql += (r ? ", " : "") + tuple;
        // A failed statement is reported on stderr; its rows are dropped with the buffer and
        // seeding goes on with the next batch.
        std::string error;
        if (!_session.Run(sql, _params, error))
            std::fprintf(stderr, "seeding: %s\n", error.c_str());
        _params.clear();
        _rows = 0;
    }

private:
    // Both engines limit the parameters of one statement. The widest rows here have nine columns,
    // so a full batch binds 4,500.
    static constexpr int Batch = 500;
    GmServer::SqlSession& _session;
    std::string _head;
    int _columns;
    SqlParams _params;
    int _rows = 0;
};

// Players who each play some levels, losing some runs, over thirty days before `today`.
void Seed(GmServer::GmStore& store, int players, int64_t today) {
    // Totals are summed in memory while the players are generated and written once at the end, one
    // row per key. The key here is test, group and level.
    std::map<std::tuple<int64_t, int64_t, int64_t>, std::array<int64_t, 3>>
        levels;  // started, passed, runs
    // Runs per test, group, level and duration bucket.
    std::map<std::tuple<int64_t, int64_t, int64_t, int64_t>, int64_t> times;
    // The key is day number and group.
    std::map<std::pair<int64_t, int64_t>, std::array<int64_t, 4>> days;  // new, active, sessions, s
    std::string error;
    store.Database().With(
        true,
        [&](GmServer::SqlSession& session) {
            // These inserters live through the whole player loop, so each table fills its own
            // batches independently of the others.
            BulkInsert registered(session,
                                  "INSERT INTO players (game_id, device_id, registered_at)", 3);
            BulkInsert reports(session,
                               "INSERT INTO report_updatePlayerProgress (received_at, game_id,"
                               " player_id, fields, digest)",
                               5);
            BulkInsert dashPlayers(session,
                                   "INSERT INTO dash_players (game_id, player_id, first_day,"
                                   " last_day, ab_test_id, ab_group, levels_passed)",
                                   7);
            BulkInsert levelPlayers(
                session, "INSERT INTO dash_level_players (game_id, level, player_id, passed)", 4);
            BulkInsert active(session, "INSERT INTO dash_active (game_id, day, player_id)", 3);
            for (int64_t p = 1; p <= players; ++p) {
                // Every varying trait of the player derives from this hash: the first day from h %
                // 30, the length of stay from the bits above the lowest eight, and the runs from h
                // plus the step number.
                const uint64_t h = Mix(static_cast<uint64_t>(p));
                // Odd ids go to group 2 and even ids to group 1, which splits the players evenly.
                const int64_t group = p % 2 + 1;
                // The first day falls between today - 30 and today - 1. The last is up to seven
                // days later but never after today: a start at today - 3 with a stay of 5 is cut
                // to today.
                const int64_t first = today - 30 + static_cast<int64_t>(h % 30);
                const int64_t last = std::min(today, first + static_cast<int64_t>((h >> 8) % 8));
                registered.Add({int64_t{Game}, "device-" + std::to_string(p),
                                GmServer::GmStore::TimeText(first * Day * 1000)});
                // About fifty steps: a few losses before each pass, the last level not passed.
                std::vector<std::string> steps;
                int64_t level = 1;
                int64_t passedUpTo = 0;
                for (int step = 0; step < 50; ++step) {
                    const uint64_t r = Mix(h + static_cast<uint64_t>(step));
                    // Two residues of five pass, so about 40% of the runs do. Step 49 is always a
                    // loss, which leaves the player on a level that is started but not passed:
                    // after the loop `level` is passedUpTo + 1.
                    const bool passed = step < 49 && r % 5 < 2;
                    // Durations grow with the level: at level 3 with r % 40 of 12 the run takes 8
                    // + 12 + 3 = 23 seconds.
                    const int64_t seconds = 8 + static_cast<int64_t>(r % 40) + level;
                    // Adding 1000 and dropping the first digit pads the level to three digits, so
                    // level 7 becomes "L007". Fifty steps cannot reach a level beyond 50, well
                    // within that width.
                    steps.push_back(R"({"stepName":"L)" + std::to_string(1000 + level).substr(1) +
                                    R"(","stepCount":1,"stepDuration":)" + std::to_string(seconds) +
                                    R"(,"status":)" + (passed ? "1" : "0") + "}");
                    auto& totals = levels[{1, group, level}];
                    totals[2] += 1;
                    // Uses the same Bucket function as the dashboard's code, so the seeded buckets
                    // follow its boundaries.
                    times[{1, group, level, GmServer::DashboardFacts::Bucket(seconds)}] += 1;
                    if (passed) {
                        totals[1] += 1;
                        passedUpTo = level;
                        ++level;
                    }
                }
                // Started counts players, not runs, so it is raised once per level here rather
                // than in the step loop. A player with passedUpTo of 4 adds a start to levels 1 to
                // 5, and only the row for level 5 has passed as 0.
                for (int64_t l = 1; l <= level; ++l) {
                    levels[{1, group, l}][0] += 1;
                    levelPlayers.Add({int64_t{Game}, l, p, int64_t{l <= passedUpTo}});
                }
                // Cuts the steps into reports starting at 0, 10, 20, 30 and 40. The second bound
                // on k would keep a shorter last report within the list.
                for (std::size_t s = 0; s < steps.size(); s += StepsPerReport) {
                    std::string progress = "[";
                    for (std::size_t k = s; k < s + StepsPerReport && k < steps.size(); ++k)
                        progress += (k > s ? "," : "") + steps[k];
                    progress += "]";
                    // The progress array is stored as text inside the outer JSON, so a reader must
                    // parse twice. The order of the two pairs matters too: BM_FunnelFromTheReports
                    // takes progress by its position.
                    const std::string json = KorvexUtils::JsonText::Write(
                        Engine::Value::List{Engine::Value::List{"playerId", std::to_string(p)},
                                            Engine::Value::List{"progress", progress}});
                    // The digest joins player and first step, such as "7-40", and so differs for
                    // every report.
                    reports.Add({GmServer::GmStore::TimeText(last * Day * 1000), int64_t{Game}, p,
                                 json, std::to_string(p) + "-" + std::to_string(s)});
                }
                dashPlayers.Add({int64_t{Game}, p, first, last, int64_t{1}, group, passedUpTo});
                // A player is new once, on the first day, but active on each day up to and
                // including the last.
                days[{first, group}][0] += 1;
                for (int64_t d = first; d <= last; ++d) {
                    active.Add({int64_t{Game}, d, p});
                    auto& day = days[{d, group}];
                    day[1] += 1;
                    // Two sessions per active day, each of 120 to 319 seconds, so a player adds
                    // 240 to 638 seconds a day.
                    day[2] += 2;
                    day[3] += 2 * (120 + static_cast<int64_t>(h % 200));
                }
            }
            // The totals can be written only now, when every player has been added to the maps.
            // Each key gets a single row, in shard 0.
            BulkInsert levelRows(session,
                                 "INSERT INTO dash_levels (game_id, ab_test_id, ab_group, level,"
                                 " shard, started, passed, runs)",
                                 8);
            for (const auto& [key, t] : levels)
                levelRows.Add({int64_t{Game}, std::get<0>(key), std::get<1>(key), std::get<2>(key),
                               int64_t{0}, t[0], t[1], t[2]});
            BulkInsert timeRows(session,
                                "INSERT INTO dash_level_times (game_id, ab_test_id, ab_group,"
                                " level, bucket, shard, runs)",
                                7);
            for (const auto& [key, runs] : times)
                timeRows.Add({int64_t{Game}, std::get<0>(key), std::get<1>(key), std::get<2>(key),
                              std::get<3>(key), int64_t{0}, runs});
            BulkInsert dayRows(session,
                               "INSERT INTO dash_days (game_id, day, ab_test_id, ab_group,"
                               " shard, new_players, active_players, sessions,"
                               " session_seconds)",
                               9);
            for (const auto& [key, d] : days)
                dayRows.Add(
                    {int64_t{Game}, key.first, int64_t{1}, key.second, int64_t{0}, d[0], d[1], d[2],
                     d[3]});
            // The inserters are destroyed as the lambda returns, which flushes their partial
            // batches while the session is still in use by With.
            return true;
        },
        error);
    if (!error.empty()) std::fprintf(stderr, "seeding: %s\n", error.c_str());
}

// One seeded database with what is needed to query it. Members are destroyed in reverse order, so
// the queries go before the store they are built on, and the store before the folder that holds
// its SQLite file.
struct Store {
    TestSupport::TempDir dir;
    std::unique_ptr<GmServer::GmStore> store;
    std::unique_ptr<GmServer::StoreQueries> queries;
    int64_t now = 0;
};

// Seeds each engine's store on first use and keeps it until the program ends. The library may call
// a benchmark function several times while it settles the iteration count, and every benchmark
// here shares the data, so seeding again each time would dominate the run.
Store& Seeded(bool postgresql) {
    static std::map<bool, std::unique_ptr<Store>> stores;
    std::unique_ptr<Store>& slot = stores[postgresql];
    if (slot) return *slot;
    slot = std::make_unique<Store>();
    std::string error;
    const std::string location = postgresql
                                     ? GmServerTests::PostgresCluster::Shared().FreshDatabase()
                                     : (slot->dir.path() / "gm.sqlite").string();
    slot->store = GmServer::GmStore::Open(location, error);
    if (!slot->store) {
        std::fprintf(stderr, "no store: %s\n", error.c_str());
        // Without a store no benchmark on this engine could run, so the program stops here.
        std::abort();
    }
    // Taken once, in seconds, and reused by the queries, so they keep asking about the day the
    // data was seeded for even if the run passes midnight.
    slot->now = slot->store->NowMilliseconds() / 1000;
    Seed(*slot->store, Players(), slot->now / Day);
    // Gives PostgreSQL's planner statistics on the freshly loaded tables, without which it could
    // choose its plans from poor estimates.
    if (postgresql) slot->store->Database().Run("ANALYZE", {}, error);
    slot->queries = std::make_unique<GmServer::StoreQueries>(
        slot->store->Database(),
        std::vector<std::string>{"initialize", "updatePlayerProgress", "updateSession", "payment"});
    return *slot;
}

// Runs one question per iteration against the engine chosen by the argument, 1 for PostgreSQL and
// 0 for SQLite. `ask` returns an empty optional on failure and leaves the reason in the error
// string. The store is fetched before the loop, so seeding is not timed.
template <typename Ask>
void Answer(benchmark::State& state, Ask ask) {
    Store& s = Seeded(state.range(0) == 1);
    for (auto _ : state) {
        std::string error;
        std::optional<Engine::Value> answer = ask(s, error);
        if (!answer) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(answer);
    }
    state.SetLabel(state.range(0) == 1 ? "postgresql" : "sqlite");
}

void BM_Overview(benchmark::State& state) {
    Answer(state, [](Store& s, std::string& e) { return s.queries->Overview(Game, 30, s.now, e); });
}
void BM_Funnel(benchmark::State& state) {
    Answer(state, [](Store& s, std::string& e) {
        return s.queries->Funnel(Game, std::nullopt, s.now, e);
    });
}
void BM_AbTests(benchmark::State& state) {
    Answer(state, [](Store& s, std::string& e) { return s.queries->AbTests(Game, s.now, e); });
}
void BM_Player(benchmark::State& state) {
    Answer(state, [](Store& s, std::string& e) {
        GmServer::DashboardQueries::PlayerKey key;
        // An id from the middle of the seeded range, 50,000 by default.
        key.playerId = Players() / 2;
        return s.queries->Player(Game, key, e);
    });
}

// Baseline: players started and passed per level, from every stored progress report.
void BM_FunnelFromTheReports(benchmark::State& state) {
    Answer(state, [](Store& s, std::string& e) -> std::optional<Engine::Value> {
        // Brings every report of the game to the client, 500,000 rows with the default player
        // count, and does the counting here instead of in SQL.
        const auto rows = s.store->Database().Run(
            "SELECT player_id, fields FROM report_updatePlayerProgress WHERE game_id = ?",
            {int64_t{Game}}, e);
        if (!rows) return std::nullopt;
        std::map<int64_t, std::map<int64_t, bool>> passedBy;  // level -> player -> passed
        for (const auto& row : *rows) {
            std::string parseError;
            const auto fields = Engine::StrictJson::Read(*row[1], "fields", parseError);
            // Takes the second pair, progress, and parses its text as JSON in turn. This relies on
            // the order in which Seed wrote the pairs.
            const auto steps = Engine::StrictJson::Read(fields->AsList()[1].AsList()[1].AsString(),
                                                        "progress", parseError);
            const int64_t player = std::stoll(*row[0]);
            for (const Engine::Value& step : steps->AsList()) {
                // Drops the leading L; the zeros in front do not matter, so "L007" gives 7.
                const int64_t level = std::stoll(step.Find("stepName")->AsString().substr(1));
                // Looking the player up creates the entry as not passed, which is what counts the
                // level as started. Several runs of a level share one entry, and a pass is never
                // undone by a loss.
                bool& passed = passedBy[level][player];
                passed = passed || step.Find("status")->AsInt() == 1;
            }
        }
        Engine::Value::List levels;
        for (const auto& [level, players] : passedBy) {
            // Each entry adds 1 if passed and 0 if not. Three players of whom two passed level 4
            // give the row 4, 3, 2.
            int64_t passed = 0;
            for (const auto& entry : players)
                passed += entry.second;
            levels.push_back(
                Engine::Value::List{level, static_cast<int64_t>(players.size()), passed});
        }
        return Engine::Value(std::move(levels));
    });
}

// Each benchmark runs on SQLite with 0 and on PostgreSQL with 1.
BENCHMARK(BM_Overview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Funnel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbTests)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Player)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Held to a single iteration, since each one reads and parses the whole report table.
BENCHMARK(BM_FunnelFromTheReports)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
