/*
 * Keeps the stats in a vector in the order they were declared, with a map from key to position for
 * lookup.
 */
#include "foundation/stats/StatMap.h"

namespace Plugins::VelStats {

bool StatMap::Add(std::string_view key, std::unique_ptr<BaseStat> stat) {
    if (!stat || _index.contains(key)) return false;
    // The position is the vector's size before the push, so this must come first.
    _index.emplace(key, _entries.size());
    _entries.push_back({std::string(key), std::move(stat)});
    return true;
}

BaseStat* StatMap::Find(std::string_view key) const {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : _entries[it->second].stat.get();
}

bool StatMap::Replace(std::string_view key, std::unique_ptr<BaseStat> stat) {
    auto it = _index.find(key);
    if (!stat || it == _index.end()) return false;
    _entries[it->second].stat = std::move(stat);
    return true;
}

}  // namespace Plugins::VelStats
