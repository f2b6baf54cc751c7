/*
 * Polls the platform's reachability and turns changes into events. Initialization takes one
 * reading at once and then starts an endless routine that repeats it; each reading passes through
 * the same two setters, which stay silent when nothing changed. The state belongs to the current
 * world.
 */
#include "foundation/connectivity/InternetConnectionController.h"

#include <memory>
#include <utility>

#include "engine/core/World.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/RoutineKind.h"

namespace KorvexUtils {

namespace {

// The monitor's state lives as long as the running world, which stands for the process, so a
// fresh world starts unmonitored and offline.
struct MonitorState final : Engine::System {
    explicit MonitorState(Engine::World&) {}

    bool hasConnection = false;
    // Agrees with hasConnection being false, so a first reading of NotReachable raises nothing.
    Engine::NetworkReachability internetReachability = Engine::NetworkReachability::NotReachable;
    bool isInitialized = false;
};

MonitorState& State() {
    return Engine::World::Current().GetSystem<MonitorState>();
}

}  // namespace

void InternetConnectionController::Initialize() {
    MonitorState& state = State();
    if (state.isInitialized) return;
    // Set before the first reading, whose events may run handlers: one that calls Initialize again
    // returns early instead of starting a second routine.
    state.isInitialized = true;
    SetInternetReachability(Engine::Application::InternetReachability());
    KorvexCoroutine::CoroutineController::StartCoroutine(CheckInternetConnectionRoutine());
}

bool InternetConnectionController::HasConnection() {
    return State().hasConnection;
}

void InternetConnectionController::DoAfterConnectionAvailable(std::function<void()> action) {
    if (State().hasConnection) {
        if (action) action();
        return;
    }
    StatusChanged.AddOnce(
        [action = std::move(action)](bool) {
            // An empty action is accepted and does nothing, as in the connected case.
            if (action) action();
        },
        [](bool connected) { return connected; });
}

void InternetConnectionController::SetInternetReachability(
    Engine::NetworkReachability reachability) {
    MonitorState& state = State();
    if (reachability == state.internetReachability) return;
    state.internetReachability = reachability;
    // Raised before the flag is updated: going online gives false here, then true from
    // StatusChanged.
    ConnectionSourceChanged.Raise(state.hasConnection);
    SetHasConnection(reachability != Engine::NetworkReachability::NotReachable);
}

void InternetConnectionController::SetHasConnection(bool hasConnection) {
    MonitorState& state = State();
    // A switch between two reachable kinds stops here, having raised only ConnectionSourceChanged.
    if (hasConnection == state.hasConnection) return;
    state.hasConnection = hasConnection;
    StatusChanged.Raise(hasConnection);
}

Engine::Routine InternetConnectionController::CheckInternetConnectionRoutine() {
    // The lambda captures nothing, so the coroutine does not depend on the closure object staying
    // alive.
    return KorvexCoroutine::WithKind(
        KORVEX_ROUTINE_KIND(InternetConnectionController), []() -> Engine::Routine {
            for (;;) {
                SetInternetReachability(Engine::Application::InternetReachability());
                co_yield Engine::Wait::RealSeconds(1);
            }
        });
}

}  // namespace KorvexUtils
