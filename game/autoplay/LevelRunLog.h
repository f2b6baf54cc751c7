#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Connection.h"

namespace Game::Autoplay {

// One finished level run of the game's cycle.
struct LevelRunRecord {
    std::int32_t level = 0;  // the player's level number during the run
    std::string name;        // the level list's entry
    bool success = false;
    int shots = 0;           // the character's shots
    std::int64_t coins = 0;  // coins added to the balance by the game-over panel
};

// Follows the game's level runs (start, shots, end) and records each finished one.
class LevelRunLog {
public:
    LevelRunLog();
    LevelRunLog(const LevelRunLog&) = delete;
    LevelRunLog& operator=(const LevelRunLog&) = delete;

    // Called with each run as it finishes.
    std::function<void(const LevelRunRecord&)> OnRunFinished;

    const std::vector<LevelRunRecord>& Runs() const { return _runs; }

    // "level 3  Line  won  shots 2  coins 142"
    static std::string Format(const LevelRunRecord& run);
    // "12 level runs: 11 won, 1 lost, 1620 coins"
    std::string Summary() const;

private:
    void OnGameStarted();
    void OnGameEnded(bool success);
    void OnShootFired();

    std::vector<LevelRunRecord> _runs;
    LevelRunRecord _current;
    std::int64_t _coinsAtStart = 0;
    bool _running = false;
    Engine::ScopedConnection _gameStarted, _gameEnded, _shootFired;
};

}  // namespace Game::Autoplay
