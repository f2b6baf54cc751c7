#include "game/flow/FrameworkCalls.h"

#include "foundation/log/KorLog.h"

namespace Game::Scripts::Controllers::FrameworkCalls {

namespace {

const KorvexLog::KorLog Log{"GameController", KorvexLog::DebugLevels::Debug};

}  // namespace

void DoAfterGmInitialized(std::function<void()> action) {
    Log.Debug("no GM client in this build: the game starts from its defaults");
    if (action) action();
}

void StartProgress() {
    Log.Debug("no GM client in this build: the level's progress is not reported");
}

void StopProgress(int status) {
    Log.Debug("no GM client in this build: progress status " + std::to_string(status) +
              " is not reported");
}

void ReportFirstLevelCompleted() {
    Log.Debug("no social bridge in this build: the first-level event is not reported");
}

}  // namespace Game::Scripts::Controllers::FrameworkCalls
