#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Engine {
class Template;
}

namespace App {

// --level-file: the game plays one level file in place of the first scene's levels, and
// loads it again when the file changes, so a designer sees an edit at once.
class LevelFileWatcher {
public:
    explicit LevelFileWatcher(std::filesystem::path file) : _file(std::move(file)) {}

    // Registers the file's level and makes it the scene's only level. False, with the
    // reason in `error`, when the file is not a level that loads.
    bool Prepare(Engine::Template& scene, std::string& error);
    // Once a frame: when the file has changed since it was read, reads it again and replays
    // the level from its start. A file that no longer loads is reported in the log and the
    // level read before plays on.
    void Poll();

private:
    std::optional<std::filesystem::file_time_type> WriteTime() const;

    std::filesystem::path _file;
    std::optional<std::filesystem::file_time_type> _readAt;
    bool _restarting = false;
};

}  // namespace App
