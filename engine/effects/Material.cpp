/*
 * Stores a material's properties in two maps, one for floats and one for colours, and logs an
 * error when a getter finds nothing. The maps compare keys transparently, so a look-up by
 * string_view builds no temporary string.
 */
#include "engine/effects/Material.h"

#include "engine/platform/Log.h"

namespace Engine {

namespace {

void ReportMissing(const std::string& material, const char* kind, std::string_view property) {
    Log::Error("Material '" + material + "' has no " + kind + " property '" +
               std::string(property) + "'");
}

}  // namespace

void Material::SetFloat(std::string_view property, float value) {
    auto it = _floats.find(property);
    if (it != _floats.end()) {
        it->second = value;
    } else {
        // The key is copied into a string only here, when the property is new.
        _floats.emplace(std::string(property), value);
    }
}

float Material::GetFloat(std::string_view property) const {
    auto it = _floats.find(property);
    if (it != _floats.end()) return it->second;
    ReportMissing(_name, "float", property);
    return 0;
}

void Material::SetColor(std::string_view property, Color value) {
    auto it = _colors.find(property);
    if (it != _colors.end()) {
        it->second = value;
    } else {
        _colors.emplace(std::string(property), value);
    }
}

Color Material::GetColor(std::string_view property) const {
    auto it = _colors.find(property);
    if (it != _colors.end()) return it->second;
    ReportMissing(_name, "colour", property);
    return Color::clear();
}

bool Material::HasProperty(std::string_view property) const {
    // True for either kind, so GetFloat can still log an error for a name that is held only as a
    // colour.
    return _floats.find(property) != _floats.end() || _colors.find(property) != _colors.end();
}

}  // namespace Engine
