/*
 * Shows the level number with buttons that change it or clear the preferences, and opens or closes
 * that page from a key. The buttons act through the DebugOptions functions and then call Refresh,
 * which reads the level back, so the label shows the value really stored and not the one asked
 * for.
 */
#include "game/screens/DebugOptionsPage.h"

#include <cstdint>
#include <limits>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "game/screens/DebugOptions.h"
#include "navigation/Nav.h"

namespace Game::Scripts::Views {

using KorvexNavigation::Nav;

void DebugOptionsPage::RegisterSettings(Engine::ComponentTypeBuilder<DebugOptionsPage> type) {
    OverlayView::RegisterSettings(type.AsBase<OverlayView>());
    type.Field("_levelText", &DebugOptionsPage::_levelText)
        .Field("_levelDownButton", &DebugOptionsPage::_levelDownButton)
        .Field("_levelUpButton", &DebugOptionsPage::_levelUpButton)
        .Field("_clearButton", &DebugOptionsPage::_clearButton);
}

void DebugOptionsPage::Awake() {
    if (_levelDownButton)
        _levelDown = _levelDownButton->onClick.Connect(this, &DebugOptionsPage::LevelDownClicked);
    if (_levelUpButton)
        _levelUp = _levelUpButton->onClick.Connect(this, &DebugOptionsPage::LevelUpClicked);
    if (_clearButton)
        _clear = _clearButton->onClick.Connect(this, &DebugOptionsPage::ClearPreferencesClicked);
}

void DebugOptionsPage::Open(
    std::shared_ptr<KorvexNavigation::Models::OverlayParams> overlayParams) {
    OverlayView::Open(std::move(overlayParams));
    // The level may have changed since the page was last open, so the label is rewritten on each
    // opening.
    Refresh();
}

void DebugOptionsPage::Refresh() {
    if (_levelText) _levelText->SetText("LEVEL " + std::to_string(DebugOptions::Level()));
}

const std::string& DebugOptionsPage::Shown() const {
    // Static because the method returns a reference, which must stay valid after the call when
    // there is no label.
    static const std::string kNothing;
    return _levelText ? _levelText->text() : kNothing;
}

void DebugOptionsPage::LevelDownClicked() {
    // At level 1 this passes 0, which SetLevel raises back to 1.
    DebugOptions::SetLevel(DebugOptions::Level() - 1);
    Refresh();
}

void DebugOptionsPage::LevelUpClicked() {
    // Adding 1 to the largest 32-bit value would overflow, so the level stays there.
    if (DebugOptions::Level() < std::numeric_limits<std::int32_t>::max()) {
        DebugOptions::SetLevel(DebugOptions::Level() + 1);
    }
    Refresh();
}

void DebugOptionsPage::ClearPreferencesClicked() {
    DebugOptions::ClearPreferences();
    Refresh();
}

// The D key toggles the page: it closes the page when that is the active overlay and opens it only
// when no overlay is active. Another overlay is left as it is.
void DebugOptionsKey::Update() {
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::D)) return;
    KorvexNavigation::OverlayManager* overlays = Nav::Overlay();
    if (!overlays) return;
    if (dynamic_cast<DebugOptionsPage*>(overlays->ActiveView())) {
        overlays->Close();
    } else if (!overlays->ActiveView()) {
        overlays->Open(DebugOptionsPage::ContentType);
    }
}

}  // namespace Game::Scripts::Views
