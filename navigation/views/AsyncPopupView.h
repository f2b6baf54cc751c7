#pragma once

#include <memory>
#include <string>

#include "engine/core/Connection.h"
#include "engine/core/Object.h"
#include "engine/platform/DateTime.h"
#include "engine/routines/Routine.h"
#include "foundation/log/KorLog.h"
#include "navigation/views/PopupView.h"

namespace KorvexNavigation {

class OverlayManager;

// A popup whose content is prepared before it shows. While InitializeContent runs the popup
// stays hidden, behind its own loading overlay when asked for; a timer closes the attempt
// when preparation takes longer than the wait limit.
class AsyncPopupView : public PopupView {
public:
    // The parameters of the current attempt.
    const std::shared_ptr<Models::AsyncPopupParams>& PopupParams() const { return _popupParams; }

    static void RegisterSettings(Engine::ComponentTypeBuilder<AsyncPopupView> type);

    bool OpenPopup(std::shared_ptr<Models::PopupParams> popupParams) override;
    void ClosePopup() override;
    // As for any popup, but a preparation still running is stopped first with its loading
    // overlay, so that it cannot show the popup after it reported closed.
    void ClosePopupNow() override;
    void OnOpened() override;
    // Acts only once the popup has reported itself opened.
    void CloseButtonClicked() override;

    // False refuses the attempt: the popup closes at once. True by default.
    virtual bool CheckRequiredConditions(const Models::AsyncPopupParams* asyncPopupParams);
    // The routine that prepares the content; by default it waits one frame.
    virtual Engine::Routine InitializeContent();

protected:
    const KorvexLog::KorLog _log{"AsyncPopupView", KorvexLog::DebugLevels::Info};

private:
    // The wait-timer routine of this attempt (kind AsyncPopupView / WaitTimer).
    Engine::Routine WaitTimer();
    static Engine::Routine WaitTimerRoutine(Engine::Ref<AsyncPopupView> self);
    static Engine::Routine WaitOneFrame();
    void OnContentFinished(bool isStopped);
    void OnLoadingPopupClosed(const std::string& contentType);
    // True while the loading overlay this popup opened is the active overlay.
    bool OwnLoadingOverlayIsActive() const;
    void StopRoutine(const std::string& key);
    // Stops a preparation that has not finished: its routines and its own loading overlay.
    void StopPreparation();

    std::shared_ptr<Models::AsyncPopupParams> _popupParams;
    bool _contentInitialized = false;
    bool _popupOpened = false;
    Engine::DateTime _toBeClosedAt;
    std::string _contentRoutineKey;
    std::string _waitTimerRoutineKey;
    Engine::Ref<OverlayManager> _loadingOverlayManager;
    bool _loadingOverlayOpened = false;
    Engine::ScopedConnection _loadingOverlayClosed;
};

}  // namespace KorvexNavigation
