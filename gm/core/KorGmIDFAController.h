#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "foundation/log/KorLog.h"
#include "gm/core/Models/IDFAAuthorizationStatus.h"

namespace KorvexGM {

// The gate through which the system asks the user for permission to track. Asking exists only
// on iOS; everywhere else authorization is never needed, the status stays NotNecessary and
// each attempt ends at once. The request is made at most once per installation. The state
// and the remote switches belong to the current world.
class KorGmIDFAController {
public:
    using Status = Models::IDFAAuthorizationStatus;

    static constexpr const char* _idfaAuthorizationRequestedKey = "idfaAuthorizationRequested";
    static constexpr const char* _idfaAuthorizationTotalTryCountKey =
        "idfaAuthorizationTotalTryCount";
    static constexpr const char* _idfaAuthorizationInGameInitialShownKey =
        "idfaAuthorizationInGameInitialShown";

    static Engine::Event<Status>& AuthorizationStatusChanged();
    // The system's own consent screen should be shown first (atStart, isInitial).
    static Engine::Event<bool, bool>& IDFACustomUiAuthorizationInitiated();
    static Engine::Event<bool, bool, int>& IDFANativeUiAuthorizationInitiated();

    static Status IDFAAuthorizationStatus();
    static bool IDFAAuthorizationRequested();
    static bool IDFAAuthorizationInGameInitialShown();

    static void TryToInitiateAuthorization(bool overrideInterval = false, bool atStart = false,
                                           std::function<void()> callback = {});
    static bool IsAuthorizationNeeded();
    static void RequestAuthorization(bool atStart = false, bool isInitial = false);
    // Runs and clears the stored continuation.
    static void ExecuteCallback();

private:
    static void TriggerRequestAuthorization(bool atStart, bool isInitial);
    static void SetIDFAAuthorizationRequested(bool value);

    static inline const KorvexLog::KorLog _log{"KorGmIDFAController",
                                               KorvexLog::DebugLevels::Debug};
};

}  // namespace KorvexGM
