#include "game/screens/PausePopup.h"

#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/stats/PlayerStats.h"
#include "game/flow/InGameController.h"
#include "game/model/PlayerData.h"
#include "game/model/Vibrations.h"
#include "navigation/Nav.h"

namespace Game::Scripts::Views::Popups {

using Controllers::InGameController;
using KorvexNavigation::Nav;
using Models::PlayerData;

namespace {

const char* Switch(bool on) {
    return on ? "ON" : "OFF";
}

// A switch is stored when it is pressed, so that a process killed right after keeps it.
void Stored() {
    Plugins::VelStats::PlayerStats::SaveDirtyStats();
}

}  // namespace

void PausePopup::RegisterSettings(Engine::ComponentTypeBuilder<PausePopup> type) {
    PopupView::RegisterSettings(type.AsBase<PopupView>());
    type.Field("_openingDuration", &PausePopup::_openingDuration)
        .Field("_closingDuration", &PausePopup::_closingDuration)
        .Field("_soundButton", &PausePopup::_soundButton)
        .Field("_vibrationButton", &PausePopup::_vibrationButton)
        .Field("_restartButton", &PausePopup::_restartButton)
        .Field("_soundText", &PausePopup::_soundText)
        .Field("_vibrationText", &PausePopup::_vibrationText);
}

bool PausePopup::Request() {
    InGameController* run = InGameController::Instance();
    KorvexNavigation::PopupManager* popups = Nav::Popup();
    if (!run || !run->IsPlaying() || !popups) return false;
    if (popups->ActiveView() || popups->ExistsInQueue(TypeName)) return false;
    popups->Register(TypeName);
    return true;
}

void PausePopup::Awake() {
    if (_soundButton) _sound = _soundButton->onClick.Connect(this, &PausePopup::SoundClicked);
    if (_vibrationButton)
        _vibration = _vibrationButton->onClick.Connect(this, &PausePopup::VibrationClicked);
    if (_restartButton)
        _restart = _restartButton->onClick.Connect(this, &PausePopup::RestartClicked);
}

void PausePopup::OnEnable() {
    Engine::Time::SetPaused(true);
    Engine::Audio::SetHeld(Engine::Audio::Hold::Game, true);
    Refresh();
}

void PausePopup::OnDisable() {
    Engine::Time::SetPaused(false);
    Engine::Audio::SetHeld(Engine::Audio::Hold::Game, false);
}

void PausePopup::Refresh() {
    const PlayerData& player = PlayerData::Instance();
    if (_soundText) _soundText->SetText(std::string("SOUND: ") + Switch(player.Sound()));
    if (_vibrationText)
        _vibrationText->SetText(std::string("VIBRATION: ") + Switch(player.Vibration()));
}

void PausePopup::SoundClicked() {
    PlayerData& player = PlayerData::Instance();
    player.SetSound(!player.Sound());
    Stored();
    Refresh();
}

void PausePopup::VibrationClicked() {
    PlayerData& player = PlayerData::Instance();
    player.SetVibration(!player.Vibration());
    Stored();
    // Switched on, it says so the way it will speak.
    Helpers::Vibrate(Helpers::VibrationMoment::Hit);
    Refresh();
}

void PausePopup::RestartClicked() {
    if (KorvexNavigation::PopupManager* popups = Nav::Popup()) popups->CloseNow();
    if (InGameController* run = InGameController::Instance()) run->Restart();
}

bool PausePopup::HandleBackKey() {
    if (KorvexNavigation::PopupManager* popups = Nav::Popup()) popups->Close();
    return true;
}

void PausePopup::OpeningAnimation() {
    PopupView::OpeningAnimation();
    ScaleThen(1, _openingDuration, Engine::Ease::OutBack, [](PausePopup& popup) {
        popup.transform().SetLocalScale(Engine::Vector3::one());
        popup.SetCloseButtonVisibility(true);
        popup.OnOpened();
    });
}

void PausePopup::ClosingAnimation() {
    ScaleThen(0.3f, _closingDuration, Engine::Ease::InBack, [](PausePopup& popup) {
        popup.ContentBase::Close();
        popup.OnClosed();
    });
}

void PausePopup::ScaleThen(float scale, float duration, Engine::Ease ease,
                           void (*finish)(PausePopup&)) {
    Engine::Tweens::Kill(&transform());
    if (duration <= 0 || !gameObject().activeInHierarchy()) {
        finish(*this);
        return;
    }
    Engine::Ref<PausePopup> self(this);
    Engine::Tweens::DOScale(transform(), scale, duration)
        .SetUpdate(true)
        .SetEase(ease)
        .OnComplete([self, finish] {
            if (PausePopup* popup = self.get()) finish(*popup);
        });
}

void PausePopup::ClosePopupNow() {
    Engine::Tweens::Kill(&transform());
    PopupView::ClosePopupNow();
}

}  // namespace Game::Scripts::Views::Popups
