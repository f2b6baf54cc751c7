/*
 * Keeps the level in play in step with its file by comparing write times. Prepare registers the
 * level and puts it in the scene, then Poll registers it again when the time differs from the one
 * last recorded. A restart spans several polls: one disposes of the running level and raises a
 * flag, and a later one, finding the old level gone, initializes the controller.
 */
#include "app/LevelFileWatcher.h"

#include "engine/core/Template.h"
#include "engine/platform/Log.h"
#include "game/flow/InGameController.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/LevelStartup.h"
#include "game/flow/TutorialController.h"

namespace App {

using Game::Scripts::Behaviours::LevelBehaviour;
using Game::Scripts::Controllers::InGameController;

std::optional<std::filesystem::file_time_type> LevelFileWatcher::WriteTime() const {
    std::error_code ec;
    auto time = std::filesystem::last_write_time(_file, ec);
    if (ec) return std::nullopt;
    return time;
}

bool LevelFileWatcher::Prepare(Engine::Template& scene, std::string& error) {
    // The time is taken before the read, so a save that lands during the read still differs from
    // it and is picked up by the next Poll.
    _readAt = WriteTime();
    std::optional<std::string> name = Game::Scripts::Controllers::RegisterLevelFile(_file, error);
    if (!name) return false;
    if (!Game::Scripts::Controllers::SetLevelList(scene, {*name})) {
        error = scene.source() + " has no InGameController to play " + _file.string();
        return false;
    }
    return true;
}

void LevelFileWatcher::Poll() {
    InGameController* runs = InGameController::Instance();
    if (_restarting) {
        // The old level is gone once its destruction has run: the new one starts.
        if (runs && !LevelBehaviour::Instance()) {
            _restarting = false;
            runs->Initialize();
        }
        // The file is not looked at while a restart is pending; as _readAt is untouched, an edit
        // made meanwhile is noticed afterwards.
        return;
    }
    std::optional<std::filesystem::file_time_type> time = WriteTime();
    // A file whose time cannot be read, for instance while it is being replaced, is left for a
    // later frame. Any difference counts as a change, an older time included.
    if (!time || time == _readAt) return;
    // Recorded before the file is registered, so a broken file is reported once per change and not
    // on each frame.
    _readAt = time;
    std::string error;
    if (!Game::Scripts::Controllers::RegisterLevelFile(_file, error)) {
        Engine::Log::Warning("the level file is not loaded again: " + error);
        return;
    }
    Engine::Log::Info("reloaded " + _file.string());
    // A level being played starts again; one that has ended is followed by the new one.
    LevelBehaviour* level = LevelBehaviour::Instance();
    if (!runs || !level || level->Finished) return;
    if (auto* tutorials = Game::Scripts::Utility::Tutorials::TutorialController::Instance())
        tutorials->StopActiveTutorial();
    runs->Dispose();
    _restarting = true;
}

}  // namespace App
