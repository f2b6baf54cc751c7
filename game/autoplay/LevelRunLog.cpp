/*
 * Builds one record per level run from three game events: the start opens a record, shots add to
 * it and the end completes and stores it. The running flag ties them together, so shots and ends
 * outside a started run are ignored. Format and Summary turn the stored records into text.
 */
#include "game/autoplay/LevelRunLog.h"

#include "game/combat/PlayerBehaviour.h"
#include "game/flow/InGameController.h"
#include "game/model/PlayerData.h"

namespace Game::Autoplay {

using Scripts::Behaviours::PlayerBehaviour;
using Scripts::Controllers::InGameController;
using Scripts::Models::PlayerData;

LevelRunLog::LevelRunLog()
    : _gameStarted(InGameController::GameStarted.Connect(this, &LevelRunLog::OnGameStarted)),
      _gameEnded(InGameController::GameEnded.Connect(this, &LevelRunLog::OnGameEnded)),
      _shootFired(PlayerBehaviour::ShootFired.Connect(this, &LevelRunLog::OnShootFired)) {}

void LevelRunLog::OnGameStarted() {
    // A start without an end before it discards the unfinished record.
    _current = LevelRunRecord();
    _current.level = PlayerData::Instance().PlayerLevel();
    if (InGameController* run = InGameController::Instance())
        _current.name = run->CurrentLevelName();
    _coinsAtStart = PlayerData::Instance().CurrencyAmount();
    _running = true;
}

void LevelRunLog::OnShootFired() {
    if (_running) ++_current.shots;
}

void LevelRunLog::OnGameEnded(bool success) {
    if (!_running) return;
    _running = false;
    _current.success = success;
    // The gain is the balance now less the balance at the start, so coins spent during the run
    // lower it.
    _current.coins = PlayerData::Instance().CurrencyAmount() - _coinsAtStart;
    _runs.push_back(_current);
    // Called after the record is stored, so a listener that reads Runs finds it there.
    if (OnRunFinished) OnRunFinished(_runs.back());
}

std::string LevelRunLog::Format(const LevelRunRecord& run) {
    return "level " + std::to_string(run.level) + "  " + run.name + "  " +
           (run.success ? "won" : "lost") + "  shots " + std::to_string(run.shots) + "  coins " +
           std::to_string(run.coins);
}

std::string LevelRunLog::Summary() const {
    int won = 0;
    std::int64_t coins = 0;
    for (const LevelRunRecord& run : _runs) {
        won += run.success;
        coins += run.coins;
    }
    // The size is cast to int to keep the subtraction signed like the count of wins.
    return std::to_string(_runs.size()) + " level runs: " + std::to_string(won) + " won, " +
           std::to_string(static_cast<int>(_runs.size()) - won) + " lost, " +
           std::to_string(coins) + " coins";
}

}  // namespace Game::Autoplay
