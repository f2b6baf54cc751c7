/*
 * Implements look-up, assignment and kind names for dynamic values. Find and Set both scan a map's
 * members from the front.
 */
#include "engine/core/Value.h"

namespace Engine {

const Value* Value::Find(std::string_view key) const {
    if (!IsMap()) return nullptr;
    for (const auto& [k, v] : AsMap()) {
        if (k == key) return &v;
    }
    return nullptr;
}

void Value::Set(std::string_view key, Value value) {
    // Any other kind is discarded and becomes an empty map first.
    if (!IsMap()) _v = Map{};
    for (auto& [k, v] : AsMap()) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    // Appending may move the members, so pointers from an earlier Find don't survive it.
    AsMap().emplace_back(std::string(key), std::move(value));
}

const char* Value::KindName() const {
    switch (kind()) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "bool";
        case Kind::Int:
            return "integer";
        case Kind::Double:
            return "number";
        case Kind::String:
            return "string";
        case Kind::List:
            return "list";
        case Kind::Map:
            return "object";
    }
    return "?";
}

}  // namespace Engine
