#include "game/screens/DebugOptions.h"

#include <charconv>

#include "engine/platform/Preferences.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/stats/PlayerStats.h"
#include "game/flow/CrossfadeBehaviour.h"
#include "game/model/GameContentTypes.h"
#include "game/model/PlayerData.h"
#include "game/screens/DebugOptionsPage.h"
#include "game/screens/PausePopup.h"
#include "navigation/Nav.h"

namespace Game::DebugOptions {

using Plugins::VelStats::PlayerStats;
using Scripts::Models::PlayerData;

void ClearPreferences() {
    Engine::Preferences::Shared().DeleteAll();
    PlayerData& player = PlayerData::Instance();
    player.SetPlayerLevel(1);
    player.SetCurrencyAmount(0);
    player.SetFirstLevelCompleted(false);
    player.SetVibration(true);
    player.SetSound(true);
    PlayerStats::SaveDirtyStats();
}

std::int32_t Level() {
    return PlayerData::Instance().PlayerLevel();
}

void SetLevel(std::int32_t level) {
    PlayerData::Instance().SetPlayerLevel(level < 1 ? 1 : level);
    PlayerStats::SaveDirtyStats();
}

namespace {

// The level in play, its panel showing and its cover gone.
bool LevelShowing() {
    KorvexNavigation::PanelManager* panels = KorvexNavigation::Nav::Panel();
    KorvexNavigation::ContentBase* panel = panels ? panels->ActiveView() : nullptr;
    auto* cover = Scripts::Behaviours::CrossfadeBehaviour::Instance();
    return panel && panel->ContentType == Scripts::Models::GameContentTypes::InGamePanel && cover &&
           !cover->gameObject().activeSelf();
}

}  // namespace

std::optional<std::string> Run(std::string_view action) {
    if (action == "clear-prefs") {
        ClearPreferences();
    } else if (action.rfind("level=", 0) == 0) {
        std::string_view digits = action.substr(6);
        std::int32_t level = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
        if (ec != std::errc() || end != digits.data() + digits.size() || level < 1) {
            return std::nullopt;
        }
        SetLevel(level);
    } else if (action == "show") {
        // The page itself, where the scene has one.
        if (KorvexNavigation::OverlayManager* overlays = KorvexNavigation::Nav::Overlay()) {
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
    return "level " + std::to_string(Level());
}

}  // namespace Game::DebugOptions
