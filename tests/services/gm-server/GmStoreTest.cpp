#include <gtest/gtest.h>

#include <sqlite3.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/gm-server/GmStore.h"
#include "services/gm-server/SqlDatabase.h"
#include "tests/services/gm-server/StoreEngines.h"
#include "tests/support/TempDir.h"

namespace {

using GmServer::GmStore;
using GmServer::SqlRows;

// The store on each engine: its schema, its migrations and its use from several threads.
class GmStoreTest : public ::testing::TestWithParam<GmServerTests::StoreEngine> {
protected:
    void SetUp() override {
        std::string error;
        location = GmServerTests::FreshStore(GetParam(), dir.path(), error);
        ASSERT_FALSE(location.empty()) << error;
    }
    // The engine's database without the store's migrations.
    std::unique_ptr<GmServer::SqlDatabase> Raw() const {
        std::string error;
        auto database = GmServer::OpenSqlDatabase(location, 1, error);
        EXPECT_TRUE(database) << error;
        return database;
    }
    static std::vector<std::string> Column(const std::optional<SqlRows>& rows) {
        std::vector<std::string> values;
        for (const auto& row : rows.value_or(SqlRows()))
            values.push_back(row.at(0).value_or("NULL"));
        return values;
    }

    TestSupport::TempDir dir;
    std::string location;
};

TEST_P(GmStoreTest, TheSchemaIsMadeOnceAndItsVersionsAreKept) {
    std::string error;
    for (int open = 0; open < 2; ++open) {
        const auto store = GmStore::Open(location, error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->SchemaVersion(), 4);
        EXPECT_EQ(
            Column(store->Query("SELECT version FROM schema_version ORDER BY version", {}, error)),
            (std::vector<std::string>{"1", "2", "3", "4"}))
            << error;
        EXPECT_TRUE(store->Ping(error)) << error;
    }
}

// A migration that fails leaves the schema as it was before it: each one is a transaction.
TEST_P(GmStoreTest, AMigrationThatFailsIsRolledBackWhole) {
    std::string error;
    // The name the second migration gives its index, taken already.
    ASSERT_TRUE(Raw()->Run("CREATE TABLE progress_by_player (x INTEGER)", {}, error)) << error;
    EXPECT_FALSE(GmStore::Open(location, error));
    EXPECT_NE(error.find("cannot bring the schema to version 2"), std::string::npos) << error;
    const auto raw = Raw();
    EXPECT_EQ(Column(raw->Run("SELECT MAX(version) FROM schema_version", {}, error)),
              std::vector<std::string>{"1"});
    // Its first statements, which had run, are undone with it.
    EXPECT_FALSE(raw->Run("SELECT digest FROM report_updatePlayerProgress", {}, error));
    ASSERT_TRUE(raw->Run("DROP TABLE progress_by_player", {}, error)) << error;
    const auto store = GmStore::Open(location, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->SchemaVersion(), 4);
}

TEST_P(GmStoreTest, AStoreOfANewerServiceIsRefused) {
    std::string error;
    ASSERT_TRUE(GmStore::Open(location, error)) << error;
    ASSERT_TRUE(Raw()->Run("INSERT INTO schema_version VALUES (5, 'later')", {}, error)) << error;
    EXPECT_FALSE(GmStore::Open(location, error));
    EXPECT_NE(error.find("the schema's version 5 is newer than this service's 4"),
              std::string::npos)
        << error;
}

// Many threads of two processes (two stores on one database) register the same devices:
// each device gets one id, the ids run 1, 2, 3... on both engines.
TEST_P(GmStoreTest, ConcurrentRegistrationsGiveEachDeviceOneId) {
    std::string error;
    const auto first = GmStore::Open(location, error, 4);
    ASSERT_TRUE(first) << error;
    const auto second = GmStore::Open(location, error, 4);
    ASSERT_TRUE(second) << error;
    constexpr int Devices = 20, Threads = 8;
    std::vector<std::vector<int64_t>> ids(Threads, std::vector<int64_t>(Devices, 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            GmStore& store = t % 2 ? *first : *second;
            std::string threadError;
            for (int d = 0; d < Devices; ++d)
                ids[t][d] = store.RegisterPlayer(7, "device-" + std::to_string(d), threadError)
                                .value_or(-1);
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<int64_t> distinct;
    for (int d = 0; d < Devices; ++d) {
        for (int t = 1; t < Threads; ++t)
            EXPECT_EQ(ids[t][d], ids[0][d]) << "device " << d;
        distinct.insert(ids[0][d]);
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(Devices));
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), Devices);
    EXPECT_EQ(first->IsPlayer(7, Devices, error), std::optional<bool>(true));
    EXPECT_EQ(first->IsPlayer(8, 1, error), std::optional<bool>(false));
}

INSTANTIATE_TEST_SUITE_P(Engines, GmStoreTest, GmServerTests::BothEngines,
                         GmServerTests::EngineName);

// What only a database server does: end a connection under the store (a restart, an
// administrator). The request on it fails with the server's reason; the connection is made
// again for the next one, its statements prepared anew.
using GmPostgresStoreTest = GmStoreTest;

TEST_P(GmPostgresStoreTest, AConnectionTheServerEndedIsMadeAgain) {
    std::string error;
    const auto store = GmStore::Open(location, error, 1);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->RegisterPlayer(1, "d", error), 1) << error;
    ASSERT_TRUE(
        Raw()->Run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                   " WHERE datname = current_database() AND pid <> pg_backend_pid()",
                   {}, error))
        << error;
    EXPECT_FALSE(store->Ping(error));
    EXPECT_NE(error.find("terminat"), std::string::npos) << error;
    EXPECT_TRUE(store->Ping(error)) << error;
    EXPECT_EQ(store->RegisterPlayer(1, "d", error), 1) << error;
    EXPECT_EQ(store->RegisterPlayer(1, "e", error), 2) << error;
}

INSTANTIATE_TEST_SUITE_P(Engines, GmPostgresStoreTest,
                         ::testing::Values(GmServerTests::StoreEngine::Postgresql),
                         GmServerTests::EngineName);

// A database of the service's first release (its tables made as it made them, no versions)
// is adopted: its rows stay and the later migrations apply.
TEST(GmStoreFirstRelease, ItsDatabaseIsMigratedWithItsRows) {
    TestSupport::TempDir dir;
    const std::string file = (dir.path() / "old.sqlite").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE players (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " game_id INTEGER NOT NULL, device_id TEXT NOT NULL,"
                           " registered_at TEXT NOT NULL, UNIQUE (game_id, device_id));"
                           "INSERT INTO players (game_id, device_id, registered_at)"
                           " VALUES (42, 'old', '2026-12-01T00:00:00.000Z');"
                           "CREATE TABLE report_updatePlayerProgress (id INTEGER PRIMARY KEY,"
                           " received_at TEXT NOT NULL, game_id INTEGER NOT NULL,"
                           " player_id INTEGER, fields TEXT NOT NULL);"
                           "INSERT INTO report_updatePlayerProgress (received_at, game_id,"
                           " player_id, fields) VALUES ('2026-12-01T00:00:01.000Z', 42, 1, '[]');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::string error;
    const auto store = GmStore::Open(file, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->SchemaVersion(), 4);
    EXPECT_EQ(store->RegisterPlayer(42, "old", error), 1);
    EXPECT_EQ(store->RegisterPlayer(42, "new", error), 2);
    const auto progress = store->Query(
        "SELECT player_id, digest, repeat_of FROM report_updatePlayerProgress", {}, error);
    ASSERT_TRUE(progress) << error;
    ASSERT_EQ(progress->size(), 1u);
    EXPECT_EQ(progress->at(0), (GmServer::SqlRow{"1", std::nullopt, std::nullopt}));
}

}  // namespace
