#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/Value.h"

namespace KorvexUtils {

// Builds the map of a JSON object member by member: a repeated name replaces the earlier value
// in its place. Small objects are searched linearly; large ones get a hash index so that a
// reply with thousands of members still reads in linear time.
class MapBuilder {
public:
    void Put(std::string name, Engine::Value value);
    Engine::Value::Map Take() { return std::move(_map); }

private:
    static constexpr std::size_t LinearLimit = 16;

    Engine::Value* Find(const std::string& name, std::size_t hash);

    Engine::Value::Map _map;
    // Hash of a name to the positions of the members with that hash; built past LinearLimit.
    std::unordered_multimap<std::size_t, std::size_t> _index;
};

}  // namespace KorvexUtils
