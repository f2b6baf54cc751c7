#include "game/flow/GameTypes.h"

#include <iterator>

#include "engine/animation/AnimationTypes.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/ComponentTypes.h"
#include "engine/effects/EffectsTypes.h"
#include "engine/effects/Materials.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/flow/ConfettiBehaviour.h"
#include "game/flow/EndGameBehaviour.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/ObstacleBehaviour.h"
#include "game/flow/TutorialController.h"

namespace Game {

using namespace Scripts::Behaviours;
using namespace Scripts::Utility::Tutorials;
using Engine::ComponentTypes;
using Engine::SettingError;
using Engine::Value;

namespace {

// The game's own object layers, by number; the aim line looks through some of them.
constexpr const char* kLayerNames[] = {nullptr, nullptr, nullptr,  nullptr,  nullptr,   nullptr,
                                       nullptr, nullptr, "Bullet", "Player", "PowerUp", "Ragdoll"};

// The table in its stored form: {"m_keys": [1, 0], "m_values": ["Hints/Drag", "Hints/Tap"]}.
SettingError ReadTutorials(TutorialController& c, const Value& v, const Engine::BuildContext& ctx) {
    if (!v.IsMap()) return Engine::ExpectedKind("a map", v);
    std::vector<int> keys;
    std::vector<TutorialBase*> values;
    const Value* k = v.Find("m_keys");
    const Value* h = v.Find("m_values");
    if (!k || !h) return "expected the members 'm_keys' and 'm_values'";
    if (auto e = Engine::SettingReader<std::vector<int>>::Read(*k, ctx, keys))
        return "m_keys: " + *e;
    if (auto e = Engine::SettingReader<std::vector<TutorialBase*>>::Read(*h, ctx, values)) {
        return "m_values: " + *e;
    }
    if (keys.size() != values.size()) return "'m_keys' and 'm_values' differ in length";
    c._tutorialDictionary.Clear();
    for (size_t i = 0; i < keys.size(); ++i) {
        c._tutorialDictionary[static_cast<TutorialType>(keys[i])] = values[i];
    }
    return std::nullopt;
}

template <class T>
Engine::ComponentTypeBuilder<T> RegisterHint(const char* name) {
    auto builder = ComponentTypes::Register<T>(name);
    builder.template Field<Engine::RectTransform*>("HandImage", &T::HandImage)
        .template Field<Engine::Text*>("Text", &T::Text);
    return builder;
}

}  // namespace

void RegisterGameTypes() {
    Engine::RegisterUiTypes();
    Engine::RegisterTweenTypes();
    Engine::RegisterAnimationTypes();
    Engine::RegisterCameraTypes();
    Engine::RegisterEffectsTypes();
    Engine::RegisterPhysicsTypes();
    for (int layer = 0; layer < static_cast<int>(std::size(kLayerNames)); ++layer) {
        if (kLayerNames[layer]) Engine::LayerMask::SetLayerName(layer, kLayerNames[layer]);
    }
    RegisterCombatTypes();
    ComponentTypes::Register<LevelBehaviour>("LevelBehaviour")
        .Field("_skybox", &LevelBehaviour::_skybox);
    ComponentTypes::Register<EndGameBehaviour>("EndGameBehaviour")
        .Field("_levelEndDelay", &EndGameBehaviour::_levelEndDelay);
    ComponentTypes::Register<ObstacleBehaviour>("ObstacleBehaviour")
        .Field("_explosion", &ObstacleBehaviour::_explosion);
    ComponentTypes::Register<OutOfBoundsBehaviour>("OutOfBoundsBehaviour");
    ComponentTypes::Register<ConfettiBehaviour>("ConfettiBehaviour")
        .Field("_batches", &ConfettiBehaviour::_batches)
        .Field("_delayAfterSequence", &ConfettiBehaviour::_delayAfterSequence);
    ComponentTypes::Register<TutorialController>("TutorialController")
        .Custom("_tutorialDictionary", ReadTutorials);
    RegisterHint<DragTutorial>("DragTutorial");
    RegisterHint<TapTutorial>("TapTutorial").Field("_initialScale", &TapTutorial::_initialScale);
}

}  // namespace Game
