/*
 * Each Put looks the name up first and appends only on a miss, so names stay unique and keep the
 * order of their first appearance. The index stores positions, which stay valid as the map grows.
 */
#include "foundation/json/MapBuilder.h"

#include <functional>
#include <string_view>

namespace KorvexUtils {

namespace {

std::size_t HashOf(const std::string& name) {
    return std::hash<std::string_view>{}(name);
}

}  // namespace

Engine::Value* MapBuilder::Find(const std::string& name, std::size_t hash) {
    if (_index.empty()) {
        for (auto& [key, value] : _map) {
            if (key == name) return &value;
        }
        return nullptr;
    }
    const auto [first, last] = _index.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        auto& member = _map[it->second];
        if (member.first == name) return &member.second;
    }
    return nullptr;
}

void MapBuilder::Put(std::string name, Engine::Value value) {
    const bool indexed = !_index.empty();
    // The 0 goes unread, because Find ignores the hash while the index is empty. With 16 members
    // stored, the next Put indexes positions 0 to 15 before its lookup.
    const std::size_t hash = indexed || _map.size() >= LinearLimit ? HashOf(name) : 0;
    if (!indexed && _map.size() >= LinearLimit) {
        for (std::size_t i = 0; i < _map.size(); ++i)
            _index.emplace(HashOf(_map[i].first), i);
    }
    if (Engine::Value* existing = Find(name, hash)) {
        *existing = std::move(value);
        return;
    }
    // Must precede the append: the size is still the new member's position.
    if (!_index.empty()) _index.emplace(hash, _map.size());
    _map.emplace_back(std::move(name), std::move(value));
}

}  // namespace KorvexUtils
