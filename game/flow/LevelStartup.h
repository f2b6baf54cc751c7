#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
class Scene;
class Template;
}  // namespace Engine

namespace Game::Scripts::Controllers {

// The resource of a level name: "Levels/Level_" + name.
std::string LevelResourcePath(std::string_view name);

// The first scene, which lists the levels in play order.
inline constexpr const char* kFirstScene = "Scenes/Main";
// The level names of the InGameController in a scene, in play order.
std::vector<std::string> LevelListOf(const Engine::Template& scene);
// The level names of the first scene; empty, with the reason in `error`, when it does not
// load or lists none.
std::vector<std::string> ShippedLevels(std::string& error);
// Makes the scene's InGameController play these levels; false when it has none.
bool SetLevelList(Engine::Template& scene, const std::vector<std::string>& names);

// Reads a level file and registers it as the level its name gives ("Level_Gate.json" is
// "Gate", another file name is taken whole), in place of any level of that name. Returns the
// name, or nothing with the reason in `error` (and the level as it was) when the file does
// not read, does not load as a template or its root is not a level.
std::optional<std::string> RegisterLevelFile(const std::filesystem::path& file, std::string& error);

// The first-scene pieces a level talks to when it plays without the rest of the game (tests,
// the autoplay's solver): main camera, input, magazine, hints and confetti. Spawns them once
// per scene; false (with the loader's message logged) when one does not load.
bool SpawnLevelSurroundings(Engine::Scene& scene);

// The surroundings, then the level itself: woken, initialised and with a full magazine.
// Returns the level, or null (with the reason logged) when a template does not load.
Engine::GameObject* StartLevel(Engine::Scene& scene, std::string_view name);

}  // namespace Game::Scripts::Controllers
