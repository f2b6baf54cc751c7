#pragma once

#include <string>

#include "engine/core/ComponentTypes.h"
#include "foundation/singleton/SerializableDictionary.h"

namespace Engine {

// A dictionary with string keys from an object value, {"key": value, ...}, in the order
// written; each value is read with the reader of the value type.
template <class TValue>
struct SettingReader<KorvexUtils::SerializableDictionary<std::string, TValue>> {
    static SettingError Read(const Value& v, const BuildContext& ctx,
                             KorvexUtils::SerializableDictionary<std::string, TValue>& out) {
        if (!v.IsMap()) return ExpectedKind("an object of entries", v);
        out.Clear();
        for (const auto& [key, item] : v.AsMap()) {
            TValue value{};
            if (auto e = SettingReader<TValue>::Read(item, ctx, value)) {
                return "entry '" + key + "': " + *e;
            }
            if (!out.Add(key, std::move(value))) return "entry '" + key + "' appears twice";
        }
        return std::nullopt;
    }
};

}  // namespace Engine
