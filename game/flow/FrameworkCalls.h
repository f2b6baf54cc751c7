#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The calls the game flow makes into the GM client and the social bridge: waiting for the GM
// client, the level's progress step and the first-level funnel event. They meet here so that
// the flow reads the same whether the reporting parts are in the build or not; while the
// progress tracker and the social bridge are missing, their reports are dropped with a debug
// line.
namespace Game::Scripts::Controllers::FrameworkCalls {

// KorGmControllerBase::DoAfterInitialized: the action runs once, when the GM client is
// initialized (at once when it is already).
void DoAfterGmInitialized(std::function<void()> action);
// KorGm.PlayerProgress.StartProgress / StopProgress(status).
void StartProgress();
void StopProgress(int status);
// KorFacebookController.ReportFirstLevelCompleted.
void ReportFirstLevelCompleted();
// KorFacebookController.Report: a social-network app event with its parameters, in order.
void ReportSocialEvent(const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& parameters);

}  // namespace Game::Scripts::Controllers::FrameworkCalls
