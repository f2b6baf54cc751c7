#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/platform/SocialSdk.h"
#include "foundation/log/KorLog.h"
#include "gm/core/Models/IDFAAuthorizationStatus.h"

namespace KorvexFacebook {

// The bridge to the social network's SDK: initializes it once at application start, tells it
// whether advertiser tracking is allowed, reports the app activation and logs named app
// events. Events reported before the activation are held and delivered right after it, in
// the order they were reported. Its state belongs to the current world.
class KorFacebookController {
public:
    using Parameters = Engine::SocialSdk::Parameters;

    static constexpr const char* FirstOpenEvent = "FB_FirstOpen";
    static constexpr const char* FirstLevelCompletedEvent = "FB_FirstLevelCompleted";

    // Raised once, when the app activation has been reported.
    static Engine::Event<>& Activated();

    // Run once by the application at start, before the first frame; later calls do nothing.
    static void Initialize();
    static void Report(std::string eventName, std::optional<float> valueToSum = std::nullopt,
                       std::optional<Parameters> parameters = std::nullopt);
    static void ReportFirstLevelCompleted();
    // Runs the action now when activated, else once right after the activation.
    static void DoAfterActivated(std::function<void()> action);
    static bool IsActivated();
    static bool IsFirstSession();

private:
    static void InitCallback();
    static void OnInitialize();
    static void ActivateApp();
    static void OnAuthorizationStatusChanged(KorvexGM::Models::IDFAAuthorizationStatus status);
    static void OnVisibilityChanged(bool isGameShown);

    // Present once the first-open event has reached the SDK.
    static constexpr const char* _isFirstSessionKey = "gmFbIsFirstTime";
    static inline const KorvexLog::KorLog _log{"KorFacebookController",
                                               KorvexLog::DebugLevels::Debug};
};

}  // namespace KorvexFacebook
