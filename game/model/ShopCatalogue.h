#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace Game::Scripts::Models {

enum class ShopItemKind { CharacterColour, BulletTrail };

// One thing the shop sells: a colour for the character's shirt or a trail for its bullets,
// at a price in coins. A free item is the player's from the start.
struct ShopItem {
    std::string id;
    ShopItemKind kind = ShopItemKind::CharacterColour;
    std::string name;
    std::int32_t price = 0;
    Engine::Color color;
    // A trail's particles: their size at birth and their life in seconds.
    float size = 0.3f;
    float lifetime = 0.22f;
};

// The shop's items in the order it shows them, from the data file content/shop/Items.json.
class ShopCatalogue {
public:
    // Reads a catalogue; none, with `error` naming the source, the item and what is wrong,
    // when the text is not one. Every kind sold has a free item, worn until another is
    // chosen.
    static std::optional<ShopCatalogue> Read(std::string_view text, std::string_view source,
                                             std::string& error);
    // The content folder's catalogue, read once per process. A missing or broken file is logged
    // as an error and gives an empty catalogue: nothing is sold and the looks stay as the
    // prefabs draw them.
    static const ShopCatalogue& Shipped();

    const std::vector<ShopItem>& Items() const { return _items; }
    const ShopItem* Find(std::string_view id) const;
    // The first free item of the kind; null when the kind is not sold.
    const ShopItem* Default(ShopItemKind kind) const;

private:
    std::vector<ShopItem> _items;
};

}  // namespace Game::Scripts::Models
