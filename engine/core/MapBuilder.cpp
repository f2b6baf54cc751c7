/*
 * Gathers one object's members on the part of a shared stack from _start up, then moves that part
 * out as a map. Builders on one stack must finish in reverse order of creation, since Take and the
 * destructor erase everything from _start to the end. Lookup scans the members until there are 16,
 * then goes through the hash index.
 */
#include "engine/core/MapBuilder.h"

#include <functional>
#include <iterator>
#include <string_view>
#include <utility>

namespace Engine {

namespace {

std::size_t HashOf(const std::string& name) {
    return std::hash<std::string_view>{}(name);
}

}  // namespace

MapBuilder::~MapBuilder() {
    // After Take the stack is back at _start, so only an abandoned object's members are erased
    // here.
    if (_pending && _pending->size() > _start)
        _pending->erase(_pending->begin() + static_cast<std::ptrdiff_t>(_start), _pending->end());
}

MapBuilder::MapBuilder(MapBuilder&& other) noexcept
    : _pending(other._pending), _start(other._start), _index(std::move(other._index)) {
    other._pending = nullptr;
}

Value* MapBuilder::Find(const std::string& name, std::size_t hash) {
    Value::Map& pending = *_pending;
    if (_index.empty()) {
        for (std::size_t i = _start; i < pending.size(); ++i) {
            if (pending[i].first == name) return &pending[i].second;
        }
        return nullptr;
    }
    const auto [first, last] = _index.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        auto& member = pending[it->second];
        if (member.first == name) return &member.second;
    }
    return nullptr;
}

void MapBuilder::Put(std::string name, Value value) {
    Value::Map& pending = *_pending;
    const std::size_t count = pending.size() - _start;
    const bool indexed = count >= LinearLimit;
    const std::size_t hash = indexed ? HashOf(name) : 0;
    // The first Put that finds 16 members indexes them all; after that each new name adds one
    // entry.
    if (indexed && _index.empty()) {
        for (std::size_t i = _start; i < pending.size(); ++i)
            _index.emplace(HashOf(pending[i].first), i);
    }
    if (Value* existing = Find(name, hash)) {
        *existing = std::move(value);
        return;
    }
    if (indexed) _index.emplace(hash, pending.size());
    pending.emplace_back(std::move(name), std::move(value));
}

Value::Map MapBuilder::Take() {
    Value::Map& pending = *_pending;
    const auto start = pending.begin() + static_cast<std::ptrdiff_t>(_start);
    Value::Map map(std::make_move_iterator(start), std::make_move_iterator(pending.end()));
    pending.erase(start, pending.end());
    return map;
}

}  // namespace Engine
