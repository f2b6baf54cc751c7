/*
 * Keeps the process-wide table of shared materials and reads material settings from data. A string
 * setting yields the registered instance, shared with its other users, while a map builds a new
 * material.
 */
#include "engine/effects/Materials.h"

#include <map>
#include <utility>

namespace Engine {

namespace {

std::map<std::string, std::shared_ptr<Material>, std::less<>>& Registry() {
    // Created on first call, so registering from another file's static initialiser works.
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
    return materials;
}

}  // namespace

void Materials::Register(std::string name, std::shared_ptr<Material> material) {
    // Replacing an entry leaves holders of the old pointer with the old material.
    Registry()[std::move(name)] = std::move(material);
}

std::shared_ptr<Material> Materials::Find(std::string_view name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

SettingError SettingReader<std::shared_ptr<Material>>::Read(const Value& v, const BuildContext& ctx,
                                                            std::shared_ptr<Material>& out) {
    if (v.IsNull()) {
        out = nullptr;
        return std::nullopt;
    }
    if (v.IsString()) {
        out = Materials::Find(v.AsString());
        if (!out) return "no material named '" + v.AsString() + "'";
        return std::nullopt;
    }
    if (!v.IsMap()) return ExpectedKind("a material name or a map of properties", v);
    auto material = std::make_shared<Material>();
    for (const auto& [key, value] : v.AsMap()) {
        // "name" is reserved for the material's own name; other keys become properties, floats for
        // numbers and colours for the rest.
        if (key == "name") {
            if (!value.IsString()) return "name: " + *ExpectedKind("a string", value);
            material->SetName(value.AsString());
        } else if (value.IsNumber()) {
            material->SetFloat(key, static_cast<float>(value.AsNumber()));
        } else {
            Color color;
            if (auto e = SettingReader<Color>::Read(value, ctx, color)) return key + ": " + *e;
            material->SetColor(key, color);
        }
    }
    // Assigned only once every entry has been read, so a bad map leaves out untouched.
    out = std::move(material);
    return std::nullopt;
}

}  // namespace Engine
