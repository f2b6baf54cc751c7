/*
 * Drives the shop popup and the buttons that open it inside the full navigation, and checks
 * captions, coin balance and when a press is accepted. Touch sends a press through the input queue
 * to the place where the button is drawn, so it depends on layout and on what lies on top. Raising
 * onClick calls the listeners directly, which tests a button's own refusal even when it takes no
 * presses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/stats/PlayerStats.h"
#include "game/combat/BulletController.h"
#include "game/model/GameOverPanelParams.h"
#include "game/model/PlayerData.h"
#include "game/model/RunningLevel.h"
#include "game/model/Shop.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/ShopButton.h"
#include "game/screens/ShopPopup.h"
#include "navigation/Nav.h"
#include "tests/game/support/GameTest.h"

namespace {

using namespace Game::Scripts;
using KorvexNavigation::Nav;
using Models::PlayerData;
using Views::ShopButton;
using Views::ShopPopup;
using Views::ShopRow;

// The navigation with every view, the player's values in the test's folder and the shipped
// catalogue.
class ShopScreens : public GameTestSupport::GameTest {
protected:
    // A failed ASSERT here makes the framework skip the test body, so the tests can count on a
    // navigation being there.
    void SetUp() override {
        GameTest::SetUp();
        Engine::Preferences::OpenShared(dataDir.path());
        Plugins::VelStats::PlayerStats::Initialize(PlayerData::Stats());
        ASSERT_NE(nullptr, Spawn("UI/Game/Navigation"));
        world.Step(1 / 60.f);
    }
    // Null when the shop refuses to open or another kind of popup is active.
    ShopPopup* OpenShop() {
        if (!ShopPopup::OpenShop()) return nullptr;
        return dynamic_cast<ShopPopup*>(Nav::Popup()->ActiveView());
    }
    // Opens the panel by name and leaves it open; a missing panel, child or component gives null.
    static ShopButton* ShopButtonOf(const char* panel) {
        auto* view = Nav::Panel()->Open(panel);
        Engine::Transform* button = view ? view->transform().Find("ShopButton") : nullptr;
        return button ? button->gameObject().GetComponent<ShopButton>() : nullptr;
    }
    // A press and release on the button's middle, as a finger makes it.
    void Touch(Engine::Button& button) {
        Engine::Rect r = Engine::RectTransform::Of(button.gameObject()).screenRect();
        Engine::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
        Engine::Input::QueuePointerDown(centre);
        world.Step(1 / 60.f);
        Engine::Input::QueuePointerUp(centre);
        world.Step(1 / 60.f);
    }
    // A missing row gives a marker text instead of a crash, so the comparison shows what is wrong.
    static std::string Caption(const ShopPopup& shop, const char* id) {
        ShopRow* row = shop.RowOf(id);
        return row && row->Caption() ? row->Caption()->text() : "<no row>";
    }
    static bool Pressable(const ShopPopup& shop, const char* id) {
        ShopRow* row = shop.RowOf(id);
        return row && row->ActionButton() && row->ActionButton()->interactable();
    }
};

}  // namespace

// The rows follow the catalogue; a row the coins do not pay for takes no press, one they pay
// for buys, the purchase is worn and the balance shown drops; an owned row wears its item.
TEST_F(ShopScreens, TheShopShowsWhatTheCoinsBuyAndAPressBuysOrWears) {
    // 500 lies between the prices looked at first: crimson at 450 can be bought, mint at 900 can
    // not.
    PlayerData::Instance().SetCurrencyAmount(500);
    ShopPopup* shop = OpenShop();
    ASSERT_NE(nullptr, shop);
    const auto& items = Models::Shop::Shipped().Catalogue().Items();
    // Fatal on a mismatch, because the loop below indexes both lists by the catalogue's size.
    ASSERT_EQ(items.size(), shop->Rows().size());
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].id, shop->Rows()[i]->ItemId()) << i;
    EXPECT_EQ(
        "500",
        shop->transform().Find("Coins/Amount")->gameObject().GetComponent<Engine::Text>()->text());
    EXPECT_EQ("WORN", Caption(*shop, "classic"));
    EXPECT_EQ("450", Caption(*shop, "crimson"));
    EXPECT_TRUE(Pressable(*shop, "crimson"));
    EXPECT_EQ("900", Caption(*shop, "mint"));
    EXPECT_FALSE(Pressable(*shop, "mint")) << "too few coins";

    // The purchase leaves 500 - 450 = 50 and needs no reopening: captions, presses and the balance
    // are read from the same popup.
    Touch(*shop->RowOf("crimson")->ActionButton());
    EXPECT_EQ(50, PlayerData::Instance().CurrencyAmount());
    EXPECT_EQ("WORN", Caption(*shop, "crimson"));
    EXPECT_EQ("WEAR", Caption(*shop, "classic"));
    EXPECT_FALSE(Pressable(*shop, "ember")) << "600 with 50 coins";
    EXPECT_EQ(
        "50",
        shop->transform().Find("Coins/Amount")->gameObject().GetComponent<Engine::Text>()->text());

    shop->RowOf("classic")->ActionButton()->onClick.Raise();
    EXPECT_EQ("WORN", Caption(*shop, "classic"));
    EXPECT_EQ("WEAR", Caption(*shop, "crimson"));
    EXPECT_EQ(50, PlayerData::Instance().CurrencyAmount()) << "wearing is free";

    // The popup has to be gone at once, with no step in between.
    shop->CloseButton->onClick.Raise();
    EXPECT_EQ(nullptr, Nav::Popup()->ActiveView());
    EXPECT_FALSE(shop->gameObject().activeSelf());
}

// On the in-game panel the button takes presses only while the player could aim; on the end
// panel only until the reward is claimed.
TEST_F(ShopScreens, TheShopButtonsOpenTheShopOnlyWhenAPurchaseCannotMeetAShotOrAReward) {
    SpawnFirstScene();
    ShopButton* inGame = ShopButtonOf("InGamePanel");
    ASSERT_NE(nullptr, inGame);
    EXPECT_FALSE(inGame->Available()) << "no level";
    ASSERT_TRUE(StartLevel("Straight"));
    bool ready = false;
    // Gives the level up to 300 frames, five seconds, to reach the point where the player can aim.
    for (int i = 0; i < 300 && !ready; ++i) {
        world.Step(1 / 60.f);
        ready = inGame->Available();
    }
    ASSERT_TRUE(ready) << "the character stands aiming";
    // Opened and used by touches, as a player does: the shop over the level, a row bought.
    PlayerData::Instance().SetCurrencyAmount(500);
    Touch(*inGame->gameObject().GetComponent<Engine::Button>());
    auto* shop = dynamic_cast<ShopPopup*>(Nav::Popup()->ActiveView());
    ASSERT_NE(nullptr, shop);
    Touch(*shop->RowOf("crimson")->ActionButton());
    EXPECT_EQ(50, PlayerData::Instance().CurrencyAmount()) << "bought by a touch on its row";
    Touch(*shop->CloseButton);
    EXPECT_EQ(nullptr, Nav::Popup()->ActiveView());
    // A drag in the first frames after the close is not taken (the dimming fades meanwhile).
    for (int i = 0; i < 60; ++i)
        world.Step(1 / 60.f);
    Swipe(40);
    bool flying = false;
    for (int i = 0; i < 60 && !flying; ++i) {
        world.Step(1 / 60.f);
        auto* bullets = Controllers::BulletController::Instance();
        flying = bullets && !bullets->ActiveBullets.empty();
    }
    ASSERT_TRUE(flying);
    // The bullet may have appeared in the last step, so the button gets a frame to notice it.
    world.Step(1 / 60.f);
    EXPECT_FALSE(inGame->Available()) << "a bullet flies";
    auto* button = inGame->gameObject().GetComponent<Engine::Button>();
    EXPECT_FALSE(button->interactable());
    // Raised past the disabled button, so the refusal has to come from the listener and not from
    // the input.
    button->onClick.Raise();
    EXPECT_EQ(nullptr, Nav::Popup()->ActiveView()) << "no shop while the shot flies";
    // Set by hand, so the outcome of the shot does not matter. The bullets are then waited out,
    // which leaves the finished level as the reason for the button to stay off.
    Models::RunningLevel::Current()->Finished = true;
    RunUntilNoBullets();
    EXPECT_FALSE(inGame->Available()) << "a finished level";

    auto params = std::make_shared<Screens::GameOverPanelParams>(true, 150);
    Nav::Panel()->ChangePanel(params);
    Views::Panels::GameOverPanel* end = nullptr;
    // The change of panel may take several frames, so the end panel is looked for up to a second.
    for (int i = 0; i < 60 && !end; ++i) {
        world.Step(1 / 60.f);
        end = dynamic_cast<Views::Panels::GameOverPanel*>(Nav::Panel()->ActiveView());
    }
    ASSERT_NE(nullptr, end);
    // A separate button from the one on the in-game panel: it can be available although the level
    // is finished.
    ShopButton* onEnd =
        end->transform().Find("ShopButton")->gameObject().GetComponent<ShopButton>();
    ASSERT_NE(nullptr, onEnd);
    EXPECT_TRUE(onEnd->Available());
    onEnd->gameObject().GetComponent<Engine::Button>()->onClick.Raise();
    EXPECT_NE(nullptr, dynamic_cast<ShopPopup*>(Nav::Popup()->ActiveView()));
    // Closed before the claim, so that the open popup plays no part in the last check.
    Nav::Popup()->CloseNow();
    end->ClaimButton()->onClick.Raise();
    world.Step(1 / 60.f);
    EXPECT_FALSE(onEnd->Available()) << "the reward is being paid";
}
