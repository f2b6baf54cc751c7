/*
 * Handles levels by name: it reads and replaces the level list inside a scene template, adds a
 * level file to the resources, and starts a level directly in a scene. LevelResourcePath is the
 * shared link, so a level registered from a file is found by InGameController and StartLevel
 * alike. StartLevel bypasses InGameController, so it raises no GameStarted.
 */
#include "game/flow/LevelStartup.h"

#include <algorithm>
#include <fstream>
#include <sstream>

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

// Walks the whole tree, parents before children, and appends the names of each InGameController
// found, so several lists join into one. Entries that are not strings are skipped.
void CollectLevels(const Engine::TemplateNode& node, std::vector<std::string>& out) {
    for (const Engine::ComponentBlueprint& c : node.components) {
        if (c.type != "InGameController") continue;
        for (const auto& [key, value] : c.settings) {
            if (key != "_levelList" || !value.IsList()) continue;
            for (const Engine::Value& name : value.AsList()) {
                if (name.IsString()) out.push_back(name.AsString());
            }
        }
    }
    for (const Engine::TemplateNode& child : node.children)
        CollectLevels(child, out);
}

bool SetLevelListOf(Engine::TemplateNode& node, const std::vector<std::string>& names) {
    bool found = false;
    for (Engine::ComponentBlueprint& c : node.components) {
        if (c.type != "InGameController") continue;
        // Settings are key and value pairs that may repeat a key; the old entries go first, or
        // CollectLevels would read the old names along with the new.
        std::erase_if(c.settings,
                      [](const auto& setting) { return setting.first == "_levelList"; });
        c.settings.emplace_back("_levelList",
                                Engine::Value(Engine::Value::List(names.begin(), names.end())));
        found = true;
    }
    // The recursive call stands left of the ||, so that a match already found does not skip the
    // remaining children.
    for (Engine::TemplateNode& child : node.children)
        found = SetLevelListOf(child, names) || found;
    return found;
}

}  // namespace

std::string LevelResourcePath(std::string_view name) {
    return "Levels/Level_" + std::string(name);
}

bool SetLevelList(Template& scene, const std::vector<std::string>& names) {
    return SetLevelListOf(scene.root(), names);
}

std::vector<std::string> LevelListOf(const Template& scene) {
    std::vector<std::string> names;
    CollectLevels(scene.root(), names);
    return names;
}

std::vector<std::string> ShippedLevels(std::string& error) {
    const Template* scene = Resources::TryLoad(kFirstScene, error);
    if (!scene) return {};
    std::vector<std::string> names = LevelListOf(*scene);
    if (names.empty()) error = std::string(kFirstScene) + " lists no level";
    return names;
}

std::optional<std::string> RegisterLevelFile(const std::filesystem::path& file,
                                             std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    Template level;
    if (!Resources::Parse(text.str(), file.string(), level, error)) return std::nullopt;
    const auto& root = level.root().components;
    // Checked before the file is registered, since StartLevel and InGameController take the
    // LevelBehaviour from the level's root object and refuse a level without one there.
    if (std::none_of(root.begin(), root.end(), [](const Engine::ComponentBlueprint& c) {
            return c.type == "LevelBehaviour";
        })) {
        error = file.string() + ": its root has no LevelBehaviour, so it is not a level";
        return std::nullopt;
    }
    // The checks a data file gets when it loads, before it takes the place of another level.
    if (!Scene::Check(level, error)) return std::nullopt;
    std::string name = file.stem().string();
    // "Level_12" becomes "12", because LevelResourcePath adds the prefix again; "Boss" and a bare
    // "Level_" (6 characters, nothing left after the cut) stay as they are.
    if (name.rfind("Level_", 0) == 0 && name.size() > 6) name = name.substr(6);
    Resources::Register(LevelResourcePath(name), std::move(level));
    return name;
}

bool SpawnLevelSurroundings(Scene& scene) {
    // A living magazine stands for the whole set, so starting a further level does not spawn a
    // second camera or set of tutorials.
    if (MagazineController::Instance()) return true;
    for (const char* piece : kSurroundings) {
        if (!Spawn(scene, piece)) return false;
    }
    return true;
}

GameObject* StartLevel(Scene& scene, std::string_view name) {
    if (!SpawnLevelSurroundings(scene)) return nullptr;
    GameObject* level = Spawn(scene, LevelResourcePath(name));
    if (!level) return nullptr;
    auto* behaviour = level->GetComponent<Behaviours::LevelBehaviour>();
    if (!behaviour) {
        Log::Error(LevelResourcePath(name) + " has no LevelBehaviour at its root");
        scene.Destroy(*level);
        return nullptr;
    }
    // Comes after SpawnLevelSurroundings, which looks for the instance used here, and before
    // Initialize, so that listeners of Started run with the magazine already switched on.
    MagazineController::Instance()->SetActive(true);
    behaviour->Initialize();
    return level;
}

}  // namespace Game::Scripts::Controllers
