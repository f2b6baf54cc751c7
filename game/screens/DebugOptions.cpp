/*
 * Changes stored player values from the options page or from a text action. Setters change the
 * values through PlayerData and SaveDirtyStats then writes them, so a new action that sets a value
 * needs both steps. Run parses the action, applies it and answers with text; the shop and pause
 * actions wait for the level to be showing.
 */
#include "game/screens/DebugOptions.h"

#include <charconv>

#include "engine/platform/Preferences.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/stats/PlayerStats.h"
#include "game/flow/CrossfadeBehaviour.h"
#include "game/model/GameContentTypes.h"
#include "game/model/PlayerData.h"
#include "game/model/Shop.h"
#include "game/screens/DebugOptionsPage.h"
#include "game/screens/PausePopup.h"
#include "game/screens/ShopPopup.h"
#include "navigation/Nav.h"

namespace Game::DebugOptions {

using Plugins::VelStats::PlayerStats;
using Scripts::Models::PlayerData;

void ClearPreferences() {
    // The wipe comes before the setters, so that the first-launch values saved below are not
    // deleted with the rest.
    Engine::Preferences::Shared().DeleteAll();
    PlayerData& player = PlayerData::Instance();
    player.SetPlayerLevel(1);
    player.SetCurrencyAmount(0);
    player.SetFirstLevelCompleted(false);
    player.SetVibration(true);
    player.SetSound(true);
    player.SetOwnedItems("");
    player.SetEquippedColour("");
    player.SetEquippedTrail("");
    PlayerStats::SaveDirtyStats();
    // Raised last, so listeners that read the equipped items find them already cleared.
    Scripts::Models::Shop::LookChanged.Raise();
}

std::int32_t Level() {
    return PlayerData::Instance().PlayerLevel();
}

void SetLevel(std::int32_t level) {
    // Anything below 1 is stored as 1, so callers may pass the current level minus one unchecked.
    PlayerData::Instance().SetPlayerLevel(level < 1 ? 1 : level);
    PlayerStats::SaveDirtyStats();
}

namespace {

// The level in play, its panel showing and its cover gone.
bool LevelShowing() {
    KorvexNavigation::PanelManager* panels = KorvexNavigation::Nav::Panel();
    KorvexNavigation::ContentBase* panel = panels ? panels->ActiveView() : nullptr;
    auto* cover = Scripts::Behaviours::CrossfadeBehaviour::Instance();
    // A missing panel or a missing cover counts as not showing, so waiting actions keep waiting
    // while the scene is still being set up.
    return panel && panel->ContentType == Scripts::Models::GameContentTypes::InGamePanel && cover &&
           !cover->gameObject().activeSelf();
}

// The number after the prefix of "prefix=N", when it is one and at least `least`.
std::optional<std::int32_t> Numbered(std::string_view action, std::string_view prefix,
                                     std::int32_t least) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (action.rfind(prefix, 0) != 0) return std::nullopt;
    std::string_view digits = action.substr(prefix.size());
    std::int32_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The whole rest must be a number that fits 32 bits. With "level=" and a least of 1,
    // "level=12" gives 12, while "level=", "level=12x", "level=0" and "level=99999999999" give
    // nothing.
    if (ec != std::errc() || end != digits.data() + digits.size() || n < least) {
        return std::nullopt;
    }
    return n;
}

}  // namespace

std::optional<std::string> Run(std::string_view action) {
    if (action == "clear-prefs") {
        ClearPreferences();
    } else if (action.rfind("level=", 0) == 0) {
        std::optional<std::int32_t> level = Numbered(action, "level=", 1);
        if (!level) return std::nullopt;
        SetLevel(*level);
    } else if (action.rfind("coins=", 0) == 0) {
        std::optional<std::int32_t> coins = Numbered(action, "coins=", 0);
        if (!coins) return std::nullopt;
        PlayerData::Instance().SetCurrencyAmount(*coins);
        PlayerStats::SaveDirtyStats();
        return "coins " + std::to_string(*coins);
    } else if (action == "shop") {
        // The condition does the work: OpenShop is tried only once LevelShowing holds, and its own
        // result decides whether the wait is over. Hence the empty follow-up.
        KorvexCoroutine::CoroutineController::DoAfterCondition(
            [] { return LevelShowing() && Scripts::Views::ShopPopup::OpenShop(); }, {});
    } else if (action == "show") {
        // The page itself, where the scene has one.
        if (KorvexNavigation::OverlayManager* overlays = KorvexNavigation::Nav::Overlay()) {
            // If what opens is not this page, or there is no overlay manager, control falls
            // through to the level text at the end.
            if (auto* page = dynamic_cast<Scripts::Views::DebugOptionsPage*>(
                    overlays->Open(Scripts::Views::DebugOptionsPage::ContentType))) {
                return page->Shown();
            }
        }
    } else if (action == "pause") {
        KorvexCoroutine::CoroutineController::DoAfterCondition(
            [] { return LevelShowing() && Scripts::Views::Popups::PausePopup::Request(); }, {});
    } else {
        return std::nullopt;
    }
    // Also the answer for "shop" and "pause", whose opening is left to the waiting condition.
    return "level " + std::to_string(Level());
}

}  // namespace Game::DebugOptions
