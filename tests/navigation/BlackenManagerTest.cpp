/*
 * Checks where the dimming behind popups and overlays sits and which HUD objects are lifted above
 * it. The tests open and close popups and overlays in various orders and read the result from the
 * scene tree alone: the parent and sibling position of the background, and the parent of each HUD
 * object. An open overlay takes precedence over the popup below it, and closing it hands the
 * dimming back or hides it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "navigation/Nav.h"
#include "tests/navigation/NavFixture.h"

namespace {

using namespace KorvexNavigation;
using namespace KorvexNavigation::Models;

// Looks up the scene objects once, before any of them is moved. The stored pointers stay usable
// after a change of parent, when the paths used here would no longer lead to them.
class BlackenManagerTest : public NavTestSupport::NavFixture {
protected:
    void SetUp() override {
        NavFixture::SetUp();
        background = &Object("Popups/Background");
        coinCounter = &Object("Hud/CoinCounter");
    }
    Engine::GameObject& Background() { return *background; }
    // Where the dimming is: "hidden", or the name of the root it is the first child of.
    std::string Dimming() {
        Engine::GameObject& bg = Background();
        if (!bg.activeSelf()) return "hidden";
        Engine::Transform* parent = bg.transform().parent();
        std::string where = parent ? parent->gameObject().name() : "?";
        // Being first among its siblings keeps the dimming behind the content of its root; any
        // other place is marked in the text and so fails the comparison.
        return bg.transform().GetSiblingIndex() == 0 ? where : where + " (not first)";
    }
    std::string CoinCounterParent() {
        return coinCounter->transform().parent()->gameObject().name();
    }

    Engine::GameObject* background = nullptr;
    Engine::GameObject* coinCounter = nullptr;
};

TEST_F(BlackenManagerTest, DimmingFollowsThePopupsUntilAllHaveClosed) {
    // Put under the wrong root on purpose, so that "Popups" later proves the dimming was moved and
    // had not simply been there.
    Background().transform().SetParent(&Object("Overlays").transform());
    EXPECT_EQ("hidden", Dimming());
    popups().Register("QueuePopup", NavigationType::Queue);
    popups().Register("StackPopup", NavigationType::Queue);
    RunUntilOpened();
    EXPECT_EQ("Popups", Dimming());

    // The second popup is still queued, so the dimming must stay through the gap in which no popup
    // is active.
    popups().Close();
    RunUntilNoPopup();
    EXPECT_EQ("Popups", Dimming()) << "another popup waits";
    Run(0.1f);
    ASSERT_EQ("StackPopup", ActivePopup());
    popups().Close();
    EXPECT_EQ("Popups", Dimming()) << "until the popup manager reports all closed";
    Run(0.1f);
    EXPECT_EQ("hidden", Dimming());
}

TEST_F(BlackenManagerTest, OverlayTakesTheDimmingAndGivesItBack) {
    popups().Register("StackPopup");
    Run(0.1f);
    overlays().Open("ExampleOverlay");
    EXPECT_EQ("Overlays", Dimming());
    overlays().Close();
    EXPECT_EQ("Popups", Dimming()) << "the popup is still shown";

    overlays().Open("ExampleOverlay");
    // The popups change while the overlay stays open, and neither the close nor the new opening
    // may pull the dimming down to them.
    popups().Close();
    popups().Register("QueuePopup");
    RunUntilOpened();
    EXPECT_EQ("Overlays", Dimming()) << "a popup opening under an overlay leaves it there";
    popups().Close();
    RunUntilNoPopup();
    Run(0.1f);
    EXPECT_EQ("Overlays", Dimming());
    overlays().Close();
    // Unlike the first time, no popup is left below, so the dimming is hidden instead of handed
    // back.
    EXPECT_EQ("hidden", Dimming());
}

TEST_F(BlackenManagerTest, ListedObjectRisesAboveTheDimmingWhileItsPopupIsShown) {
    EXPECT_EQ("Hud", CoinCounterParent());
    Engine::Transform& hud = Object("Hud").transform();
    Engine::GameObject& other = scene().CreateGameObject("Other", &hud);
    // Moves the counter behind "Other". Had its old place been restored, it would come back after
    // it; the check below expects it in front.
    coinCounter->transform().SetAsLastSibling();

    popups().Register("StackPopup");
    Run(0.1f);
    EXPECT_EQ("Background", CoinCounterParent());

    popups().Close();
    // Holds right after Close, without another frame: the counter does not wait for the popup to
    // disappear.
    EXPECT_EQ("Hud", CoinCounterParent());
    EXPECT_LT(coinCounter->transform().GetSiblingIndex(), other.transform().GetSiblingIndex())
        << "put back in front of its siblings";

    popups().Register("QueuePopup");
    RunUntilOpened();
    EXPECT_EQ("Hud", CoinCounterParent()) << "not listed for this popup";
}

TEST_F(BlackenManagerTest, OverlayDecidesAndTheWalkEndsAtTheFirstRaisedObject) {
    Engine::GameObject& badge = Object("Hud/Badge");
    auto badgeParent = [&] { return badge.transform().parent()->gameObject().name(); };
    popups().Register("QueuePopup");
    RunUntilOpened();
    EXPECT_EQ("Background", badgeParent());

    // While an overlay is shown only its content type counts.
    overlays().Open("LoadingOverlay");
    // The popup that raised the badge is still open, but this overlay does not list the badge, so
    // it goes back to the HUD until the overlay closes.
    EXPECT_EQ("Hud", badgeParent());
    overlays().Close();
    EXPECT_EQ("Background", badgeParent());

    // The counter, earlier in the list, rises for this overlay: the walk stops there, and the
    // badge stays raised although the overlay now decides.
    overlays().Open("ExampleOverlay");
    EXPECT_EQ("Background", CoinCounterParent());
    EXPECT_EQ("Background", badgeParent());
    overlays().Close();
    // With overlay and popup both gone nothing holds an object up any more, so the badge left
    // raised by the shortened walk must come down as well.
    popups().Close();
    RunUntilNoPopup();
    EXPECT_EQ("Hud", badgeParent());
    EXPECT_EQ("Hud", CoinCounterParent());
}

}  // namespace
