/*
 * Translates between layer names and mask bits through one table of 32 names that lasts for the
 * whole process. NameToLayer does the searching for GetMask, for SetLayerName's duplicate check
 * and for the data file reader, so a renamed layer counts for later lookups, while masks already
 * built keep their bits.
 */
#include "engine/physics/LayerMask.h"

#include <array>
#include <limits>

#include "engine/platform/Log.h"

namespace Engine {

namespace {

std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[2] = "Ignore Raycast";
        n[5] = "UI";
        return n;
    }();
    return names;
}

}  // namespace

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    unsigned mask = 0;
    for (std::string_view name : layerNames) {
        int layer = NameToLayer(name);
        if (layer < 0) {
            Log::Warning("LayerMask::GetMask: no layer is named '" + std::string(name) + "'");
            continue;
        }
        mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

int LayerMask::NameToLayer(std::string_view layerName) {
    // Unnamed layers hold an empty string, so without this test an empty name would match the
    // first of them, layer 1 at the start.
    if (layerName.empty()) return -1;
    const auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == layerName) return static_cast<int>(i);
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < 32 ? Names()[static_cast<size_t>(layer)] : std::string();
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= 32) {
        Log::Error("LayerMask::SetLayerName: layer " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    // An empty name finds no layer here, so it passes the duplicate check and clears the layer's
    // name; several layers may be nameless.
    int existing = NameToLayer(name);
    if (existing >= 0 && existing != layer) {
        Log::Error("LayerMask::SetLayerName: '" + name + "' already names layer " +
                   std::to_string(existing));
        return;
    }
    Names()[static_cast<size_t>(layer)] = std::move(name);
}

SettingError SettingReader<LayerMask>::Read(const Value& v, const BuildContext&, LayerMask& out) {
    if (v.IsInt()) {
        // Any 32 bits, written signed (-1) or unsigned (4294967295).
        int64_t bits = v.AsInt();
        if (bits < std::numeric_limits<int32_t>::min() ||
            bits > std::numeric_limits<uint32_t>::max()) {
            return "a layer mask has 32 bits, got " + std::to_string(bits);
        }
        // Going through uint32_t keeps the low 32 bits, so -1 and 4294967295 both set all 32
        // layers.
        out.value = static_cast<int>(static_cast<uint32_t>(bits));
        return std::nullopt;
    }
    if (!v.IsList()) return ExpectedKind("a layer mask (an integer or a list of layer names)", v);
    // An empty list leaves this at 0, a mask of no layers.
    unsigned mask = 0;
    for (const Value& item : v.AsList()) {
        if (!item.IsString()) return ExpectedKind("a layer name", item);
        int layer = LayerMask::NameToLayer(item.AsString());
        // Unlike GetMask, an unknown name fails the whole read, and `out` keeps its old value.
        if (layer < 0) return "no layer is named '" + item.AsString() + "'";
        mask |= 1u << layer;
    }
    out.value = static_cast<int>(mask);
    return std::nullopt;
}

}  // namespace Engine
