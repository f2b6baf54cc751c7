#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/routines/Routine.h"

namespace Engine {
class ParticleSystem;
}

namespace Game::Scripts::Behaviours {

// Emitters that start together, after a delay.
struct ConfettiBatch {
    ConfettiBatch() = default;

    std::vector<Engine::ParticleSystem*> Confettis;
    float Delay = 0;
};

// The success confetti of the game scene: a launch restarts its batches in order.
class ConfettiBehaviour : public Engine::Component {
public:
    static inline Engine::Event<> LaunchBegin;
    static inline Engine::Event<> LaunchEnd;

    // Starts the confetti of every enabled confetti component.
    static void Launch() { LaunchBegin.Raise(); }
    static bool SceneHasConfetti() { return LaunchBegin.HasListeners(); }

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<ConfettiBehaviour> type);

private:
    void OnLaunch();
    Engine::Routine LaunchSequence();

    std::vector<ConfettiBatch> _batches;
    float _delayAfterSequence = 0;

    Engine::RoutineHandle _sequence;
    Engine::ScopedConnection _launch;
};

}  // namespace Game::Scripts::Behaviours
