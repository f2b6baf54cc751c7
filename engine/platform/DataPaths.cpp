/*
 * Finds the folder for user data by trying sources in order until one gives a usable path. Helpers
 * report failure as an empty path, which is the signal to try the next source. No folder is
 * created here.
 */
#include "engine/platform/DataPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace Engine {

namespace {

std::filesystem::path& Override() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

std::filesystem::path HomeFromPasswordDatabase() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; a fixed size is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is not an error to getpwuid_r: it returns 0 and leaves found null,
    // so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

}  // namespace

std::filesystem::path DataPaths::UserDataDir() {
    if (!Override().empty()) return Override();
    return DefaultUserDataDir();
}

void DataPaths::SetUserDataDir(std::filesystem::path folder) {
    Override() = std::move(folder);
}

std::filesystem::path DataPaths::DefaultUserDataDir() {
    if (auto xdg = AbsoluteFromEnvironment("XDG_DATA_HOME"); !xdg.empty()) return xdg / "ricochet";
    auto home = AbsoluteFromEnvironment("HOME");
    if (home.empty()) home = HomeFromPasswordDatabase();
    if (!home.empty()) return home / ".local" / "share" / "ricochet";
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec) / "ricochet";
}

}  // namespace Engine
