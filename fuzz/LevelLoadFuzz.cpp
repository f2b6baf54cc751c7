// Feeds any bytes to the level loader as a level file beside the shipped content (so that
// it may instance the shipped prefabs). Besides not crashing or hanging, a file that does
// not load must be refused with a message that starts with its path, with nothing left in
// the scene, and a shipped level must still load after it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"

namespace {

namespace fs = std::filesystem;

fs::path& Content() {
    static fs::path dir;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Content() = fs::temp_directory_path() / ("ricochet-level-fuzz-" + std::to_string(getpid()));
    fs::remove_all(Content());
    fs::copy(RICOCHET_CONTENT_DIR, Content(), fs::copy_options::recursive);
    Game::RegisterGameTypes();
    Engine::Resources::SetContentDir(Content());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fs::path file = Content() / "levels" / "Fuzz.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Engine::Resources::ClearCache();
    Engine::World world;
    std::string error;
    const Engine::Template* level = Engine::Resources::TryLoad("Levels/Fuzz", error);
    if (world.scene().ObjectCount() != 0) std::abort();
    if (!level && !error.starts_with(file.string())) std::abort();
    if (!level && !Engine::Resources::TryLoad("Levels/Level_Aim", error)) std::abort();
    return 0;
}
