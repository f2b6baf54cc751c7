#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "game/autoplay/LevelSolver.h"

namespace Game::Scripts::Behaviours {
class LevelBehaviour;
}
namespace Game::Scripts::Models {
struct ShopItem;
}
namespace Game::Scripts::Screens {
class GameOverPanelParams;
}

namespace Game::Autoplay {

// Aim headings that win each level, by level name.
using Solutions = std::map<std::string, Solution>;

// Searches the winning headings of every named level, each in a world of its own; a level
// without a solution is left out (the bot then aims straight ahead). Run it before the
// game's own world exists: the levels' scene singletons would meet.
Solutions SolveLevels(const std::vector<std::string>& names);

// A player made of scripted touches for the running game: at every stop of the character it
// aims with the level's solved headings and releases; on the game-over panel it presses the
// button. Call BeforeFrame before each frame of the current world.
class AutoplayBot {
public:
    explicit AutoplayBot(Solutions solutions);

    // When set, before each shot the bot buys the cheapest item of the shop the coins pay
    // for (through the shop's own purchase) and tells this of it once it is stored.
    std::function<void(const Scripts::Models::ShopItem& item)> Bought;

    void BeforeFrame();

private:
    struct Touch {
        enum Kind { Down, Move, Up } kind;
        Engine::Vector2 at;
    };
    enum class Phase { Watching, Touching, ShotLeaving, ShotFlying, Settling };

    void Watch();
    void StartShot();
    void BuyCheapest();
    bool PressGameOverButton();
    int DeadRunTriggers() const;

    Solutions _solutions;
    Phase _phase = Phase::Watching;
    std::deque<Touch> _touches;
    Engine::Ref<Scripts::Behaviours::LevelBehaviour> _level;
    size_t _shot = 0;
    int _readyFrames = 0;
    int _waitFrames = 0;
    int _runTriggersBefore = 0;
    // The game-over record whose button was pressed.
    std::weak_ptr<Scripts::Screens::GameOverPanelParams> _pressedFor;
    int _panelFrames = 0;  // frames the game-over panel has been read before its press
};

}  // namespace Game::Autoplay
