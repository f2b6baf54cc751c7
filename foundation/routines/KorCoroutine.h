#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/routines/Routine.h"

namespace KorvexCoroutine {

// The handle of one routine registered with the CoroutineController: its key, its running and
// stopped flags and the caller's finish callback. Handles are shared (std::make_shared): the
// registry holds one until the routine is unregistered, the running wrapper until it ends.
class KorCoroutine : public std::enable_shared_from_this<KorCoroutine> {
public:
    // Raised by the wrapper when it ends: (handle, isStopped).
    Engine::Event<KorCoroutine&, bool> Finished;
    // The caller's finish callback, called with isStopped just before Finished.
    std::function<void(bool isStopped)> Callback;
    std::string Key;

    KorCoroutine(std::string key, Engine::Routine routine,
                 std::function<void(bool isStopped)> callback = {});

    // Runs the wrapper on the CoroutineWorker. Its first step only waits for the next frame,
    // so the wrapped routine's own first step runs one frame later.
    void Start();
    // The routine is not stepped again; the wrapper notices when its pending wait is over.
    void Stop();
    bool Running() const { return _running; }

private:
    // Waits a frame, then steps the routine and yields each of its wait instructions until it
    // ends or is stopped; then calls Callback and raises Finished.
    static Engine::Routine CallWrapper(std::shared_ptr<KorCoroutine> self);

    Engine::Routine _iEnumerator;
    bool _running = false;
    bool _stopped = false;
};

}  // namespace KorvexCoroutine
