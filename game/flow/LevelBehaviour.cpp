/*
 * Carries a level from waking to its announced end. Waking makes it the current level and starts
 * the drag hint, Initialize raises Started and sets the sky before it calls back, and Complete
 * records the decision at once but raises Completed after the delay. The LevelSuccess event of
 * EndGameBehaviour reaches Complete only while the level is enabled.
 */
#include "game/flow/LevelBehaviour.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentTypes.h"
#include "engine/effects/Materials.h"
#include "engine/effects/RenderSettings.h"
#include "foundation/routines/CoroutineController.h"
#include "game/flow/ConfettiBehaviour.h"
#include "game/flow/EndGameBehaviour.h"
#include "game/flow/TutorialController.h"
#include "game/model/Vibrations.h"

namespace Game::Scripts::Behaviours {

using Engine::ComponentTypeBuilder;
using Engine::RenderSettings;
using Utility::Tutorials::TutorialController;
using Utility::Tutorials::TutorialType;

void LevelBehaviour::Awake() {
    MakeCurrent();
    if (TutorialController* tutorials = TutorialController::Instance()) {
        tutorials->Play(
            TutorialType::Drag,
            [] {
                if (TutorialController* t = TutorialController::Instance()) t->StopActiveTutorial();
            },
            "Drag To Aim", 1.0f);
    }
}

void LevelBehaviour::OnEnable() {
    _levelSuccess = EndGameBehaviour::LevelSuccess.Connect(this, &LevelBehaviour::Complete);
}

void LevelBehaviour::OnDisable() {
    _levelSuccess.Disconnect();
}

void LevelBehaviour::Initialize(std::function<void()> onInitialized) {
    if (Started.HasListeners()) Started.Raise();
    RenderSettings::SetSkybox(_skybox);
    if (onInitialized) onInitialized();
}

void LevelBehaviour::Complete(bool isSuccess, float delayTime) {
    if (Finished) return;
    // Set before the delay starts, so that a loss arriving in the 0.5 s after a win is ignored and
    // InGameController::IsPlaying is false from here on.
    Finished = true;
    if (isSuccess) ConfettiBehaviour::Launch();
    KorvexCoroutine::CoroutineController::DoAfterGivenTime(
        delayTime,
        [isSuccess] {
            // Looked up when the delay is over, as the level may have been destroyed meanwhile;
            // the cue is then skipped, but Completed is still raised.
            if (LevelBehaviour* level = Instance())
                Engine::AudioSource::PlayCue(level->gameObject(), isSuccess ? "won" : "lost");
            if (isSuccess) Helpers::Vibrate(Helpers::VibrationMoment::Win);
            if (Completed.HasListeners()) Completed.Raise(isSuccess);
        },
        std::nullopt, false, true);
}

void LevelBehaviour::RegisterSettings(ComponentTypeBuilder<LevelBehaviour> type) {
    type.Field("_skybox", &LevelBehaviour::_skybox);
}

}  // namespace Game::Scripts::Behaviours
