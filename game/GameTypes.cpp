/*
 * Gathers the component registrations of the engine modules, the navigation framework, the gm
 * types and the game itself into one call, which also names the layers and switches off collisions
 * between the listed layer pairs. It runs before content is loaded, because a data file names its
 * components by type.
 */
#include "game/GameTypes.h"

#include <string>

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/CameraTypes.h"
#include "engine/effects/EffectsTypes.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/screens/ScreenTypes.h"
#include "generated/TagsAndLayers.h"
#include "gm/core/GmTypes.h"
#include "navigation/NavigationTypes.h"

namespace Game {

using Engine::LayerMask;
using Engine::Physics;

void RegisterGameTypes() {
    Engine::RegisterUiTypes();
    Engine::RegisterTweenTypes();
    Engine::RegisterAnimationTypes();
    Engine::RegisterCameraTypes();
    Engine::RegisterEffectsTypes();
    Engine::RegisterAudioTypes();
    Engine::RegisterPhysicsTypes();
    // The layer tables come from the generated header, so a layer is changed in its source and not
    // here.
    for (const auto& [layer, name] : Layers::Named)
        LayerMask::SetLayerName(layer, std::string(name));
    for (const auto& [layer1, layer2] : Layers::IgnoredCollisions)
        Physics::IgnoreLayerCollision(layer1, layer2);
    KorvexNavigation::RegisterNavigationTypes();
    KorvexGM::RegisterGmTypes();
    RegisterCombatTypes();
    RegisterFlowTypes();
    RegisterScreenTypes();
}

}  // namespace Game
