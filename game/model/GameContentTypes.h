#pragma once

namespace Game::Scripts::Models {

// The content types under which the panel manager opens the game's panels.
struct GameContentTypes {
    static constexpr const char* GameOverPanel = "GameOverPanel";
    static constexpr const char* InGamePanel = "InGamePanel";
    static constexpr const char* LoadingPanel = "LoadingPanel";
};

}  // namespace Game::Scripts::Models
