#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace GmServerTests {

// The two engines a store runs on: the tests of the store and the service run on both.
enum class StoreEngine { Sqlite, Postgresql };

inline const auto BothEngines = ::testing::Values(StoreEngine::Sqlite, StoreEngine::Postgresql);

// "Sqlite", "Postgresql": the suffix of each test's name ("*/Postgresql" selects those).
std::string EngineName(const ::testing::TestParamInfo<StoreEngine>& info);

// A new, empty store of the engine: an SQLite file in `dir`, or a new database of the test
// program's PostgreSQL cluster. Empty, with the reason in `error`, when it cannot be had.
std::string FreshStore(StoreEngine engine, const std::filesystem::path& dir, std::string& error);

}  // namespace GmServerTests
