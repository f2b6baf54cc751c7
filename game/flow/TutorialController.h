/*
 * Keeps the table of hints and the one now running, which Play sets and the hint's closing clears.
 */
#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "foundation/singleton/SerializableDictionary.h"
#include "foundation/singleton/SingletonBehaviour.h"
#include "game/flow/TutorialBase.h"

namespace Game::Scripts::Utility::Tutorials {

// Plays at most one hint at a time, chosen by type from its table.
class TutorialController : public KorvexUtils::SingletonBehaviour<TutorialController> {
public:
    // onComplete runs after the hint has closed; when Play refuses the request, the callback is
    // dropped without being called.
    void Play(TutorialType type, std::function<void()> onComplete = {},
              const std::string& text = "", float speedMultiplier = 1);
    void StopActiveTutorial();

    static void RegisterSettings(Engine::ComponentTypeBuilder<TutorialController> type);

private:
    KorvexUtils::SerializableDictionary<TutorialType, Engine::Ref<TutorialBase>>
        _tutorialDictionary;

    // Null while no hint is running, which is what lets Play start one.
    Engine::Ref<TutorialBase> _activeTutorial;
};

}  // namespace Game::Scripts::Utility::Tutorials
