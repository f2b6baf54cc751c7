#pragma once

#include "engine/core/ComponentTypes.h"
#include "engine/core/Connection.h"
#include "engine/tween/Ease.h"
#include "navigation/views/IBackKeyHandler.h"
#include "navigation/views/PopupView.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Game::Scripts::Views::Popups {

// The pause menu over a level in play: Resume (its close button), the Sound and Vibration
// switches and Restart level. While it shows, game time stands still and the game's sound is
// held. The in-game panel's pause button and the back key open it; the back key closes it.
class PausePopup : public KorvexNavigation::PopupView, public KorvexNavigation::IBackKeyHandler {
public:
    // The name data files give the component and the content type its manager opens it by.
    static constexpr const char* TypeName = "PausePopup";

    // Registers the popup when a level is in play and no popup shows or waits; false when
    // it does not.
    static bool Request();

    void SoundClicked();
    void VibrationClicked();
    // Ends the run as a lost one and plays the level again.
    void RestartClicked();
    // Closes the popup, as Resume does.
    bool HandleBackKey() override;

    // Grows to full size on real time, then shows Resume and reports opened.
    void OpeningAnimation() override;
    void ClosingAnimation() override;
    void ClosePopupNow() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<PausePopup> type);

private:
    void Refresh();
    // Scales the popup on real time (the game's is stopped), then finishes; at once without a
    // duration or while hidden.
    void ScaleThen(float scale, float duration, Engine::Ease ease, void (*finish)(PausePopup&));

    float _openingDuration = 0.2f;
    float _closingDuration = 0.12f;
    Engine::Button* _soundButton = nullptr;
    Engine::Button* _vibrationButton = nullptr;
    Engine::Button* _restartButton = nullptr;
    Engine::Text* _soundText = nullptr;
    Engine::Text* _vibrationText = nullptr;
    Engine::ScopedConnection _sound, _vibration, _restart;
};

}  // namespace Game::Scripts::Views::Popups
