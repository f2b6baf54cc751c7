#pragma once

#include <filesystem>

namespace Engine {

// Where the game keeps its files for the user: preferences, the installation's device id.
class DataPaths {
public:
    // The folder set with SetUserDataDir, else DefaultUserDataDir(). It may not exist yet.
    static std::filesystem::path UserDataDir();
    // For the app's --data-dir and for tests; an empty path goes back to the default.
    static void SetUserDataDir(std::filesystem::path folder);
    // $XDG_DATA_HOME/ricochet when that variable holds an absolute path, else
    // $HOME/.local/share/ricochet (the home folder from the password database when HOME
    // is unset or relative), else ricochet under the system's temporary folder.
    static std::filesystem::path DefaultUserDataDir();
};

}  // namespace Engine
