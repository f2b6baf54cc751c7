/*
 * Lets the first scene hold a concrete controller whose lifecycle hooks pass straight through to
 * KorGmControllerBase, so start-up, pause, focus and quality handling stay in the base. It adds
 * only the name the logger takes on waking.
 */
#pragma once

#include <string>

#include "gm/core/KorGmControllerBase.h"

namespace KorvexGames {

// The GM controller placed in the first scene.
class KorGmController final : public KorvexGM::KorGmControllerBase {
protected:
    void OnAwake() override { KorGmControllerBase::OnAwake(); }
    void OnApplicationPause(bool paused) override {
        KorGmControllerBase::OnApplicationPause(paused);
    }
    void OnApplicationFocus(bool hasFocus) override {
        KorGmControllerBase::OnApplicationFocus(hasFocus);
    }
    void OnQualitySettingsApplied(int qualitySetting) override {
        KorGmControllerBase::OnQualitySettingsApplied(qualitySetting);
    }
    std::string ClassName() const override { return "KorGmController"; }
};

}  // namespace KorvexGames
