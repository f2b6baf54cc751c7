/*
 * Gathers what the static GM facade must remember between calls into one object per world, reached
 * through State(), so that worlds do not share a session.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/TimeSpan.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmLiveTune.h"
#include "gm/core/RemoteSettings/KorGmRemoteSettings.h"
#include "gm/reporting/KorGmPlayerProgress.h"
#include "gm/reporting/KorGmReporting.h"

namespace KorvexGM::Detail {

// The facade's state, one per world. The events come first so that they outlive the objects
// that listen to them.
struct KorGmState final : Engine::System {
    explicit KorGmState(Engine::World&) {}

    Engine::Event<const KorGm::Parameters&, const Models::KorGmGameSettings&> initialized;
    Engine::Event<Models::InitializationStatus> statusChanged;
    KorGmHostConfig hostConfig;
    std::string trackerUrl;
    // Members are destroyed from the bottom up: player progress, live tune and reporting go before
    // the remote settings.
    std::shared_ptr<RemoteSettings::KorGmRemoteSettings> remoteSettings;
    std::unique_ptr<KorGmReporting> reporting;
    // KorGmControllerBase keeps a plain pointer to this object, so replacing it would leave that
    // pointer dangling.
    std::unique_ptr<KorGmLiveTune> liveTune;
    std::unique_ptr<KorGmPlayerProgress> playerProgress;
    int64_t playerId = 0;
    Models::InitializationStatus status = Models::InitializationStatus::NotStarted;
    bool failedOnce = false;
    std::string lastFailure;
    KorGm::Parameters parameters;
    Models::KorGmGameSettings gameSettings;
    Engine::TimeSpan serverClientTimeDiff;
    Engine::DateTime serverTime;
    // Null until a configuration is supplied, so code that can run early tests it first.
    std::shared_ptr<KorGmConfig> config;
};

KorGmState& State();

}  // namespace KorvexGM::Detail
