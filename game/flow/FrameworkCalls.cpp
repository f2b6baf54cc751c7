/*
 * Forwards the game flow's requests to the GM client and the social controller, so that callers
 * need not include either one. Nothing is stored here; function and parameter objects are moved on
 * to the receiver.
 */
#include "game/flow/FrameworkCalls.h"

#include "gm/core/KorGm.h"
#include "gm/core/KorGmControllerBase.h"
#include "gm/reporting/KorGmPlayerProgress.h"
#include "social/KorFacebookController.h"

namespace Game::Scripts::Controllers::FrameworkCalls {

using KorvexFacebook::KorFacebookController;
using KorvexGM::KorGm;

void DoAfterGmInitialized(std::function<void()> action) {
    KorvexGM::KorGmControllerBase::DoAfterInitialized(std::move(action));
}

void StartProgress() {
    if (KorvexGM::KorGmPlayerProgress* progress = KorGm::PlayerProgress())
        progress->StartProgress();
}

void StopProgress(int status) {
    if (KorvexGM::KorGmPlayerProgress* progress = KorGm::PlayerProgress()) {
        // GameController passes 1 for a won level and 0 for a lost one.
        progress->StopProgress(status);
    }
}

void ReportFirstLevelCompleted() {
    KorFacebookController::ReportFirstLevelCompleted();
}

void ReportSocialEvent(const std::string& name, Parameters parameters) {
    // The empty optional stands for the value this kind of event does not have.
    KorFacebookController::Report(name, std::nullopt, std::move(parameters));
}

}  // namespace Game::Scripts::Controllers::FrameworkCalls
