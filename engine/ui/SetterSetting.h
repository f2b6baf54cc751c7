#pragma once

#include <type_traits>
#include <utility>

#include "engine/core/ComponentTypes.h"

namespace Engine {

// A data-file setting written through a component's setter (SetterSetting(&Text::SetText)),
// for ComponentTypeBuilder::Custom.
template <class T, class Arg>
auto SetterSetting(void (T::*setter)(Arg)) {
    return [setter](T& c, const Value& v, const BuildContext& ctx) -> SettingError {
        using V = std::decay_t<Arg>;
        V value{};
        if (auto e = SettingReader<V>::Read(v, ctx, value)) return e;
        (c.*setter)(std::move(value));
        return std::nullopt;
    };
}

}  // namespace Engine
