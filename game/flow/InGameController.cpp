/*
 * Runs one level at a time: Initialize picks a template by the player's level number, instantiates
 * it and raises GameStarted from the level's own callback. From then on the _levelCompleted
 * connection marks the run as open. The level's Completed event closes it and starts a routine
 * that shows the game-over panel, whose callback raises GameEnded; Restart closes it and raises
 * GameEnded(false) directly. Dispose is left to the caller, and GameController calls it before the
 * next Initialize.
 */
#include "game/flow/InGameController.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/platform/Log.h"
#include "foundation/routines/EnumeratorExtensions.h"
#include "foundation/routines/RoutineKind.h"
#include "foundation/stats/PlayerStats.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/LevelStartup.h"
#include "game/flow/TutorialController.h"
#include "game/model/GameContentTypes.h"
#include "game/model/GameOverPanelParams.h"
#include "game/model/PlayerData.h"
#include "navigation/Nav.h"

namespace Game::Scripts::Controllers {

using Behaviours::LevelBehaviour;
using KorvexNavigation::Nav;
using Models::GameContentTypes;
using Models::PlayerData;

namespace {

// Content errors are written whatever the loggers' switch: the game cannot play without them.
void ContentError(const std::string& text) {
    Engine::Log::Error("[InGameController]: " + text);
}

}  // namespace

void InGameController::RegisterSettings(Engine::ComponentTypeBuilder<InGameController> type) {
    type.Field("_levelList", &InGameController::_levelList);
}

void InGameController::OnAwake() {
    std::vector<std::string> playable;
    for (const std::string& name : _levelList) {
        if (Engine::Resources::Exists(LevelResourcePath(name))) {
            // Order is kept and gaps close up: of A, B, C without a resource for B, A and C stay,
            // and player level 2 plays C.
            playable.push_back(name);
        } else {
            ContentError("the level list names \"" + name + "\", but there is no resource " +
                         LevelResourcePath(name) + "; it is left out");
        }
    }
    _levelList = std::move(playable);
    if (_levelList.empty()) ContentError("the level list holds no playable level");
}

const Engine::Template* InGameController::GetLevelToLoad(int playerLevel) {
    if (_levelList.empty()) {
        ContentError("no level to load: the level list is empty");
        return nullptr;
    }
    // Level numbers start at 1; the stat store keeps them there, but a wide modulo keeps any
    // number inside the list.
    long long count = static_cast<long long>(_levelList.size());
    // With three levels, level 4 gives (3 % 3 + 3) % 3 = 0, the first again; level 0 gives (-1 +
    // 3) % 3 = 2, because C++ keeps the sign of -1 in the first remainder. Widening before the
    // subtraction keeps the lowest int from overflowing.
    long long index = ((static_cast<long long>(playerLevel) - 1) % count + count) % count;
    _currentLevelName = _levelList[static_cast<size_t>(index)];
    std::string error;
    const Engine::Template* level =
        Engine::Resources::TryLoad(LevelResourcePath(_currentLevelName), error);
    if (!level) ContentError(error);
    return level;
}

void InGameController::Initialize(std::function<void()> callback) {
    const Engine::Template* level = GetLevelToLoad(PlayerData::Instance().PlayerLevel());
    if (!level) return;
    Engine::GameObject* object = Engine::Instantiate(*level);
    LevelBehaviour* behaviour = object ? object->GetComponent<LevelBehaviour>() : nullptr;
    if (!behaviour) {
        if (object) {
            ContentError(LevelResourcePath(_currentLevelName) +
                         " has no LevelBehaviour at its root");
            Engine::Destroy(*object);
        }
        return;
    }
    // Set before the level's Initialize, which calls back before it returns: listeners of
    // GameStarted already find the level through CurrentLevel and IsPlaying.
    _currentLevel = behaviour;
    behaviour->Initialize([this, callback = std::move(callback)] {
        if (KorvexNavigation::PanelManager* panels = Nav::Panel()) {
            panels->ChangePanel(GameContentTypes::InGamePanel);
        }
        StartGame();
        if (callback) callback();
    });
}

void InGameController::Dispose() {
    if (LevelBehaviour* level = _currentLevel.get()) Engine::Destroy(level->gameObject());
    _currentLevel = nullptr;
}

void InGameController::StartGame() {
    // One subscription, however often a level run is started.
    _levelCompleted = LevelBehaviour::Completed.Connect(this, &InGameController::OnLevelCompleted);
    GameStarted.Raise();
}

bool InGameController::IsPlaying() const {
    const LevelBehaviour* level = _currentLevel.get();
    // Finished turns true when the level is decided, while Completed follows only after the delay;
    // checking both makes Restart refuse during that delay.
    return _levelCompleted.Connected() && level && !level->Finished;
}

bool InGameController::Restart() {
    if (!IsPlaying()) return false;
    // Disconnected before GameEnded is raised, so a late Completed cannot open the game-over panel
    // for this run, and a second Restart returns false until the next StartGame.
    _levelCompleted.Disconnect();
    StopTutorial();
    GameEnded.Raise(false);
    return true;
}

void InGameController::OnLevelCompleted(bool isSuccess) {
    EndGame(isSuccess);
    StopTutorial();
}

void InGameController::StopTutorial() {
    if (Utility::Tutorials::TutorialController* tutorials =
            Utility::Tutorials::TutorialController::Instance()) {
        tutorials->StopActiveTutorial();
    }
}

void InGameController::EndGame(bool success) {
    // One run starts one end routine: further Completed events find no listener here.
    _levelCompleted.Disconnect();
    KorvexCoroutine::EnumeratorExtensions::StartCoroutine(EndGameRoutine(success), false);
}

Engine::Routine InGameController::EndGameRoutine(bool success) {
    // The result is passed as a parameter, not captured: a coroutine copies its parameters into
    // its frame, while captures stay in the lambda object, which need not outlive the wait.
    return KorvexCoroutine::WithKind(
        KORVEX_ROUTINE_KIND(InGameController),
        [](bool isSuccess) -> Engine::Routine {
            co_yield Engine::Wait::Seconds(1);
            Engine::Log::Info("GameoverPanel");
            int score = Engine::Random::Range(100, 200);
            // The reward the panel credits is saved with the level advance when the run ends
            // (GameController::OnGameEnded), not alone by a periodic or pause save before.
            Plugins::VelStats::PlayerStats::HoldSaves();
            auto params = std::make_shared<Screens::GameOverPanelParams>(
                isSuccess, score, [isSuccess] { GameEnded.Raise(isSuccess); });
            if (KorvexNavigation::PanelManager* panels = Nav::Panel()) panels->ChangePanel(params);
        },
        success);
}

}  // namespace Game::Scripts::Controllers
