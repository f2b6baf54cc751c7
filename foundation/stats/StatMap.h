#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/stats/BaseStat.h"

namespace Plugins::VelStats {

// The declared stats by key, in the order they were added.
class StatMap {
public:
    struct Entry {
        std::string key;
        std::unique_ptr<BaseStat> stat;
    };

    // False, keeping the first declaration, when the key is already declared.
    bool Add(std::string_view key, std::unique_ptr<BaseStat> stat);
    template <class S, class... A>
    bool Add(std::string_view key, A&&... args) {
        return Add(key, std::make_unique<S>(std::forward<A>(args)...));
    }

    // The stat under key, or null.
    BaseStat* Find(std::string_view key) const;
    // Puts another stat object in the key's place; the order stays. False for an unknown key.
    bool Replace(std::string_view key, std::unique_ptr<BaseStat> stat);

    std::size_t Count() const { return _entries.size(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
    std::map<std::string, std::size_t, std::less<>> _index;
};

}  // namespace Plugins::VelStats
