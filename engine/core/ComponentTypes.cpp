/*
 * Turns data-file values into typed component settings and keeps the registry of component types.
 * Registration goes through Add, which hands back an entry for a builder to fill; a later Find by
 * name gives the factory, and FindSetting gives the function that applies one value to a
 * component. Those functions end in the SettingReader specialisations here, which check the
 * value's kind, convert it and return either nothing or an error text. Object and template
 * references are resolved through the BuildContext passed along.
 */
#include "engine/core/ComponentTypes.h"

#include <charconv>
#include <cmath>
#include <deque>
#include <limits>

namespace Engine {

namespace {

// A deque because push_back leaves existing elements in place: builders hold a reference to an
// entry and Find returns a pointer to one, and both must survive later registrations. A vector
// would move its entries as it grows.
std::deque<ComponentType>& Registry() {
    static std::deque<ComponentType> types;
    return types;
}

// A number a float holds (a double beyond its range would convert to nothing defined).
bool IsFloat(const Value& v) {
    // Infinity fails the comparison, and so does NaN, since comparing with NaN is false.
    return v.IsNumber() && std::abs(v.AsNumber()) <= std::numeric_limits<float>::max();
}

// Fills `out` with between min and max numbers, leaving the places past the list's end as the
// caller set them. `out` needs room for max floats. An error can leave it half written, so callers
// pass a local array and copy it only on success.
SettingError ReadFloats(const Value& v, float* out, size_t min, size_t max, const char* what) {
    if (!v.IsList() || v.AsList().size() < min || v.AsList().size() > max) {
        return ExpectedKind(what, v);
    }
    const auto& list = v.AsList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!IsFloat(list[i])) return ExpectedKind(what, v);
        out[i] = static_cast<float>(list[i].AsNumber());
    }
    return std::nullopt;
}

// Reads two hex digits per channel: "#FF8000" gives bytes 255, 128 and 0, so about (1, 0.5, 0),
// with alpha staying 1. `out` is written only when the whole text is valid.
bool ParseHexColor(std::string_view s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // Seven characters give three rounds, nine give four, so the index never passes c[3].
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        unsigned byte = 0;
        auto [p, ec] = std::from_chars(s.data() + 1 + i * 2, s.data() + 3 + i * 2, byte, 16);
        // from_chars stops at the first character that isn't a hex digit and still reports
        // success, so "1G" would pass as 1 without the check on p.
        if (ec != std::errc() || p != s.data() + 3 + i * 2) return false;
        c[i] = static_cast<float>(byte) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

}  // namespace

SettingError ExpectedKind(const char* expected, const Value& got) {
    return std::string("expected ") + expected + ", got " + got.KindName();
}

SettingError SettingReader<bool>::Read(const Value& v, const BuildContext&, bool& out) {
    if (!v.IsBool()) return ExpectedKind("true or false", v);
    out = v.AsBool();
    return std::nullopt;
}

SettingError SettingReader<int>::Read(const Value& v, const BuildContext&, int& out) {
    // The range is tested before the cast: 3000000000 is refused rather than narrowed to a
    // different number.
    if (!v.IsInt() || v.AsInt() < std::numeric_limits<int>::min() ||
        v.AsInt() > std::numeric_limits<int>::max()) {
        return ExpectedKind("an integer", v);
    }
    out = static_cast<int>(v.AsInt());
    return std::nullopt;
}

SettingError SettingReader<int64_t>::Read(const Value& v, const BuildContext&, int64_t& out) {
    if (!v.IsInt()) return ExpectedKind("an integer", v);
    out = v.AsInt();
    return std::nullopt;
}

SettingError SettingReader<float>::Read(const Value& v, const BuildContext&, float& out) {
    if (!v.IsNumber()) return ExpectedKind("a number", v);
    // Tested apart from the kind so that the message can show the number; "got" plus the kind name
    // would not explain the refusal.
    if (!IsFloat(v))
        return "expected a number within a float's range, got " + std::to_string(v.AsNumber());
    out = static_cast<float>(v.AsNumber());
    return std::nullopt;
}

SettingError SettingReader<double>::Read(const Value& v, const BuildContext&, double& out) {
    if (!v.IsNumber()) return ExpectedKind("a number", v);
    out = v.AsNumber();
    return std::nullopt;
}

SettingError SettingReader<std::string>::Read(const Value& v, const BuildContext&,
                                              std::string& out) {
    if (!v.IsString()) return ExpectedKind("a string", v);
    out = v.AsString();
    return std::nullopt;
}

SettingError SettingReader<Vector2>::Read(const Value& v, const BuildContext&, Vector2& out) {
    float f[2] = {0, 0};
    if (auto e = ReadFloats(v, f, 2, 2, "a list of 2 numbers")) return e;
    out = {f[0], f[1]};
    return std::nullopt;
}

SettingError SettingReader<Vector3>::Read(const Value& v, const BuildContext&, Vector3& out) {
    float f[3] = {0, 0, 0};
    if (auto e = ReadFloats(v, f, 3, 3, "a list of 3 numbers")) return e;
    out = {f[0], f[1], f[2]};
    return std::nullopt;
}

SettingError SettingReader<Quaternion>::Read(const Value& v, const BuildContext&, Quaternion& out) {
    float f[3] = {0, 0, 0};
    if (auto e = ReadFloats(v, f, 3, 3, "a list of 3 angles")) return e;
    // The three angles are converted at once; the component receives only the quaternion.
    out = Quaternion::Euler(f[0], f[1], f[2]);
    return std::nullopt;
}

SettingError SettingReader<Color>::Read(const Value& v, const BuildContext&, Color& out) {
    if (v.IsString()) {
        if (ParseHexColor(v.AsString(), out)) return std::nullopt;
        return "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + v.AsString() + "\"";
    }
    // Alpha is preset to 1, so [1, 0, 0] reads as opaque red.
    float f[4] = {0, 0, 0, 1};
    if (auto e = ReadFloats(v, f, 3, 4, "a colour [r, g, b] or [r, g, b, a]")) return e;
    out = {f[0], f[1], f[2], f[3]};
    return std::nullopt;
}

SettingError SettingReader<Value>::Read(const Value& v, const BuildContext&, Value& out) {
    out = v;
    return std::nullopt;
}

SettingError SettingReader<GameObject*>::Read(const Value& v, const BuildContext& ctx,
                                              GameObject*& out) {
    if (v.IsNull()) {
        out = nullptr;
        return std::nullopt;
    }
    if (!v.IsString()) return ExpectedKind("an object path", v);
    // A failed lookup also overwrites `out` with null, unlike a value of the wrong kind, which
    // leaves it alone.
    out = ctx.FindObject(v.AsString());
    if (!out) return "no object at path '" + v.AsString() + "'";
    return std::nullopt;
}

SettingError SettingReader<Transform*>::Read(const Value& v, const BuildContext& ctx,
                                             Transform*& out) {
    // Resolving into a local keeps `out` unchanged on error, and a null value passes through as a
    // null transform.
    GameObject* o = nullptr;
    if (auto e = SettingReader<GameObject*>::Read(v, ctx, o)) return e;
    out = o ? &o->transform() : nullptr;
    return std::nullopt;
}

SettingError SettingReader<const Template*>::Read(const Value& v, const BuildContext& ctx,
                                                  const Template*& out) {
    if (v.IsNull()) {
        out = nullptr;
        return std::nullopt;
    }
    if (!v.IsString()) return ExpectedKind("a resource path", v);
    std::string error;
    out = ctx.LoadTemplate(v.AsString(), error);
    if (!out) return "cannot load template '" + v.AsString() + "': " + error;
    return std::nullopt;
}

// The first match wins, so a second setting added under the same name is never reached. The
// pointer leads into the settings vector and is good only until settings are added or cleared.
const ComponentType::Apply* ComponentType::FindSetting(std::string_view setting) const {
    for (const auto& [name, apply] : settings) {
        if (name == setting) return &apply;
    }
    return nullptr;
}

// Names must match exactly, case included. Null means the name isn't registered.
const ComponentType* ComponentTypes::Find(std::string_view name) {
    for (const auto& t : Registry()) {
        if (t.name == name) return &t;
    }
    return nullptr;
}

ComponentType& ComponentTypes::Add(std::string name,
                                   std::function<std::unique_ptr<Component>()> create) {
    // A known name reuses its entry, so pointers from Find stay valid and see the new factory.
    for (auto& t : Registry()) {
        if (t.name == name) {
            t.create = std::move(create);
            // Builders only append settings, so old ones left here would be found before the new
            // ones and would cast the component to the previous type. The old check is dropped for
            // the same reason.
            t.settings.clear();
            t.check = nullptr;
            return t;
        }
    }
    Registry().push_back({std::move(name), std::move(create), {}, nullptr});
    return Registry().back();
}

}  // namespace Engine
