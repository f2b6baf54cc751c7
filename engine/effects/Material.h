#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "engine/math/Color.h"

namespace Engine {

// Named shader properties: floats ("_Level", "_DissolveAmount") and colours ("_Color").
// Setting a property gives the material that property. A material is shared by every
// renderer that uses it; Renderer::material() gives a renderer a copy of its own.
class Material {
public:
    explicit Material(std::string name = "Material") : _name(std::move(name)) {}

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    void SetFloat(std::string_view property, float value);
    // The float, or 0 with an error logged when the material has no such float.
    float GetFloat(std::string_view property) const;
    void SetColor(std::string_view property, Color value);
    // The colour, or clear with an error logged when the material has no such colour.
    Color GetColor(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    // The main colour, "_Color".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color value) { SetColor("_Color", value); }

private:
    std::string _name;
    std::map<std::string, float, std::less<>> _floats;
    std::map<std::string, Color, std::less<>> _colors;
};

}  // namespace Engine
