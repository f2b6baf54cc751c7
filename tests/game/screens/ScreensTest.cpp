/*
 * Runs panels, counters, coin flights and the screen fade by themselves and checks their texts,
 * callbacks and timing. View instantiates a shipped template under a fresh canvas and Make one
 * written in the test; both give the test a live object that it drives by stepping the world.
 * Timed checks often come in pairs, one just before the expected moment and one just after it.
 * Other tests spawn the whole navigation instead, where views are reached through their managers
 * and the managers' bookkeeping is checked as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/log/KorLog.h"
#include "foundation/stats/PlayerStats.h"
#include "game/flow/CrossfadeBehaviour.h"
#include "game/model/PlayerData.h"
#include "game/screens/CommonOverlays.h"
#include "game/screens/CommonUiController.h"
#include "game/screens/CurrencyElement.h"
#include "game/screens/DebugOptionsPage.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/MovingCoinAnimator.h"
#include "game/screens/ShopPopup.h"
#include "navigation/Nav.h"
#include "tests/game/support/GameTest.h"

namespace {

using namespace Game::Scripts;
using Behaviours::CrossfadeBehaviour;
using Engine::GameObject;
using KorvexNavigation::Models::PanelParams;
using Models::PlayerData;
using Screens::GameOverPanelParams;
using Views::Elements::CurrencyElement;
using Views::Elements::MovingCoinAnimator;
using Views::Panels::GameOverPanel;
using Views::Panels::InGamePanel;

// The game's views on their own, with the player's stats in the test's data folder.
class Screens : public GameTestSupport::GameTest {
protected:
    // The shared preferences are opened on the test's folder before the stats are initialised, so
    // the player's values start from that folder.
    void SetUp() override {
        GameTest::SetUp();
        Engine::Preferences::OpenShared(dataDir.path());
        Plugins::VelStats::PlayerStats::Initialize(PlayerData::Stats());
    }
    void TearDown() override {
        Engine::Resources::ClearCache();
        GameTest::TearDown();
    }

    // A view under a canvas of its own.
    template <class T>
    T* View(const char* resource) {
        // Gives null when the resource is missing or its root lacks a T, so callers assert the
        // result before using it.
        GameObject& canvas = scene().CreateGameObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        const Engine::Template* t = Engine::Resources::Load(resource);
        GameObject* view = t ? scene().Instantiate(*t, &canvas.transform()) : nullptr;
        return view ? view->GetComponent<T>() : nullptr;
    }
    // A template written here, instantiated.
    GameObject* Make(const std::string& name, const std::string& json) {
        // A parse error is reported with its text. The template is then registered under its name
        // and spawned by that name, as a shipped one is, so the tests give each written template a
        // name of its own.
        Engine::Template t;
        std::string error;
        EXPECT_TRUE(Engine::Resources::Parse(json, name, t, error)) << error;
        Engine::Resources::Register(name, std::move(t));
        return Spawn(name);
    }
    // A missing child gives a marker text, which keeps it apart from a label that is there but
    // empty.
    static std::string TextOf(const Engine::Component& c, const char* path) {
        Engine::Transform* t = c.transform().Find(path);
        return t ? t->gameObject().GetComponent<Engine::Text>()->text() : "<none>";
    }
};

TEST_F(Screens, GameOverPanelPaysTheRewardAtTheFirstCoinAndEndsASecondAfterTheLast) {
    auto* panel = View<GameOverPanel>("UI/Game/GameOverPanel");
    ASSERT_NE(nullptr, panel);
    int completed = 0, nextLevel = 0;
    // The event is static and the listener holds a local by reference, so it is removed before the
    // test returns.
    auto token = GameOverPanel::NextLevelButtonClicked.Add([&] { ++nextLevel; });
    auto params = std::make_shared<GameOverPanelParams>(true, 12345, [&] { ++completed; });
    panel->Open(std::shared_ptr<PanelParams>(params));
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ("12.3K", panel->ScoreText()->text());
    EXPECT_TRUE(panel->transform().Find("Victory")->gameObject().activeSelf());
    EXPECT_FALSE(panel->transform().Find("Defeat")->gameObject().activeSelf());
    world.Step(1 / 60.f);

    panel->OnRegularClaimButtonClicked();
    EXPECT_FALSE(panel->ClaimButton()->interactable());
    EXPECT_TRUE(panel->RetryButton()->interactable()) << "the other button stays as it was";
    std::vector<std::string> shown;
    // Keeps a text once for as long as it stays the same, so the first and last entries show where
    // the countdown starts and stops. After one frame the rest is still in the ten thousands,
    // hence the K.
    for (int frame = 0; frame < 60; ++frame) {
        world.Step(1 / 60.f);
        if (shown.empty() || shown.back() != panel->ScoreText()->text())
            shown.push_back(panel->ScoreText()->text());
    }
    EXPECT_EQ("0", shown.back()) << "the reward counts down to nothing in a second";
    EXPECT_NE(std::string::npos, shown.front().find('K')) << shown.front();
    EXPECT_EQ(0, PlayerData::Instance().CurrencyAmount()) << "no coin has arrived yet";

    world.RunFor(0.8f);  // the first coin arrives 1.75 s after the press
    EXPECT_EQ(12345, PlayerData::Instance().CurrencyAmount());
    EXPECT_EQ(0, completed);
    world.RunFor(1.2f);  // the last (eighth) coin at 2.1 s, the end one second later
    EXPECT_EQ(0, completed);
    world.RunFor(0.2f);
    EXPECT_EQ(1, completed);
    EXPECT_EQ(1, nextLevel);
    world.RunFor(2);
    EXPECT_EQ(1, completed) << "once";
    EXPECT_EQ(12345, PlayerData::Instance().CurrencyAmount());
    GameOverPanel::NextLevelButtonClicked.Remove(token);
}

// A press sinks the button's face; a release near its edge, outside the sunken face but
// inside the button, still clicks; the face springs back to its size, dimmed once the
// button takes no more presses.
TEST_F(Screens, APressedButtonSinksItsFaceAndStillClicksAtItsEdge) {
    auto* panel = View<GameOverPanel>("UI/Game/GameOverPanel");
    ASSERT_NE(nullptr, panel);
    panel->Open(std::shared_ptr<PanelParams>(std::make_shared<GameOverPanelParams>(true, 100)));
    world.RunFor(0.5f);
    Engine::Button* claim = panel->ClaimButton();
    Engine::Transform* face = claim->transform().Find("Face");
    ASSERT_NE(nullptr, face);
    auto* dim = face->Find("Dim")->gameObject().GetComponent<Engine::Image>();
    EXPECT_EQ(0.0f, dim->color().a) << "a button that takes presses is not dimmed";
    // Measured before the press, while the face has its full size. A face 200 wide at scale 0.9
    // about its middle draws in by 10 on each side, so a point 3 from the edge lies outside it.
    Engine::Rect r = Engine::RectTransform::Of(claim->gameObject()).screenRect();
    Engine::Vector2 edge{r.x + r.width - 3, r.y + r.height / 2};
    Engine::Input::QueuePointerDown(edge);
    world.RunFor(0.2f);
    EXPECT_TRUE(claim->isPressed());
    EXPECT_NEAR(0.9f, face->localScale().x, 1e-4f) << "sunk while held";
    Engine::Input::QueuePointerUp(edge);
    // The click is handled in the step that takes the release, and the claim it starts switches
    // the button off.
    world.Step(1 / 60.f);
    EXPECT_FALSE(claim->interactable()) << "the release at the edge clicked";
    world.Step(1 / 60.f);
    EXPECT_GT(face->localScale().x, 0.9f);
    world.RunFor(0.3f);
    // Compared exactly: the spring has to end on the full size, not near it.
    EXPECT_EQ(1.0f, face->localScale().x) << "back at its size";
    EXPECT_GT(dim->color().a, 0.3f) << "the claimed button is dimmed";
}

TEST_F(Screens, GameOverPanelPicksARewardOnlyWhenAskedAndIgnoresOtherRecords) {
    auto* panel = View<GameOverPanel>("UI/Game/GameOverPanel");
    ASSERT_NE(nullptr, panel);
    // A plain record, though it carries the panel's name, is refused: the panel stays hidden and
    // keeps no params.
    panel->Open(std::make_shared<PanelParams>("GameOverPanel"));
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_EQ(nullptr, panel->Params());
    // A score of -1 asks the panel to pick one, and the pick is written back into the record. One
    // draw could fall in range by luck, so twenty are made.
    for (int i = 0; i < 20; ++i) {
        auto params = std::make_shared<GameOverPanelParams>(false, -1);
        panel->Open(std::shared_ptr<PanelParams>(params));
        EXPECT_TRUE(params->Score >= 1000 && params->Score <= 1990 && params->Score % 10 == 0)
            << params->Score;
        EXPECT_FALSE(panel->transform().Find("Victory")->gameObject().activeSelf());
    }
}

TEST_F(Screens, AGameOverPanelOpenedWithoutItsRecordLeavesThePanelManagerFree) {
    // Switches the log on for this test and off again in the destructor, which also runs when an
    // ASSERT returns early.
    struct LoggersOn {
        LoggersOn() { KorvexLog::KorLog::IsDebugModeOn = true; }
        ~LoggersOn() { KorvexLog::KorLog::IsDebugModeOn = false; }
    } loggersOn;
    // The refused open logs an error on purpose, which the fixture would otherwise count as a
    // failure.
    expectNoErrors = false;
    ASSERT_NE(nullptr, Spawn("UI/Game/Navigation"));
    world.Step(1 / 60.f);
    KorvexNavigation::PanelManager* panels = KorvexNavigation::Nav::Panel();
    ASSERT_NE(nullptr, panels);
    std::vector<bool> closed;
    auto plain = std::make_shared<PanelParams>("GameOverPanel");
    plain->CloseCallback = [&](bool isSuccess) { closed.push_back(isSuccess); };

    EXPECT_EQ(nullptr, panels->Open(plain)) << "the panel did not open";
    EXPECT_EQ(nullptr, panels->ActiveView());
    EXPECT_EQ(std::vector<bool>{false}, closed) << "the caller hears that it closed";
    EXPECT_TRUE(log.Contains(Engine::LogChannel::Error, "GameOverPanelParams"));

    // The same view that refused the plain record is the one the proper open returns, so the
    // refusal has not used it up.
    auto* panel = panels->GetDefinition<GameOverPanel>();
    ASSERT_NE(nullptr, panel);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_EQ(panel, panels->Open(std::make_shared<GameOverPanelParams>(true, 150)))
        << "a proper open follows";
    EXPECT_TRUE(panel->gameObject().activeSelf());
}

namespace {

// "" when the manager defines a view of class T under contentType and data files can name T's
// component by its TypeName; else what is wrong.
template <class T>
std::string DefinedAs(const KorvexNavigation::ContentManagerBase& manager,
                      const std::string& contentType) {
    // The order matters for the message: a view has to be found before its class can be judged.
    // Returning text in place of a bool lets a failed comparison name the fault itself.
    Engine::Ref<KorvexNavigation::ContentBase> view;
    if (!manager.Definitions().TryGetValue(contentType, view))
        return contentType + " is not defined";
    if (!dynamic_cast<T*>(view.get())) return contentType + " is a view of another class";
    if (!Engine::ComponentTypes::Find(T::TypeName))
        return std::string(T::TypeName) + " is not a component type";
    return "";
}

}  // namespace

TEST_F(Screens, EveryViewIsDefinedUnderTheNameItsClassGivesIt) {
    ASSERT_NE(nullptr, Spawn("UI/Game/Navigation"));
    world.Step(1 / 60.f);
    using namespace Game::KorvexTemplates::UI::Common::Scripts;
    using Views::Panels::LoadingPanel;
    const auto& panels = *KorvexNavigation::Nav::Panel();
    const auto& popups = *KorvexNavigation::Nav::Popup();
    const auto& overlays = *KorvexNavigation::Nav::Overlay();
    EXPECT_EQ("", DefinedAs<LoadingPanel>(panels, LoadingPanel::TypeName));
    EXPECT_EQ("", DefinedAs<InGamePanel>(panels, InGamePanel::TypeName));
    EXPECT_EQ("", DefinedAs<GameOverPanel>(panels, GameOverPanel::TypeName));
    EXPECT_EQ("", DefinedAs<UpdateRequiredPopup>(popups, UpdateRequiredPopup::TypeName));
    EXPECT_EQ("", DefinedAs<Views::ShopPopup>(popups, Views::ShopPopup::TypeName));
    EXPECT_EQ("", DefinedAs<LoadingOverlay>(overlays, LoadingOverlay::TypeName));
    EXPECT_EQ("", DefinedAs<NoInternetOverlay>(overlays, NoInternetOverlay::TypeName));
    EXPECT_EQ("",
              DefinedAs<IDFAAuthorizationOverlay>(overlays, IDFAAuthorizationOverlay::TypeName));
    using Views::DebugOptionsPage;
    // This page is filed under its ContentType, while DefinedAs still looks up the component by
    // its TypeName.
    EXPECT_EQ("", DefinedAs<DebugOptionsPage>(overlays, DebugOptionsPage::ContentType));
}

TEST_F(Screens, ACoinFlightWithoutCoinsOrTargetStillCallsBothCallbacksInOrder) {
    struct Case {
        const char* name;
        const char* settings;
    };
    for (const Case& c : {Case{"NoCoins", R"("_coins": [], "_targetPosition": ".")"},
                          Case{"NoTarget", R"("_coins": ["Coin"])"}}) {
        GameObject* flight = Make(
            std::string("Tests/") + c.name,
            std::string(R"({"name": "Flight", "components": [{"type": "MovingCoinAnimator", )") +
                c.settings + R"(}], "children": [{"name": "Coin"}]})");
        ASSERT_NE(nullptr, flight) << c.name;
        std::vector<std::string> calls;
        // No step follows Move, so both callbacks must have run inside the call itself, first
        // before last.
        flight->GetComponent<MovingCoinAnimator>()->Move([&] { calls.push_back("first"); },
                                                         [&] { calls.push_back("last"); });
        EXPECT_EQ((std::vector<std::string>{"first", "last"}), calls) << c.name;
    }
    expectNoErrors = true;
}

// A single coin is both the first and the last to arrive, so its landing calls both callbacks.
TEST_F(Screens, OneCoinArrivesOnceAndASecondFlightTakesOverTheCallbacks) {
    GameObject* flight = Make("Tests/OneCoin", R"({"name": "Flight", "components": [
        {"type": "MovingCoinAnimator", "_coins": ["Coin"], "_targetPosition": "Target"}],
        "children": [{"name": "Coin"}, {"name": "Target", "position": [100, 0, 0]}]})");
    ASSERT_NE(nullptr, flight);
    auto* coins = flight->GetComponent<MovingCoinAnimator>();
    std::vector<std::string> calls;
    coins->Move([&] { calls.push_back("first 1"); }, [&] { calls.push_back("last 1"); });
    world.RunFor(0.5f);
    // Begun while the first coin is still under way. Had the earlier callbacks been kept, first 1
    // or last 1 would appear in the list.
    coins->Move([&] { calls.push_back("first 2"); }, [&] { calls.push_back("last 2"); });
    world.RunFor(1.7f);
    EXPECT_EQ((std::vector<std::string>{"first 2", "last 2"}), calls);
    EXPECT_FLOAT_EQ(1, coins->GetDuration());
    EXPECT_FALSE(flight->transform().Find("Coin")->gameObject().activeSelf());
}

// The level text is taken on opening: a change from 12 to 13 while the panel is open is not shown
// until it is closed and opened again.
TEST_F(Screens, InGamePanelReadsTheLevelOncePerOpeningAndEmptiesOnClose) {
    auto* panel = View<InGamePanel>("UI/Game/InGamePanel");
    ASSERT_NE(nullptr, panel);
    PlayerData::Instance().SetPlayerLevel(12);
    panel->Open(std::make_shared<PanelParams>("InGamePanel"));
    EXPECT_EQ("LEVEL 12", TextOf(*panel, "LevelText"));
    PlayerData::Instance().SetPlayerLevel(13);
    world.Step(1 / 60.f);
    EXPECT_EQ("LEVEL 12", TextOf(*panel, "LevelText"));
    Engine::Transform* slots = panel->transform().Find("Magazine/Slots");
    EXPECT_TRUE(slots->gameObject().activeSelf());
    panel->Close();
    EXPECT_EQ("", TextOf(*panel, "LevelText"));
    EXPECT_FALSE(slots->gameObject().activeSelf());
    panel->Open(std::make_shared<PanelParams>("InGamePanel"));
    EXPECT_EQ("LEVEL 13", TextOf(*panel, "LevelText"));
}

// The balance found at the start is shown at once. A later change is counted up: somewhere between
// 40 and 140 after half a second, and exactly 140 after 1.1 s.
TEST_F(Screens, TheCoinCounterCountsToEveryNewBalanceInASecond) {
    PlayerData::Instance().SetCurrencyAmount(40);
    GameObject* counter = Make("Tests/Counter", R"({"name": "Counter", "components": [
        {"type": "CurrencyElement", "_currencyText": "Amount", "_coinContainer": "."}],
        "children": [{"name": "Amount", "components": [{"type": "Text"}]}]})");
    ASSERT_NE(nullptr, counter);
    world.Step(1 / 60.f);
    EXPECT_EQ("40", TextOf(*counter->GetComponent<CurrencyElement>(), "Amount"));
    PlayerData::Instance().SetCurrencyAmount(140);
    world.RunFor(0.5f);
    int halfway = std::stoi(TextOf(*counter->GetComponent<CurrencyElement>(), "Amount"));
    EXPECT_TRUE(halfway > 40 && halfway < 140) << halfway;
    world.RunFor(0.6f);
    EXPECT_EQ("140", TextOf(*counter->GetComponent<CurrencyElement>(), "Amount"));
    EXPECT_EQ(140, counter->GetComponent<CurrencyElement>()->currentCoin());
}

// After 0.2 s of the 0.5 s fade-in the alpha is near 0.4. EndTransition completes that fade and
// its callback within the call, then gives the fade-out its full 0.4 s: at 0.35 s the cover is
// still up, at 0.45 s it is gone.
TEST_F(Screens, AnEndBegunDuringTheFadeInFinishesItThenFadesOutInFull) {
    GameObject* cover = Make("Tests/Cover", R"({"name": "Cover", "components": [
        {"type": "Canvas"}, {"type": "Image", "color": [0, 0, 0, 1]},
        {"type": "CrossfadeBehaviour", "CrossfadeIn": 0.5, "CrossfadeOut": 0.4}]})");
    ASSERT_NE(nullptr, cover);
    EXPECT_FALSE(cover->activeSelf()) << "the cover hides itself when it wakes";
    // The instance can be reached although the cover is inactive by now, and BeginTransition is
    // what shows it.
    auto* fade = CrossfadeBehaviour::Instance();
    int shown = 0, gone = 0;
    fade->BeginTransition([&] { ++shown; });
    EXPECT_TRUE(cover->activeSelf());
    world.RunFor(0.2f);
    EXPECT_EQ(0, shown);
    float partway = cover->GetComponent<Engine::Image>()->color().a;
    EXPECT_TRUE(partway > 0.2f && partway < 0.6f) << partway;
    fade->EndTransition([&] { ++gone; });
    EXPECT_EQ(1, shown) << "the fade-in finishes at once";
    world.RunFor(0.35f);
    EXPECT_EQ(0, gone);
    EXPECT_TRUE(cover->activeSelf());
    world.RunFor(0.1f);
    EXPECT_EQ(1, gone);
    EXPECT_FALSE(cover->activeSelf());
}

}  // namespace
