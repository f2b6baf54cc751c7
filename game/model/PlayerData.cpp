/*
 * Gives typed access to the player's stored values. Declaration lists each stat with its key, type
 * and limits or default, and belongs to the running world. PlayerData itself holds no values: its
 * getters and setters go straight to PlayerStats by key, so the store must have been initialised
 * with Stats() first. SetSound is the one setter that also acts outside the store.
 */
#include "game/model/PlayerData.h"

#include <limits>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "foundation/stats/PlayerStats.h"
#include "foundation/stats/Stats.h"
#include "game/model/StatKeys.h"

namespace Game::Scripts::Models {

using Engine::System;
using Engine::World;
using Plugins::VelStats::PlayerStats;

namespace {

// One declaration per running world, which stands for the process, so that a fresh world (a
// new launch) starts from the declared defaults.
struct Declaration final : System {
    // Each key used by an accessor below is declared here with the matching type; a new value
    // needs both its line here and its accessors.
    explicit Declaration(World&) {
        using namespace Plugins::VelStats;
        constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
        stats->Add<IntStat>(StatKeys::CurrencyAmount, 0, kMax);
        stats->Add<IntStat>(StatKeys::PlayerLevel, 1, kMax);
        stats->Add<BoolStat>(StatKeys::FirstLevelCompleted, false);
        stats->Add<BoolStat>(StatKeys::Vibration, true);
        stats->Add<BoolStat>(StatKeys::Sound, true);
        stats->Add<StringStat>(StatKeys::OwnedItems, "");
        stats->Add<StringStat>(StatKeys::EquippedColour, "");
        stats->Add<StringStat>(StatKeys::EquippedTrail, "");
    }
    // Written below the constructor but initialised before its body runs, so the Add calls above
    // have a map to fill.
    std::shared_ptr<Plugins::VelStats::StatMap> stats =
        std::make_shared<Plugins::VelStats::StatMap>();
};

}  // namespace

PlayerData& PlayerData::Instance() {
    // One object for the process is enough even with several worlds, as it has no state of its
    // own.
    static PlayerData instance;
    return instance;
}

// The shared pointer keeps the map alive for its holder even after the world that built it is
// gone.
std::shared_ptr<Plugins::VelStats::StatMap> PlayerData::Stats() {
    return World::Current().GetSystem<Declaration>().stats;
}

std::int32_t PlayerData::PlayerLevel() const {
    return PlayerStats::Get<std::int32_t>(StatKeys::PlayerLevel);
}
void PlayerData::SetPlayerLevel(std::int32_t value) {
    PlayerStats::Set<std::int32_t>(StatKeys::PlayerLevel, value);
}

std::int32_t PlayerData::CurrencyAmount() const {
    return PlayerStats::Get<std::int32_t>(StatKeys::CurrencyAmount);
}
// Takes the new balance, not a change: buying for 30 with 50 coins stores 20.
void PlayerData::SetCurrencyAmount(std::int32_t value) {
    PlayerStats::Set<std::int32_t>(StatKeys::CurrencyAmount, value);
}

bool PlayerData::FirstLevelCompleted() const {
    return PlayerStats::Get<bool>(StatKeys::FirstLevelCompleted);
}
void PlayerData::SetFirstLevelCompleted(bool value) {
    PlayerStats::Set<bool>(StatKeys::FirstLevelCompleted, value);
}

bool PlayerData::Vibration() const {
    return PlayerStats::Get<bool>(StatKeys::Vibration);
}
void PlayerData::SetVibration(bool value) {
    PlayerStats::Set<bool>(StatKeys::Vibration, value);
}

bool PlayerData::Sound() const {
    return PlayerStats::Get<bool>(StatKeys::Sound);
}
void PlayerData::SetSound(bool value) {
    PlayerStats::Set<bool>(StatKeys::Sound, value);
    // Muting is the inverse of the switch. It is applied on this call alone; Sound() just reads
    // the store.
    Engine::Audio::SetMuted(!value);
}

std::string PlayerData::OwnedItems() const {
    return PlayerStats::Get<std::string>(StatKeys::OwnedItems);
}
// Replaces the whole list, so a caller that adds an item must pass the old ids as well.
void PlayerData::SetOwnedItems(const std::string& value) {
    PlayerStats::Set<std::string>(StatKeys::OwnedItems, value);
}

std::string PlayerData::EquippedColour() const {
    return PlayerStats::Get<std::string>(StatKeys::EquippedColour);
}
// Checks neither the id nor its ownership; Shop::Equipped does that when it reads the choice back.
void PlayerData::SetEquippedColour(const std::string& value) {
    PlayerStats::Set<std::string>(StatKeys::EquippedColour, value);
}

std::string PlayerData::EquippedTrail() const {
    return PlayerStats::Get<std::string>(StatKeys::EquippedTrail);
}
void PlayerData::SetEquippedTrail(const std::string& value) {
    PlayerStats::Set<std::string>(StatKeys::EquippedTrail, value);
}

}  // namespace Game::Scripts::Models
