#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/ComponentTypes.h"
#include "engine/effects/Material.h"

namespace Engine {

// Shared materials by name, for data files and code alike.
class Materials {
public:
    // Registers (or replaces) the material shared under a name.
    static void Register(std::string name, std::shared_ptr<Material> material);
    // The shared material registered under the name; null when there is none.
    static std::shared_ptr<Material> Find(std::string_view name);
};

// A material setting in a data file: the name of a registered material ("Sky/Night"), or
// a map describing a material made for each instantiation ({"name": "Wall", "_Level": 0,
// "_Color": "#FFFFFF"}: numbers are floats, colours "#RRGGBB[AA]" or [r, g, b, a]), or
// null.
template <>
struct SettingReader<std::shared_ptr<Material>> {
    static SettingError Read(const Value& v, const BuildContext& ctx,
                             std::shared_ptr<Material>& out);
};

}  // namespace Engine
