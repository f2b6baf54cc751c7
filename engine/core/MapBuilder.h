#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/core/Value.h"

namespace Engine {

// Builds the map of one JSON object member by member: a repeated name replaces the earlier
// value in its place. The members wait on a stack shared by the objects being read (inner
// objects finish before outer ones go on), so a finished map is allocated once, at its size.
// A builder that ends without Take gives its members up, so that an object abandoned half
// read leaves nothing behind for the object around it. Small objects are searched linearly;
// large ones get a hash index so that an object with thousands of members still reads in
// linear time.
class MapBuilder {
public:
    explicit MapBuilder(Value::Map& pending) : _pending(&pending), _start(pending.size()) {}
    ~MapBuilder();
    MapBuilder(MapBuilder&& other) noexcept;
    MapBuilder(const MapBuilder&) = delete;
    MapBuilder& operator=(const MapBuilder&) = delete;
    MapBuilder& operator=(MapBuilder&&) = delete;

    void Put(std::string name, Value value);
    // The finished map; its members leave the shared stack.
    Value::Map Take();

private:
    static constexpr std::size_t LinearLimit = 16;

    Value* Find(const std::string& name, std::size_t hash);

    Value::Map* _pending;  // null once moved from
    std::size_t _start;
    // Hash of a name to the stack positions of the members with that hash; built past
    // LinearLimit members.
    std::unordered_multimap<std::size_t, std::size_t> _index;
};

}  // namespace Engine
