/*
 * Reads confetti batches from data and plays them as one timed sequence. Launch raises
 * LaunchBegin, each enabled component restarts its LaunchSequence, and LaunchEnd is raised when a
 * sequence has run through.
 */
#include "game/flow/ConfettiBehaviour.h"

#include "engine/core/ComponentTypes.h"
#include "engine/effects/ParticleSystem.h"

namespace Engine {

// A batch in data: {"Confettis": ["Path/To/Emitter", ...], "Delay": 0.2}.
template <>
struct SettingReader<Game::Scripts::Behaviours::ConfettiBatch> {
    static SettingError Read(const Value& v, const BuildContext& ctx,
                             Game::Scripts::Behaviours::ConfettiBatch& out) {
        if (!v.IsMap()) return ExpectedKind("a map", v);
        // Starts from defaults, so a member left out of the map gives no emitters or no delay.
        out = Game::Scripts::Behaviours::ConfettiBatch();
        for (const auto& [name, value] : v.AsMap()) {
            SettingError error;
            if (name == "Confettis") {
                error =
                    SettingReader<std::vector<ParticleSystem*>>::Read(value, ctx, out.Confettis);
            } else if (name == "Delay") {
                error = SettingReader<float>::Read(value, ctx, out.Delay);
            } else {
                error = "unknown member '" + name + "'";
            }
            // The member's name goes in front, so the message tells where reading failed.
            if (error) return name + ": " + *error;
        }
        return std::nullopt;
    }
};

}  // namespace Engine

namespace Game::Scripts::Behaviours {

using Engine::ComponentTypeBuilder;
using Engine::ParticleSystem;
using Engine::Routine;
using Engine::RoutineHandle;
using Engine::Wait;

namespace {

// Delays this short start without waiting.
constexpr float kNoWait = 0.01f;

}  // namespace

void ConfettiBehaviour::OnEnable() {
    _launch = LaunchBegin.Connect(this, &ConfettiBehaviour::OnLaunch);
}

void ConfettiBehaviour::OnDisable() {
    _launch.Disconnect();
}

void ConfettiBehaviour::OnLaunch() {
    // A sequence cut short here does not raise LaunchEnd; only the new one will.
    if (_sequence) StopCoroutine(_sequence);
    _sequence = StartCoroutine(LaunchSequence());
}

Routine ConfettiBehaviour::LaunchSequence() {
    for (const ConfettiBatch& batch : _batches) {
        // Delays add up: batches with 0.2 and 0.3 start 0.2 and 0.5 seconds after the launch.
        if (batch.Delay > kNoWait) co_yield Wait::Seconds(batch.Delay);
        for (ParticleSystem* emitter : batch.Confettis) {
            if (!emitter) continue;
            // Stopping and clearing first removes particles left from an earlier launch.
            emitter->Stop();
            emitter->Clear();
            emitter->Play();
        }
    }
    if (_delayAfterSequence > kNoWait) co_yield Wait::Seconds(_delayAfterSequence);
    // Cleared before the event, so that a listener that launches again does not make OnLaunch stop
    // this routine while it is still running.
    _sequence = RoutineHandle();
    LaunchEnd.Raise();
}

void ConfettiBehaviour::RegisterSettings(ComponentTypeBuilder<ConfettiBehaviour> type) {
    type.Field("_batches", &ConfettiBehaviour::_batches)
        .Field("_delayAfterSequence", &ConfettiBehaviour::_delayAfterSequence);
}

}  // namespace Game::Scripts::Behaviours
