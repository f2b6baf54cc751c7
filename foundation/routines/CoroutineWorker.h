#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Connection.h"

namespace KorvexCoroutine {

class KorCoroutine;

// The component that runs the scheduler's routines, on a hidden object "_CoroutineWorker" that
// is kept across scene loads. It is created on first use, and again if it was destroyed.
class CoroutineWorker final : public Engine::Component {
public:
    static constexpr const char* ObjectName = "_CoroutineWorker";

    // The keys of the registered routines in the order they were started; for inspection.
    std::vector<std::string> ActiveCoroutines;

    static CoroutineWorker& Instance();

    void Awake() override;
    // The routines it ran stop with it: their keys are unregistered and free again.
    void OnDestroy() override;

private:
    void OnCoroutineStarted(KorCoroutine& handle);
    void OnCoroutineFinished(KorCoroutine& handle, bool isStopped);

    // The controller's events, heard from Awake until it is destroyed.
    Engine::ScopedConnection _started, _finished;
};

}  // namespace KorvexCoroutine
