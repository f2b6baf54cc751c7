#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

// A dynamic value: null, bool, 64-bit integer, double, string, list, or a map that keeps
// the order in which its members were added. It is what JSON text reads into, and what
// template settings are stored as.
class Value {
public:
    using List = std::vector<Value>;
    using Member = std::pair<std::string, Value>;
    // Members in insertion order; look-ups are linear, which suits the small maps of
    // settings and replies.
    using Map = std::vector<Member>;

    enum class Kind { Null, Bool, Int, Double, String, List, Map };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : _v(b) {}
    Value(int i) : _v(static_cast<int64_t>(i)) {}
    Value(int64_t i) : _v(i) {}
    Value(double d) : _v(d) {}
    Value(const char* s) : _v(std::string(s)) {}
    Value(std::string s) : _v(std::move(s)) {}
    Value(std::string_view s) : _v(std::string(s)) {}
    Value(List l) : _v(std::move(l)) {}
    Value(Map m) : _v(std::move(m)) {}

    Kind kind() const { return static_cast<Kind>(_v.index()); }
    bool IsNull() const { return kind() == Kind::Null; }
    bool IsBool() const { return kind() == Kind::Bool; }
    bool IsInt() const { return kind() == Kind::Int; }
    bool IsDouble() const { return kind() == Kind::Double; }
    bool IsNumber() const { return IsInt() || IsDouble(); }
    bool IsString() const { return kind() == Kind::String; }
    bool IsList() const { return kind() == Kind::List; }
    bool IsMap() const { return kind() == Kind::Map; }

    // Typed access; calling the wrong one is a programming error (std::bad_variant_access).
    bool AsBool() const { return std::get<bool>(_v); }
    int64_t AsInt() const { return std::get<int64_t>(_v); }
    double AsDouble() const { return std::get<double>(_v); }
    // An integer or a double as a double.
    double AsNumber() const { return IsInt() ? static_cast<double>(AsInt()) : AsDouble(); }
    const std::string& AsString() const { return std::get<std::string>(_v); }
    const List& AsList() const { return std::get<List>(_v); }
    List& AsList() { return std::get<List>(_v); }
    const Map& AsMap() const { return std::get<Map>(_v); }
    Map& AsMap() { return std::get<Map>(_v); }

    // The member with this key of a map, or null when absent or not a map.
    const Value* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Sets a member of a map, replacing an existing one in place (its position is kept).
    void Set(std::string_view key, Value value);

    bool operator==(const Value& o) const { return _v == o._v; }

    const char* KindName() const;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, List, Map> _v;
};

}  // namespace Engine
