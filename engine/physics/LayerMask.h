#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/ComponentTypes.h"

namespace Engine {

// A set of the 32 object layers as bits (layer n is bit 1 << n). Layers have names:
// "Default" (0), "Ignore Raycast" (2) and "UI" (5) are built in; a game names its own.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }

    // The mask of the named layers; an unknown name is logged and left out.
    static int GetMask(std::initializer_list<std::string_view> layerNames);
    // The layer with that name, or -1.
    static int NameToLayer(std::string_view layerName);
    // The name of a layer, or "" when it has none.
    static std::string LayerToName(int layer);
    // Names a layer (0..31); other layers are refused with a message.
    static void SetLayerName(int layer, std::string name);
};

// True when `layer` is one of the layers in `mask`.
constexpr bool LayerInMask(int layer, int mask) {
    return layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> layer) & 1u) != 0;
}

// In data files a layer mask is an integer or a list of layer names.
template <>
struct SettingReader<LayerMask> {
    static SettingError Read(const Value& v, const BuildContext& ctx, LayerMask& out);
};

}  // namespace Engine
