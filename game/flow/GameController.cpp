#include "game/flow/GameController.h"

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Input.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/stats/PlayerStats.h"
#include "game/flow/CrossfadeBehaviour.h"
#include "game/flow/FrameworkCalls.h"
#include "game/flow/InGameController.h"
#include "game/model/GameContentTypes.h"
#include "game/model/NumberExtensions.h"
#include "game/model/PlayerData.h"
#include "navigation/Nav.h"

namespace Game::Scripts::Controllers {

using Behaviours::CrossfadeBehaviour;
using KorvexNavigation::Nav;
using Models::GameContentTypes;
using Models::PlayerData;
using Plugins::VelStats::PlayerStats;

void GameController::RegisterSettings(Engine::ComponentTypeBuilder<GameController>) {}

void GameController::SetIsInitialized(bool value) {
    if (_isInitialized == value) return;
    _isInitialized = value;
    Initialized.Raise(value);
}

void GameController::DoAfterInitialized(std::function<void()> action) {
    if (_isInitialized) {
        if (action) action();
        return;
    }
    // The event outlives the controller: a controller gone before it was initialized drops
    // its waiting actions when another one raises the event.
    Engine::Ref<GameController> self(this);
    Initialized.AddOnce(
        [self, action = std::move(action)](bool) {
            if (self && action) action();
        },
        [self](bool) { return !self || self->_isInitialized; });
}

void GameController::InsufficientFunds() {
    InsufficientFundOccured.Raise();
}

void GameController::OnAwake() {
    PlayerStats::Initialize(PlayerData::Stats());
    Engine::Audio::SetMuted(!PlayerData::Instance().Sound());
    Engine::Input::SetMultiTouchEnabled(false);
    if (KorvexNavigation::PanelManager* panels = Nav::Panel()) {
        panels->Open(GameContentTypes::LoadingPanel);
    }
    FrameworkCalls::DoAfterGmInitialized([self = Engine::Ref<GameController>(this)] {
        if (GameController* controller = self.get()) controller->InitializeGame();
    });
}

void GameController::InitializeGame() {
    SetIsInitialized(true);
    LoadMiniGame();
}

void GameController::LoadMiniGame() {
    auto loadLevel = [] {
        InGameController* run = InGameController::Instance();
        if (!run) return;
        run->Initialize([] {
            if (CrossfadeBehaviour* cover = CrossfadeBehaviour::Instance()) cover->EndTransition();
        });
    };
    // The previous level goes under the cover; its objects are destroyed at the end of the
    // frame, so the next level is built on the frame after.
    auto replaceLevel = [loadLevel] {
        InGameController* run = InGameController::Instance();
        if (!run || !run->CurrentLevel()) {
            loadLevel();
            return;
        }
        run->Dispose();
        KorvexCoroutine::CoroutineController::DoAfterGivenTime(0, loadLevel);
    };
    if (CrossfadeBehaviour* cover = CrossfadeBehaviour::Instance()) {
        cover->BeginTransition(replaceLevel);
    } else {
        replaceLevel();
    }
    _gameStarted = InGameController::GameStarted.Connect(this, &GameController::OnGameStarted);
    _gameEnded = InGameController::GameEnded.Connect(this, &GameController::OnGameEnded);
}

void GameController::OnGameStarted() {
    _gameStarted.Disconnect();
    FrameworkCalls::StartProgress();
}

void GameController::OnGameEnded(bool success) {
    _gameEnded.Disconnect();
    // The finished run is stored now and in one transaction: its reward, its level advance and
    // the progress tracker's level, so that a killed process neither loses the run nor pays
    // its reward twice, and the two level numbers stay equal.
    Engine::Preferences::Batch together(Engine::Preferences::Shared());
    PlayerData& player = PlayerData::Instance();
    if (!player.FirstLevelCompleted()) {
        FrameworkCalls::ReportFirstLevelCompleted();
        player.SetFirstLevelCompleted(true);
    }
    FrameworkCalls::StopProgress(success ? 1 : 0);
    if (success) {
        player.SetPlayerLevel(
            Helpers::Extensions::NumberExtensions::SaturatingAdd(player.PlayerLevel(), 1));
    }
    PlayerStats::SaveHeld();
    // The level is disposed of under the next run's cover (LoadMiniGame), not before it is
    // up, so that the empty scene never shows.
    if (KorvexNavigation::PanelManager* panels = Nav::Panel()) panels->Close();
    LoadMiniGame();
}

void GameController::OnApplicationPause(bool paused) {
    if (paused) PlayerStats::SaveDirtyStats();
}

void GameController::OnApplicationQuit() {
    PlayerStats::SaveDirtyStats();
}

}  // namespace Game::Scripts::Controllers
