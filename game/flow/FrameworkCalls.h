#pragma once

#include <functional>

// The calls the game flow makes into the GM client and the social bridge: waiting for the GM
// client, the level's progress step and the first-level funnel event. They meet here so
// that the flow reads the same whether those parts are in the build or not; without them the
// GM client counts as initialized at once (the game starts from its defaults) and the reports
// are dropped with a debug line.
namespace Game::Scripts::Controllers::FrameworkCalls {

// KorGmControllerBase::DoAfterInitialized: the action runs once, when the GM client is
// initialized (at once when it is already).
void DoAfterGmInitialized(std::function<void()> action);
// KorGm.PlayerProgress.StartProgress / StopProgress(status).
void StartProgress();
void StopProgress(int status);
// KorFacebookController.ReportFirstLevelCompleted.
void ReportFirstLevelCompleted();

}  // namespace Game::Scripts::Controllers::FrameworkCalls
