#pragma once

#include <string_view>

namespace Game::Scripts::Models {

// The keys under which the player's stats are declared and stored.
struct StatKeys {
    static constexpr std::string_view CurrencyAmount = "CurrencyAmount";
    static constexpr std::string_view PlayerLevel = "PlayerLevel";
    static constexpr std::string_view Vibration = "Vibration";
    static constexpr std::string_view Sound = "Sound";
    static constexpr std::string_view FirstLevelCompleted = "FirstLevelCompleted";
    // The shop's items the player bought (their ids, comma-separated) and the ids worn.
    static constexpr std::string_view OwnedItems = "OwnedItems";
    static constexpr std::string_view EquippedColour = "EquippedColour";
    static constexpr std::string_view EquippedTrail = "EquippedTrail";
};

}  // namespace Game::Scripts::Models
