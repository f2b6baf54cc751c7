/*
 * Builds the dashboard's parts from the config and the store, and hands the API the queries, the
 * settings, the configured game ids and a clock in whole seconds.
 */
#include "services/gm-server/dashboard/Dashboard.h"

#include <chrono>

#include "services/gm-server/Endpoints.h"

namespace GmServer {

namespace {

std::vector<std::string> ReportKinds() {
    std::vector<std::string> kinds;
    for (const Endpoint& endpoint : Endpoints())
        kinds.emplace_back(endpoint.name);
    return kinds;
}

std::vector<int32_t> Games(const ServerConfig& config) {
    std::vector<int32_t> games;
    for (const auto& [id, key] : config.secretKeys)
        games.push_back(id);
    return games;
}

}  // namespace

// The API keeps references to _queries and _settings, so both must be declared before it.
Dashboard::Dashboard(const ServerConfig& config, DashboardAuth::Settings access, GmStore& store)
    : _queries(store.Database(), ReportKinds()),
      _settings(config, store),
      _api(DashboardAuth(std::move(access)), _queries, _settings, Games(config),
           [&store] { return store.NowMilliseconds() / 1000; }) {}

}  // namespace GmServer
