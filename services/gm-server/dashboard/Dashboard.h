#pragma once

#include <memory>

#include "services/gm-server/GmStore.h"
#include "services/gm-server/ServerConfig.h"
#include "services/gm-server/dashboard/DashboardApi.h"
#include "services/gm-server/dashboard/StoreQueries.h"
#include "services/gm-server/dashboard/StoreSettings.h"

namespace GmServer {

// The studio's dashboard of one service process: its API over the store's figures and
// settings, for the config's games.
class Dashboard {
public:
    Dashboard(const ServerConfig& config, DashboardAuth::Settings access, GmStore& store);

    DashboardApi& Api() { return _api; }

private:
    StoreQueries _queries;
    StoreSettings _settings;
    DashboardApi _api;
};

}  // namespace GmServer
