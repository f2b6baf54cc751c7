#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/math/Vector2.h"

namespace Game::Scripts::Behaviours {
class PlayerBehaviour;
}

namespace Game::Autoplay {

// The centre of the screen, where scripted touches go down.
Engine::Vector2 ScreenCentre();
// Press, drag sideways by dx pixels in moves that the event system turns into drags, release.
void Swipe(Engine::World& world, float dx);
// The touch moves of Swipe after the press: out past the drag threshold, then to dx.
std::vector<float> SwipeMoves(float dx);
// Where the character aims, in degrees (0 = +z, positive clockwise seen from above).
float AimHeading(const Scripts::Behaviours::PlayerBehaviour* player);

// A level played from its data file in a world of its own, by scripted touches.
class LevelRun {
public:
    explicit LevelRun(std::string_view level);
    ~LevelRun();

    bool Loaded() const { return _level != nullptr; }
    Engine::World& world() { return *_world; }

    // Runs until a press starts an aim: the character stands at a waypoint, no bullet is in
    // flight and the level is still on. False when that does not come (the level is over).
    bool WaitUntilReady();
    // Turns the aim to `heading` degrees (0 = +z, positive clockwise seen from above) and
    // releases, then runs until no bullet is in flight.
    void Shoot(float heading);
    // When the level's end is decided, runs on until it has been reported (or `limit`
    // seconds have passed).
    void Finish(float limit = 3);

    // Completed's value once it has been raised.
    std::optional<bool> Outcome() const { return _outcome; }
    // Hit points of the living enemies.
    int RemainingHealth() const;
    float AimHeading() const;

private:
    void RunUntilNoBullets();

    std::unique_ptr<Engine::World> _world;
    Engine::GameObject* _level = nullptr;
    Game::Scripts::Behaviours::PlayerBehaviour* _player = nullptr;
    Engine::Event<bool>::Token _token = 0;
    std::optional<bool> _outcome;
};

}  // namespace Game::Autoplay
