/*
 * Builds a playable level in a scene from templates, in a fixed order. StartLevel spawns the
 * surroundings, instantiates the level, activates the magazine and then initialises the level's
 * behaviour. A failing step returns null, and the later steps don't run.
 */
#include "game/flow/LevelStartup.h"

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "game/combat/MagazineController.h"
#include "game/flow/LevelBehaviour.h"

namespace Game::Scripts::Controllers {

using Engine::GameObject;
using Engine::Log;
using Engine::Resources;
using Engine::Scene;
using Engine::Template;

namespace {

constexpr const char* kSurroundings[] = {"Prefabs/MainCamera", "Prefabs/InputController",
                                         "Prefabs/Magazine", "Prefabs/Tutorials",
                                         "Prefabs/Confetti"};

GameObject* Spawn(Scene& scene, std::string_view path) {
    const Template* t = Resources::Load(path);
    return t ? scene.Instantiate(*t) : nullptr;
}

}  // namespace

std::string LevelResourcePath(std::string_view name) {
    return "Levels/Level_" + std::string(name);
}

bool SpawnLevelSurroundings(Scene& scene) {
    // The magazine stands for the whole set: when one exists, nothing is spawned again.
    if (MagazineController::Instance()) return true;
    for (const char* piece : kSurroundings) {
        if (!Spawn(scene, piece)) return false;
    }
    return true;
}

GameObject* StartLevel(Scene& scene, std::string_view name) {
    // The surroundings must come first, because the magazine instance is dereferenced below
    // without a null check.
    if (!SpawnLevelSurroundings(scene)) return nullptr;
    GameObject* level = Spawn(scene, LevelResourcePath(name));
    if (!level) return nullptr;
    auto* behaviour = level->GetComponent<Behaviours::LevelBehaviour>();
    if (!behaviour) {
        Log::Error(LevelResourcePath(name) + " has no LevelBehaviour at its root");
        // The level object already exists here, so it is destroyed to keep a failed start from
        // leaving it in the scene.
        scene.Destroy(*level);
        return nullptr;
    }
    MagazineController::Instance()->SetActive(true);
    behaviour->Initialize();
    return level;
}

}  // namespace Game::Scripts::Controllers
