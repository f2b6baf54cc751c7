#include "tests/services/gm-server/StoreEngines.h"

#include "tests/services/gm-server/PostgresCluster.h"

namespace GmServerTests {

std::string EngineName(const ::testing::TestParamInfo<StoreEngine>& info) {
    return info.param == StoreEngine::Sqlite ? "Sqlite" : "Postgresql";
}

std::string FreshStore(StoreEngine engine, const std::filesystem::path& dir, std::string& error) {
    if (engine == StoreEngine::Sqlite) return (dir / "gm.sqlite").string();
    PostgresCluster& cluster = PostgresCluster::Shared();
    std::string uri = cluster.FreshDatabase();
    if (uri.empty()) error = cluster.error();
    return uri;
}

}  // namespace GmServerTests
