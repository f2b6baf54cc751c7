/*
 * Fills the engine's type registry with the components that data files refer to by name, and sets
 * up the physics layers. One function does it all in a fixed sequence: engine modules, layers,
 * combat and level rules, then navigation, the GM client, game flow and screens. A component used
 * in data needs its entry before that data is built.
 */
#include "game/flow/GameTypes.h"

#include <string>

#include "engine/animation/AnimationTypes.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/ComponentTypes.h"
#include "engine/effects/EffectsTypes.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/flow/ConfettiBehaviour.h"
#include "game/flow/CrossfadeBehaviour.h"
#include "game/flow/EndGameBehaviour.h"
#include "game/flow/GameController.h"
#include "game/flow/InGameController.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/ObstacleBehaviour.h"
#include "game/flow/TutorialController.h"
#include "game/screens/CommonOverlays.h"
#include "game/screens/CommonUiController.h"
#include "game/screens/CurrencyElement.h"
#include "game/screens/DebugOptionsPage.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/MovingCoinAnimator.h"
#include "game/screens/SuccessWordsElement.h"
#include "generated/TagsAndLayers.h"
#include "gm/core/GmTypes.h"
#include "navigation/NavigationTypes.h"

namespace Game {

using namespace Scripts::Behaviours;
using namespace Scripts::Utility::Tutorials;
using Engine::ComponentTypes;
using Engine::LayerMask;
using Engine::Physics;
using Engine::RegisterAnimationTypes;
using Engine::RegisterCameraTypes;
using Engine::RegisterComponent;
using Engine::RegisterEffectsTypes;
using Engine::RegisterPhysicsTypes;
using Engine::RegisterTweenTypes;
using Engine::RegisterUiTypes;

void RegisterGameTypes() {
    RegisterUiTypes();
    RegisterTweenTypes();
    RegisterAnimationTypes();
    RegisterCameraTypes();
    RegisterEffectsTypes();
    RegisterPhysicsTypes();
    // The tables come from the generated header, so a layer is added or renamed there and not in
    // this function. Names are converted because SetLayerName gets a std::string.
    for (const auto& [layer, name] : Layers::Named)
        LayerMask::SetLayerName(layer, std::string(name));
    // Each entry is a pair of layers whose objects pass through each other. Pairs missing from the
    // table keep the collision setting they had.
    for (const auto& [layer1, layer2] : Layers::IgnoredCollisions)
        Physics::IgnoreLayerCollision(layer1, layer2);
    RegisterCombatTypes();
    // The string is the name used in data and is independent of the C++ class name. Renaming the
    // class is free, but changing the string breaks the data that uses it.
    RegisterComponent<LevelBehaviour>("LevelBehaviour");
    RegisterComponent<EndGameBehaviour>("EndGameBehaviour");
    RegisterComponent<ObstacleBehaviour>("ObstacleBehaviour");
    // This type is registered directly with ComponentTypes, not through the RegisterComponent
    // helper used for its neighbours. DebugOptionsKey below is handled the same way.
    ComponentTypes::Register<OutOfBoundsBehaviour>("OutOfBoundsBehaviour");
    RegisterComponent<ConfettiBehaviour>("ConfettiBehaviour");
    RegisterComponent<TutorialController>("TutorialController");
    RegisterComponent<DragTutorial>("DragTutorial");
    RegisterComponent<TapTutorial>("TapTutorial");

    KorvexNavigation::RegisterNavigationTypes();
    KorvexGM::RegisterGmTypes();
    using namespace Scripts::Controllers;
    using namespace Scripts::Views::Panels;
    using namespace Scripts::Views::Elements;
    using namespace KorvexTemplates::UI::Common::Scripts;
    // The class names from here on are found through the using directives above, which end with
    // this function. GameController has an empty RegisterSettings, so its entry serves to make the
    // type known by name and adds no settings.
    RegisterComponent<GameController>("GameController");
    RegisterComponent<InGameController>("InGameController");
    RegisterComponent<CrossfadeBehaviour>("CrossfadeBehaviour");
    RegisterComponent<LoadingPanel>("LoadingPanel");
    RegisterComponent<InGamePanel>("InGamePanel");
    RegisterComponent<GameOverPanel>("GameOverPanel");
    RegisterComponent<MovingCoinAnimator>("MovingCoinAnimator");
    RegisterComponent<CurrencyElement>("CurrencyElement");
    RegisterComponent<SuccessWordsElement>("SuccessWordsElement");
    RegisterComponent<LoadingOverlay>("LoadingOverlay");
    RegisterComponent<NoInternetOverlay>("NoInternetOverlay");
    RegisterComponent<IDFAAuthorizationOverlay>("IDFAAuthorizationOverlay");
    RegisterComponent<UpdateRequiredPopup>("UpdateRequiredPopup");
    // The two debug types are written with their namespace because Scripts::Views itself is not
    // among the directives above, only namespaces inside it.
    RegisterComponent<Scripts::Views::DebugOptionsPage>("DebugOptionsPage");
    ComponentTypes::Register<Scripts::Views::DebugOptionsKey>("DebugOptionsKey");
}

}  // namespace Game
