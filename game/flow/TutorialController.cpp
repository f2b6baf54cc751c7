#include "game/flow/TutorialController.h"

#include "engine/platform/Log.h"

namespace Game::Scripts::Utility::Tutorials {

namespace {

std::string TypeName(TutorialType type) {
    switch (type) {
        case TutorialType::Tap:
            return "Tap";
        case TutorialType::Drag:
            return "Drag";
    }
    return std::to_string(static_cast<int32_t>(type));
}

}  // namespace

void TutorialController::Play(TutorialType type, std::function<void()> onComplete,
                              const std::string& text, float speedMultiplier) {
    if (_activeTutorial) {
        Engine::Log::Error("There is a tutorial which is currently running!");
        return;
    }
    Engine::Ref<TutorialBase> hint;
    _tutorialDictionary.TryGetValue(type, hint);
    if (!hint) {
        Engine::Log::Error("There is not a tutorial with type: " + TypeName(type));
        return;
    }
    _activeTutorial = hint;
    Engine::Ref<TutorialController> self(this);
    hint->Animate(
        [self, onComplete = std::move(onComplete)] {
            if (self) self->_activeTutorial = nullptr;
            if (onComplete) onComplete();
        },
        text, speedMultiplier);
}

void TutorialController::StopActiveTutorial() {
    if (_activeTutorial) {
        _activeTutorial->OnFinish();
    } else {
        Engine::Log::Warning("There is not an active tutorial!");
    }
}

}  // namespace Game::Scripts::Utility::Tutorials
