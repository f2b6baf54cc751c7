/*
 * Ties the flow components' C++ types to the names under which data files refer to them.
 */
#include "game/flow/FlowTypes.h"

#include "engine/core/ComponentTypes.h"
#include "game/flow/ConfettiBehaviour.h"
#include "game/flow/CrossfadeBehaviour.h"
#include "game/flow/EndGameBehaviour.h"
#include "game/flow/GameController.h"
#include "game/flow/InGameController.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/ObstacleBehaviour.h"
#include "game/flow/TutorialController.h"

namespace Game {

using namespace Scripts::Behaviours;
using namespace Scripts::Controllers;
using namespace Scripts::Utility::Tutorials;
using Engine::ComponentTypes;
using Engine::RegisterComponent;

// The names are also matched as plain text: LevelStartup.cpp looks for "InGameController" and
// "LevelBehaviour" among a template's components. A name changed here and in the data but not
// there makes those searches miss; RegisterLevelFile, for example, would then reject every level
// file as having no LevelBehaviour.
void RegisterFlowTypes() {
    RegisterComponent<LevelBehaviour>("LevelBehaviour");
    RegisterComponent<EndGameBehaviour>("EndGameBehaviour");
    RegisterComponent<ObstacleBehaviour>("ObstacleBehaviour");
    ComponentTypes::Register<OutOfBoundsBehaviour>("OutOfBoundsBehaviour");
    RegisterComponent<ConfettiBehaviour>("ConfettiBehaviour");
    RegisterComponent<TutorialController>("TutorialController");
    RegisterComponent<DragTutorial>("DragTutorial");
    RegisterComponent<TapTutorial>("TapTutorial");
    RegisterComponent<GameController>("GameController");
    RegisterComponent<InGameController>("InGameController");
    RegisterComponent<CrossfadeBehaviour>("CrossfadeBehaviour");
}

}  // namespace Game
