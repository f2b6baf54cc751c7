#pragma once

#include <initializer_list>
#include <ostream>

#include "engine/core/Value.h"

namespace Engine {

// Lets GoogleTest show values as JSON text in failure messages.
void PrintTo(const Value& value, std::ostream* out);

}  // namespace Engine

namespace JsonTestValues {

// Short forms for expected values: L({1, 2}) is a list, M({{"a", 1}}) a map.
inline Engine::Value L(std::initializer_list<Engine::Value> items) {
    return Engine::Value(Engine::Value::List(items));
}
inline Engine::Value M(std::initializer_list<Engine::Value::Member> members) {
    return Engine::Value(Engine::Value::Map(members));
}

}  // namespace JsonTestValues
