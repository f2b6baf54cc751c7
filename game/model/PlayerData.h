#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/stats/StatMap.h"

namespace Game::Scripts::Models {

// The player's four persisted values, read and written through the stat store by key on every
// call. PlayerStats::Initialize(PlayerData::Stats()) must have run before any is read.
class PlayerData {
public:
    static PlayerData& Instance();

    // The declaration of the player's stats, built on first use in the running world: the
    // coin balance (0 and up), the level (1 and up), whether the first level has been finished
    // (false), the vibration and sound switches (true), and the shop's bought and worn items
    // (none: the free ones are worn).
    static std::shared_ptr<Plugins::VelStats::StatMap> Stats();

    std::int32_t PlayerLevel() const;
    void SetPlayerLevel(std::int32_t value);
    std::int32_t CurrencyAmount() const;
    void SetCurrencyAmount(std::int32_t value);
    bool FirstLevelCompleted() const;
    void SetFirstLevelCompleted(bool value);
    bool Vibration() const;
    void SetVibration(bool value);
    // The "Sound" switch: off mutes every sound.
    bool Sound() const;
    void SetSound(bool value);
    // The ids of the shop's items bought, comma-separated, in the order they were bought.
    std::string OwnedItems() const;
    void SetOwnedItems(const std::string& value);
    // The id of the character colour and of the bullet trail worn; empty for the free ones.
    std::string EquippedColour() const;
    void SetEquippedColour(const std::string& value);
    std::string EquippedTrail() const;
    void SetEquippedTrail(const std::string& value);

private:
    PlayerData() = default;
};

}  // namespace Game::Scripts::Models
