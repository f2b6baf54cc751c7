#pragma once

#include <filesystem>
#include <string>

namespace App {

// A fresh data folder under the system's temporary folder, deleted with its contents when the
// object goes: demos and pictures keep their preferences there, not in the player's.
class ThrowawayDataDir {
public:
    ThrowawayDataDir();
    ~ThrowawayDataDir();
    ThrowawayDataDir(const ThrowawayDataDir&) = delete;
    ThrowawayDataDir& operator=(const ThrowawayDataDir&) = delete;

    // Empty when the folder could not be made; error() then says why.
    const std::filesystem::path& path() const { return _path; }
    const std::string& error() const { return _error; }

private:
    std::filesystem::path _path;
    std::string _error;
};

}  // namespace App
