#pragma once

#include "services/gm-server/GmStore.h"
#include "services/gm-server/ServerConfig.h"
#include "services/gm-server/dashboard/SettingsEditor.h"

namespace GmServer {

// The dashboard's settings edits, kept in the store (the settings every process answers
// with) together with a change-log row, in one transaction. The version a change is made
// from is the number of the last change-log row.
class StoreSettings : public SettingsEditor {
public:
    StoreSettings(const ServerConfig& config, GmStore& store) : _config(config), _store(store) {}

    std::optional<Engine::Value> Current(std::string& error) override;
    Outcome Apply(const Engine::Value& change, std::string& error) override;
    std::optional<Engine::Value> Changes(int limit, std::string& error) override;

private:
    const ServerConfig& _config;
    GmStore& _store;
};

}  // namespace GmServer
