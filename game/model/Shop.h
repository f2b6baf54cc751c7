#pragma once

#include "engine/core/Event.h"
#include "game/model/ShopCatalogue.h"

namespace Game::Scripts::Models {

enum class PurchaseResult { Bought, AlreadyOwned, TooFewCoins };

// The player's side of the shop over a catalogue: what is owned and worn, in the player's
// values (PlayerData), buying and choosing.
class Shop {
public:
    // Raised after the worn colour or trail changed.
    static inline Engine::Event<> LookChanged;

    explicit Shop(const ShopCatalogue& catalogue) : _catalogue(catalogue) {}
    // Over the shipped catalogue.
    static Shop Shipped() { return Shop(ShopCatalogue::Shipped()); }

    const ShopCatalogue& Catalogue() const { return _catalogue; }
    bool Owns(const ShopItem& item) const;
    bool CanAfford(const ShopItem& item) const;
    // Takes the price from the coins, unlocks the item and wears it, and stores the three
    // together at once in one write, even while the run's saves are held: a kill leaves
    // either the purchase whole or nothing of it. Refused, with nothing changed, when the
    // item is owned or the coins are too few.
    PurchaseResult Buy(const ShopItem& item);
    // Wears an owned item (stored at once); false, with nothing changed, for one not owned.
    bool Equip(const ShopItem& item);
    // The item of the kind worn: the stored choice when the catalogue still sells it, else
    // the kind's free item; null when the kind is not sold.
    const ShopItem* Equipped(ShopItemKind kind) const;
    bool IsEquipped(const ShopItem& item) const { return Equipped(item.kind) == &item; }

private:
    const ShopCatalogue& _catalogue;
};

}  // namespace Game::Scripts::Models
