/*
 * Tests the shop from its catalogue text to the player's file: faulty catalogues are refused with
 * a telling message, purchases take coins and are stored, and worn items fall back to free ones.
 * Most tests use a small catalogue read in SetUp, and one reads the shipped items. The shop keeps
 * coins, owned ids and worn ids in the player's stats, so a test can change those through
 * PlayerData and ask the shop again.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/core/Resources.h"
#include "engine/platform/Preferences.h"
#include "foundation/stats/PlayerStats.h"
#include "game/model/PlayerData.h"
#include "game/model/Shop.h"
#include "tests/support/EngineTest.h"

using Engine::Preferences;
using Game::Scripts::Models::PlayerData;
using Game::Scripts::Models::PurchaseResult;
using Game::Scripts::Models::Shop;
using Game::Scripts::Models::ShopCatalogue;
using Game::Scripts::Models::ShopItem;
using Game::Scripts::Models::ShopItemKind;
using Plugins::VelStats::PlayerStats;

namespace {

// Both kinds have a free item and a priced one. The prices, 300 and 500, are what the coin amounts
// in the tests are built around.
constexpr const char* kCatalogue = R"({"items": [
  {"id": "blue", "kind": "colour", "name": "Blue", "price": 0, "color": "#0000FF"},
  {"id": "red", "kind": "colour", "name": "Red", "price": 300, "color": "#FF0000"},
  {"id": "plain", "kind": "trail", "name": "Plain", "price": 0, "color": "#FFFF00"},
  {"id": "fire", "kind": "trail", "name": "Fire", "price": 500, "color": "#FF4000",
   "size": 0.5, "lifetime": 0.4}]})";

// A launch of the game over a small catalogue, with the player's values in the test's folder.
class ShopTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        std::string error;
        std::optional<ShopCatalogue> read = ShopCatalogue::Read(kCatalogue, "test", error);
        // A fatal failure in SetUp keeps the test body from running, so no test works on an empty
        // catalogue.
        ASSERT_TRUE(read) << error;
        catalogue = *read;
        Launch();
    }
    void Launch() {
        Preferences::OpenShared(dataDir.path());
        PlayerStats::Initialize(PlayerData::Stats());
    }
    // Returns the catalogue's own item, not a copy. The tests compare addresses with what the shop
    // returns, so the shop must hand out items of this same catalogue. The id has to exist.
    const ShopItem& Item(const char* id) const { return *catalogue.Find(id); }
    // What a fresh reader of the store's file finds.
    std::pair<int, std::string> OnDisk() const {
        // A second Preferences object reads the file anew, so values that are set but not yet
        // saved do not show. The fallbacks -1 and "?" tell a missing entry from a stored 0 or an
        // empty list.
        Preferences file(dataDir.path());
        return {file.GetInt("CurrencyAmount", -1), file.GetString("OwnedItems", "?")};
    }

    ShopCatalogue catalogue;
};

}  // namespace

TEST_F(ShopTest, ACatalogueWithAFaultIsRefusedNamingTheItemAndTheFault) {
    struct Case {
        // The second item of the list, as JSON, and the words the error must contain.
        const char* items;
        const char* named;
    };
    const char* free = R"({"id": "a", "kind": "colour", "name": "A", "price": 0, "color": "#fff"})";
    // The items are placed after a valid one, so the faulty one is item 1, counting from 0. Two
    // cases need care: "t" at price 9 has no fault of its own but leaves the trails without a free
    // item, so the message names the kind's item instead of a position; the one with size 0 is
    // free, so that its size is the fault reported.
    for (const Case& c : {
             Case{R"({"id": "A b", "kind": "colour", "name": "X", "price": 1, "color": "#FFFFFF"})",
                  "item 1: 'id'"},
             Case{R"({"id": "b", "kind": "hat", "name": "X", "price": 1, "color": "#FFFFFF"})",
                  "item 1: 'kind' must be"},
             Case{R"({"id": "b", "kind": "colour", "name": "X", "color": "#FFFFFF"})",
                  "item 1: 'price'"},
             Case{R"({"id": "b", "kind": "colour", "name": "X", "price": 1})", "item 1: 'color'"},
             Case{R"({"id": "b", "kind": "colour", "name": "X", "price": 1, "color": "red"})",
                  "item 1: member 'color'"},
             Case{R"({"id": "a", "kind": "colour", "name": "X", "price": 1, "color": "#FFFFFF"})",
                  "item 1: the id \"a\" is taken"},
             Case{R"({"id": "b", "kind": "colour", "name": "X", "price": 1, "colour": "#FFFFFF"})",
                  "item 1: unknown member 'colour'"},
             Case{R"({"id": "t", "kind": "trail", "name": "X", "price": 9, "color": "#FFFFFF"})",
                  "no free item of the kind of \"t\""},
             Case{R"({"id": "t", "kind": "trail", "name": "X", "price": 0, "color": "#FFFFFF",
                     "size": 0})",
                  "item 1: 'size' and 'lifetime'"},
         }) {
        // After a sound first item.
        std::string text = std::string(R"({"items": [)") +
                           R"({"id": "a", "kind": "colour", "name": "A", "price": 0,
                               "color": "#FFFFFF"}, )" +
                           c.items + "]}";
        std::string error;
        EXPECT_FALSE(ShopCatalogue::Read(text, "Items.json", error)) << c.named;
        // The name passed to Read leads the message, so that the reader knows which file to mend.
        EXPECT_NE(std::string::npos, error.find("Items.json: ")) << error;
        EXPECT_NE(std::string::npos, error.find(c.named)) << error;
    }
    std::string error;
    // A colour in a short form the data files do not take.
    EXPECT_FALSE(ShopCatalogue::Read(std::string("{\"items\": [") + free + "]}", "f", error));
    // This item stands alone in the list, hence item 0.
    EXPECT_NE(std::string::npos, error.find("item 0: member 'color'")) << error;
    EXPECT_FALSE(ShopCatalogue::Read(R"({"things": []})", "f", error));
    EXPECT_NE(std::string::npos, error.find("a list \"items\"")) << error;
}

// The shipped items read, and the cheapest is bought after three or four levels: a level run
// pays 100 to 199 coins, won or lost (InGameController's reward), 149.5 on average.
TEST_F(ShopTest, TheShippedCatalogueReadsAndItsFirstItemComesAfterThreeOrFourLevels) {
    // The shipped catalogue comes from the content folder, which must be set before Shipped is
    // called.
    Engine::Resources::SetContentDir(TestSupport::SourceDir() / "content");
    const ShopCatalogue& shipped = ShopCatalogue::Shipped();
    ASSERT_GE(shipped.Items().size(), 4u);
    ASSERT_TRUE(shipped.Default(ShopItemKind::CharacterColour));
    ASSERT_TRUE(shipped.Default(ShopItemKind::BulletTrail));
    // 0 stands for "none found yet", and free items are skipped. Were no item priced, 0 would
    // remain and fail the first bound below.
    std::int32_t cheapest = 0;
    for (const ShopItem& item : shipped.Items()) {
        if (item.price > 0 && (cheapest == 0 || item.price < cheapest)) cheapest = item.price;
    }
    // Twice 149.5 is 299 and four times is 598, so a cheapest price from 300 to 598 passes.
    EXPECT_GT(cheapest, 2 * 149.5) << "bought after two levels";
    EXPECT_LE(cheapest, 4 * 149.5) << "not yet bought after four levels";
}

TEST_F(ShopTest, TooFewCoinsRefuseThePurchaseAndChangeNothing) {
    // One coin short of the red item's 300.
    PlayerData::Instance().SetCurrencyAmount(299);
    // Saved by hand so that the file holds a known 299; the check of the file below then shows
    // that the refusal wrote nothing else.
    PlayerStats::SaveDirtyStats();
    Shop shop(catalogue);
    EXPECT_FALSE(shop.CanAfford(Item("red")));
    EXPECT_EQ(PurchaseResult::TooFewCoins, shop.Buy(Item("red")));
    EXPECT_EQ(299, PlayerData::Instance().CurrencyAmount());
    EXPECT_FALSE(shop.Owns(Item("red")));
    EXPECT_FALSE(shop.Equip(Item("red"))) << "not owned";
    EXPECT_EQ(&Item("blue"), shop.Equipped(ShopItemKind::CharacterColour));
    EXPECT_EQ((std::pair<int, std::string>{299, ""}), OnDisk());
    // Free items count as owned although the stored list is empty.
    EXPECT_EQ(PurchaseResult::AlreadyOwned, shop.Buy(Item("plain"))) << "a free item";
}

TEST_F(ShopTest, APurchaseIsOnDiskAtOnceWithItsBalanceEvenWhileTheRunsSavesAreHeld) {
    PlayerData::Instance().SetCurrencyAmount(820);
    PlayerStats::SaveDirtyStats();
    // From here ordinary saves are held back, so what OnDisk finds afterwards was written by the
    // purchase itself.
    PlayerStats::HoldSaves();
    Shop shop(catalogue);
    int changes = 0;
    // Declared after the counter and so destroyed before it: the static signal does not keep a
    // reference to a local that is gone.
    Engine::ScopedConnection heard = Shop::LookChanged.Connect([&] { ++changes; });
    EXPECT_EQ(PurchaseResult::Bought, shop.Buy(Item("red")));
    EXPECT_EQ(PurchaseResult::Bought, shop.Buy(Item("fire")));
    EXPECT_EQ(PurchaseResult::AlreadyOwned, shop.Buy(Item("red")));
    // Two purchases, two signals; the refused repeat adds none and costs nothing.
    EXPECT_EQ(2, changes);
    EXPECT_EQ(20, PlayerData::Instance().CurrencyAmount());
    // 820 - 300 - 500 = 20, and the ids are listed in the order they were bought.
    EXPECT_EQ((std::pair<int, std::string>{20, "red,fire"}), OnDisk());
    EXPECT_EQ(&Item("red"), shop.Equipped(ShopItemKind::CharacterColour)) << "a purchase is worn";
    EXPECT_EQ(&Item("fire"), shop.Equipped(ShopItemKind::BulletTrail));

    // Choosing again is stored too, and a restart finds what was bought and worn.
    EXPECT_TRUE(shop.Equip(Item("blue")));
    EXPECT_EQ(3, changes);
    // The relaunch comes without a save by the test, so the choice of blue must have been stored
    // by Equip.
    Engine::World relaunch;
    Launch();
    EXPECT_EQ(20, PlayerData::Instance().CurrencyAmount());
    EXPECT_TRUE(shop.Owns(Item("red")) && shop.Owns(Item("fire")));
    EXPECT_EQ(&Item("blue"), shop.Equipped(ShopItemKind::CharacterColour));
    EXPECT_EQ(&Item("fire"), shop.Equipped(ShopItemKind::BulletTrail));
}

// A stored choice the catalogue no longer sells, or one not owned (a store edited by hand),
// falls back to the kind's free item.
TEST_F(ShopTest, AWornIdThatIsNotSoldOrNotOwnedGivesTheFreeItem) {
    Shop shop(catalogue);
    // Three ways to be unwearable: "gone" is not in the catalogue, "red" is sold but not owned,
    // and "plain" is owned but is a trail, not a colour.
    for (const char* stored : {"gone", "red", "plain"}) {
        PlayerData::Instance().SetEquippedColour(stored);
        EXPECT_EQ(&Item("blue"), shop.Equipped(ShopItemKind::CharacterColour)) << stored;
    }
    // "reddish" begins with "red" and comes first, so the search must get past it to the whole id.
    PlayerData::Instance().SetOwnedItems("reddish,red");
    PlayerData::Instance().SetEquippedColour("red");
    EXPECT_EQ(&Item("red"), shop.Equipped(ShopItemKind::CharacterColour));
    // The worn id is still "red", but now just the lookalike is owned, which must not count.
    PlayerData::Instance().SetOwnedItems("reddish");
    EXPECT_EQ(&Item("blue"), shop.Equipped(ShopItemKind::CharacterColour)) << "ids match whole";
}
