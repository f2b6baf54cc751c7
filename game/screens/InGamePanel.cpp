#include "game/screens/InGamePanel.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/combat/MagazineController.h"
#include "game/model/PlayerData.h"
#include "game/screens/PausePopup.h"

namespace Game::Scripts::Views::Panels {

void InGamePanel::RegisterSettings(Engine::ComponentTypeBuilder<InGamePanel> type) {
    PanelView::RegisterSettings(type.AsBase<PanelView>());
    type.Field("_levelText", &InGamePanel::_levelText)
        .Field("_magazine", &InGamePanel::_magazine)
        .Field("_pauseButton", &InGamePanel::_pauseButton);
}

void InGamePanel::Awake() {
    if (_pauseButton) _pause = _pauseButton->onClick.Connect(this, &InGamePanel::PauseClicked);
}

void InGamePanel::PauseClicked() {
    Popups::PausePopup::Request();
}

bool InGamePanel::HandleBackKey() {
    Popups::PausePopup::Request();
    return true;
}

void InGamePanel::Open(std::shared_ptr<KorvexNavigation::Models::PanelParams> panelParams) {
    PanelView::Open(std::move(panelParams));
    InitializeElements();
}

void InGamePanel::Close() {
    ContentBase::Close();
    OnClosed();
    // Runs after OnClosed, so code called from there still finds the level text and the magazine
    // in place.
    DisposeElements();
}

void InGamePanel::InitializeElements() {
    if (_levelText) {
        // The level is read at each open, so a panel reused for the next level shows the new
        // number.
        _levelText->SetText("LEVEL " +
                            std::to_string(Models::PlayerData::Instance().PlayerLevel()));
    }
    if (_magazine) _magazine->SetActive(true);
}

void InGamePanel::DisposeElements() {
    if (_levelText) _levelText->SetText("");
    if (_magazine) _magazine->SetActive(false);
}

void LoadingPanel::RegisterSettings(Engine::ComponentTypeBuilder<LoadingPanel> type) {
    PanelView::RegisterSettings(type.AsBase<PanelView>());
}

void LoadingPanel::Open(std::shared_ptr<KorvexNavigation::Models::PanelParams> panelParams) {
    PanelView::Open(std::move(panelParams));
    // Keeps a true value left by an earlier open from counting for this one.
    IsSuccess = false;
}

void LoadingPanel::Close() {
    ContentBase::Close();
    OnClosed();
}

}  // namespace Game::Scripts::Views::Panels
