/*
 * Converts between primitives and their names, and reads the "mesh" setting through that
 * conversion.
 */
#include "engine/effects/MeshFilter.h"

#include <array>
#include <string>

#include "engine/core/ComponentTypes.h"

namespace Engine {

namespace {
// Must follow the order of PrimitiveType, because both conversions use the index as the enum
// value: "Cube" is at index 3, and PrimitiveType::Cube is 3.
constexpr std::array<std::string_view, 6> kNames = {"Sphere", "Capsule", "Cylinder",
                                                    "Cube",   "Plane",   "Quad"};
}  // namespace

std::string_view PrimitiveName(PrimitiveType type) {
    return kNames[static_cast<size_t>(type)];
}

std::optional<PrimitiveType> PrimitiveFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<PrimitiveType>(i);
    }
    return std::nullopt;
}

void MeshFilter::RegisterSettings(ComponentTypeBuilder<MeshFilter> type) {
    type.Custom("mesh", [](MeshFilter& f, const Value& v, const BuildContext&) -> SettingError {
        if (v.IsString()) {
            if (auto primitive = PrimitiveFromName(v.AsString())) {
                f.SetMesh(*primitive);
                return std::nullopt;
            }
        }
        // Reached by unknown names and by values that aren't strings; the filter keeps its mesh.
        return "expected a primitive (Cube, Sphere, Capsule, Cylinder, Plane or Quad), got " +
               (v.IsString() ? "\"" + v.AsString() + "\"" : std::string(v.KindName()));
    });
}

}  // namespace Engine
