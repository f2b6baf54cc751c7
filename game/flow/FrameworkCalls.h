#pragma once

#include <functional>
#include <string>

#include "engine/platform/SocialSdk.h"

// The game's calls into the GM client and the social bridge for its own flow: waiting for the
// GM client, the level's progress step, the social network's events. The common screens
// (game/screens/CommonUiController.cpp), being the GM client's own prompts (update required,
// tracking consent), call the client directly. A progress call before the GM controller has
// made its tracker does nothing.
namespace Game::Scripts::Controllers::FrameworkCalls {

// KorGmControllerBase.DoAfterInitialized: the action runs once, when the GM client is
// initialized (at once when it is already).
void DoAfterGmInitialized(std::function<void()> action);
// KorGm.PlayerProgress.StartProgress / StopProgress(status).
void StartProgress();
void StopProgress(int status);
// KorFacebookController.ReportFirstLevelCompleted.
void ReportFirstLevelCompleted();
// KorFacebookController.Report without a value: an app event with its parameters, in order.
using Parameters = Engine::SocialSdk::Parameters;
void ReportSocialEvent(const std::string& name, Parameters parameters);

}  // namespace Game::Scripts::Controllers::FrameworkCalls
