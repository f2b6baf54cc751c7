/*
 * Picks a hint from a table by type and runs it, refusing a second one while the first is active.
 * Play marks the hint active and hands it a callback that clears the mark once the hint has
 * closed. StopActiveTutorial just asks the hint to finish, so the mark is cleared later by that
 * same callback. The table is filled from settings, which store it as two parallel lists.
 */
#include "game/flow/TutorialController.h"

#include "engine/core/ComponentTypes.h"
#include "engine/platform/Log.h"

namespace Game::Scripts::Utility::Tutorials {

using Engine::BuildContext;
using Engine::ComponentTypeBuilder;
using Engine::ExpectedKind;
using Engine::Log;
using Engine::Ref;
using Engine::SettingError;
using Engine::SettingReader;
using Engine::Value;

namespace {

std::string TypeName(TutorialType type) {
    switch (type) {
        case TutorialType::Tap:
            return "Tap";
        case TutorialType::Drag:
            return "Drag";
    }
    // The table accepts any integer as a type, so a value outside the enum is shown as its number,
    // such as "5".
    return std::to_string(static_cast<int32_t>(type));
}

}  // namespace

void TutorialController::Play(TutorialType type, std::function<void()> onComplete,
                              const std::string& text, float speedMultiplier) {
    if (_activeTutorial) {
        Log::Error("There is a tutorial which is currently running!");
        return;
    }
    Ref<TutorialBase> hint;
    _tutorialDictionary.TryGetValue(type, hint);
    // Covers a type missing from the table as well as an entry whose hint is null.
    if (!hint) {
        Log::Error("There is not a tutorial with type: " + TypeName(type));
        return;
    }
    _activeTutorial = hint;
    Ref<TutorialController> self(this);
    hint->Animate(
        [self, onComplete = std::move(onComplete)] {
            // The mark is cleared before the caller's callback runs, so that callback may call
            // Play for the next hint.
            if (self) self->_activeTutorial = nullptr;
            if (onComplete) onComplete();
        },
        text, speedMultiplier);
}

void TutorialController::StopActiveTutorial() {
    if (_activeTutorial) {
        // This sets the hint's flag and does not close it yet; until the wait notices the flag,
        // Play still refuses a new hint.
        _activeTutorial->OnFinish();
    } else {
        Log::Warning("There is not an active tutorial!");
    }
}

void TutorialController::RegisterSettings(ComponentTypeBuilder<TutorialController> type) {
    // The table in its stored form: {"m_keys": [1, 0], "m_values": ["Hints/Drag", "Hints/Tap"]}.
    type.Custom("_tutorialDictionary",
                [](TutorialController& c, const Value& v, const BuildContext& ctx) -> SettingError {
                    if (!v.IsMap()) return ExpectedKind("a map", v);
                    std::vector<int> keys;
                    std::vector<TutorialBase*> values;
                    const Value* k = v.Find("m_keys");
                    const Value* h = v.Find("m_values");
                    if (!k || !h) return "expected the members 'm_keys' and 'm_values'";
                    if (auto e = SettingReader<std::vector<int>>::Read(*k, ctx, keys))
                        return "m_keys: " + *e;
                    if (auto e = SettingReader<std::vector<TutorialBase*>>::Read(*h, ctx, values))
                        return "m_values: " + *e;
                    // Keys and values pair up by index: in the form above, key 1 (Drag) gets
                    // "Hints/Drag" and key 0 (Tap) gets "Hints/Tap".
                    if (keys.size() != values.size())
                        return "'m_keys' and 'm_values' differ in length";
                    // The old table is cleared after the checks have passed, so a rejected setting
                    // leaves it unchanged.
                    c._tutorialDictionary.Clear();
                    // When a key is repeated, the later entry replaces the earlier one.
                    for (size_t i = 0; i < keys.size(); ++i)
                        c._tutorialDictionary[static_cast<TutorialType>(keys[i])] = values[i];
                    return std::nullopt;
                });
}

}  // namespace Game::Scripts::Utility::Tutorials
