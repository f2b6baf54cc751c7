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
};

}  // namespace Game::Scripts::Models
