#include "foundation/routines/KorCoroutine.h"

#include <utility>

#include "foundation/routines/CoroutineWorker.h"

namespace KorvexCoroutine {

KorCoroutine::KorCoroutine(std::string key, Engine::Routine routine,
                           std::function<void(bool isStopped)> callback)
    : Callback(std::move(callback)), Key(std::move(key)), _iEnumerator(std::move(routine)) {}

void KorCoroutine::Start() {
    _running = true;
    CoroutineWorker::Instance().StartCoroutine(CallWrapper(shared_from_this()));
}

void KorCoroutine::Stop() {
    _running = false;
    _stopped = true;
}

Engine::Routine KorCoroutine::CallWrapper(std::shared_ptr<KorCoroutine> self) {
    co_yield nullptr;
    Engine::Routine& routine = self->_iEnumerator;
    while (self->_running) {
        if (routine && routine.MoveNext()) {
            Engine::Wait& wait = routine.Current();
            // A nested routine goes to the engine's runner, which resumes us when it has ended.
            if (wait.kind() == Engine::Wait::Kind::Nested) {
                co_yield wait.TakeNested();
            } else {
                co_yield std::move(wait);
            }
        } else {
            self->_running = false;
        }
    }
    if (self->Callback) self->Callback(self->_stopped);
    // Read again: the callback may have stopped this routine's key itself.
    self->Finished.Raise(*self, self->_stopped);
}

}  // namespace KorvexCoroutine
