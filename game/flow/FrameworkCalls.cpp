#include "game/flow/FrameworkCalls.h"

#include "foundation/log/KorLog.h"
#include "gm/core/KorGmControllerBase.h"

namespace Game::Scripts::Controllers::FrameworkCalls {

namespace {

const KorvexLog::KorLog Log{"GameController", KorvexLog::DebugLevels::Debug};

}  // namespace

void DoAfterGmInitialized(std::function<void()> action) {
    KorvexGM::KorGmControllerBase::DoAfterInitialized(std::move(action));
}

void StartProgress() {
    Log.Debug("no progress tracker in this build: the level's progress is not reported");
}

void StopProgress(int status) {
    Log.Debug("no progress tracker in this build: progress status " + std::to_string(status) +
              " is not reported");
}

void ReportSocialEvent(const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::string text = "no social bridge in this build: the event " + name;
    for (const auto& [key, value] : parameters)
        text += " " + key + "=" + value;
    Log.Debug(text + " is not reported");
}

void ReportFirstLevelCompleted() {
    Log.Debug("no social bridge in this build: the first-level event is not reported");
}

}  // namespace Game::Scripts::Controllers::FrameworkCalls
