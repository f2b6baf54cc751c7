#pragma once

#include <string>
#include <type_traits>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Object.h"

namespace Engine {

// A weak reference to an object of the same template, by path; null for a null value.
template <>
struct SettingReader<Ref<GameObject>> {
    static SettingError Read(const Value& v, const BuildContext& ctx, Ref<GameObject>& out) {
        GameObject* o = nullptr;
        if (auto e = SettingReader<GameObject*>::Read(v, ctx, o)) return e;
        out = o;
        return std::nullopt;
    }
};
// A weak reference to a component on an object of the same template, by the object's path.
template <class C>
struct SettingReader<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static SettingError Read(const Value& v, const BuildContext& ctx, Ref<C>& out) {
        C* c = nullptr;
        if (auto e = SettingReader<C*>::Read(v, ctx, c)) return e;
        out = c;
        return std::nullopt;
    }
};

// One member of a small record read from a setting: its name and where it goes.
template <class R, class F>
struct RecordMember {
    const char* name;
    F R::*member;
};

// Reads a record from an object value, {"Member": value, ...}, with the readers of its
// members' types. Members left out keep their values; an unknown one is refused.
template <class R, class... F>
SettingError ReadRecord(const Value& v, const BuildContext& ctx, R& out,
                        RecordMember<R, F>... members) {
    if (!v.IsMap()) return ExpectedKind("an object", v);
    for (const Value::Member& member : v.AsMap()) {
        // Named, not bound: clang 14 cannot capture structured bindings in the lambda.
        const std::string& key = member.first;
        const Value& value = member.second;
        SettingError error;
        bool known = false;
        auto apply = [&](auto m) {
            if (known || key != m.name) return;
            known = true;
            using Field = std::remove_reference_t<decltype(out.*(m.member))>;
            error = SettingReader<Field>::Read(value, ctx, out.*(m.member));
        };
        (apply(members), ...);
        if (!known) return "unknown member '" + key + "'";
        if (error) return "member '" + key + "': " + *error;
    }
    return std::nullopt;
}

}  // namespace Engine
