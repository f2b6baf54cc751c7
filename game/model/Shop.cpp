/*
 * Decides what the player owns, can buy and wears, by matching catalogue items with the stored ids
 * and coins. Buy and Equip check first, then change the values, save them, and raise LookChanged
 * last, so listeners see the new look already stored. Equipped checks the stored choice again on
 * every call.
 */
#include "game/model/Shop.h"

#include <string>
#include <string_view>

#include "foundation/stats/PlayerStats.h"
#include "game/model/PlayerData.h"
#include "game/model/StatKeys.h"

namespace Game::Scripts::Models {

using Plugins::VelStats::PlayerStats;

namespace {

// Compares whole entries, so "red" is not found in "dark-red,blue". For "red,blue" the pieces are
// 0 to 3 and 4 to 8; start then becomes 9, past the size, and the loop ends.
bool Listed(std::string_view list, std::string_view id) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(start, end - start) == id) return true;
        start = end + 1;
    }
    return false;
}

std::string_view EquippedKey(ShopItemKind kind) {
    return kind == ShopItemKind::CharacterColour ? StatKeys::EquippedColour
                                                 : StatKeys::EquippedTrail;
}

// The stored text, or none where the player's values are not declared (a world of the level
// solver, a test of a level alone): the free items are worn there.
std::string Stored(std::string_view key) {
    return PlayerStats::HasStat(key) ? PlayerStats::Get<std::string>(key) : std::string();
}

void Wear(const ShopItem& item) {
    PlayerStats::Set<std::string>(EquippedKey(item.kind), item.id);
}

}  // namespace

bool Shop::Owns(const ShopItem& item) const {
    return item.price == 0 || Listed(Stored(StatKeys::OwnedItems), item.id);
}

bool Shop::CanAfford(const ShopItem& item) const {
    return PlayerData::Instance().CurrencyAmount() >= item.price;
}

PurchaseResult Shop::Buy(const ShopItem& item) {
    // Ownership comes before the price, so a free or already bought item never costs coins.
    if (Owns(item)) return PurchaseResult::AlreadyOwned;
    if (!CanAfford(item)) return PurchaseResult::TooFewCoins;
    PlayerData& player = PlayerData::Instance();
    player.SetCurrencyAmount(player.CurrencyAmount() - item.price);
    std::string owned = player.OwnedItems();
    // The first id goes in without a comma, which would otherwise leave an empty entry.
    player.SetOwnedItems(owned.empty() ? item.id : owned + "," + item.id);
    Wear(item);
    PlayerStats::SaveNow({StatKeys::CurrencyAmount, StatKeys::OwnedItems, EquippedKey(item.kind)});
    LookChanged.Raise();
    return PurchaseResult::Bought;
}

bool Shop::Equip(const ShopItem& item) {
    if (!Owns(item)) return false;
    Wear(item);
    PlayerStats::SaveNow({EquippedKey(item.kind)});
    LookChanged.Raise();
    return true;
}

const ShopItem* Shop::Equipped(ShopItemKind kind) const {
    const std::string id = Stored(EquippedKey(kind));
    const ShopItem* item = _catalogue.Find(id);
    // The kind is compared too, so a trail's id stored as the colour falls back to the free
    // colour.
    if (item && item->kind == kind && Owns(*item)) return item;
    return _catalogue.Default(kind);
}

}  // namespace Game::Scripts::Models
