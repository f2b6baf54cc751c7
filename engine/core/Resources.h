#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Template.h"

namespace Engine {

// Templates by resource path ("Levels/Level_3"): registered from code, or read from data
// files under the content folder ("content/levels/Level_3.json": folder names in lower
// case, the file name as written, ".json" added). A data file is checked completely when
// it is loaded (component types, settings, references); one that fails is refused with a
// message naming the file, the object and the setting, and Load returns null.
class Resources {
public:
    static const Template* Load(std::string_view path);
    // Load without logging: on failure returns null and sets `error`.
    static const Template* TryLoad(std::string_view path, std::string& error);
    static bool Exists(std::string_view path);
    // A code template; it is checked when first loaded, like a data file.
    static void Register(std::string path, Template t);
    static void Register(std::string path, std::function<Template()> make);

    static void SetContentDir(std::filesystem::path dir);
    // The content folder: the one set, else the first of "content" next to the executable,
    // one level up, or "../share/ricochet/content" that exists.
    static std::filesystem::path ContentDir();
    // Forgets loaded data files (tests edit them between loads).
    static void ClearCache();

    // Reads template text; on failure returns false and sets `error`.
    static bool Parse(std::string_view text, const std::string& source, Template& out,
                      std::string& error);
};

}  // namespace Engine
