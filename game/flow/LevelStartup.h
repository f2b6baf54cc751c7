#pragma once

#include <string>
#include <string_view>

namespace Engine {
class GameObject;
class Scene;
}  // namespace Engine

namespace Game::Scripts::Controllers {

// The resource of a level name: "Levels/Level_" + name.
std::string LevelResourcePath(std::string_view name);

// The first-scene pieces a level talks to when it plays without the rest of the game (tests,
// the autoplay's solver): main camera, input, magazine, hints and confetti. Spawns them once
// per scene; false (with the loader's message logged) when one does not load.
bool SpawnLevelSurroundings(Engine::Scene& scene);

// The surroundings, then the level itself: woken, initialised and with a full magazine.
// Returns the level, or null (with the reason logged) when a template does not load.
Engine::GameObject* StartLevel(Engine::Scene& scene, std::string_view name);

}  // namespace Game::Scripts::Controllers
