/*
 * Implements the ownership side of waits and routines: a move hands over the only handle to a
 * coroutine frame, and whoever holds it last destroys the frame.
 */
#include "engine/routines/Routine.h"

namespace Engine {

Wait Wait::Until(std::function<bool()> condition) {
    Wait w(Kind::Until);
    w._condition = std::move(condition);
    return w;
}

Wait Wait::For(Routine routine) {
    Wait w(Kind::Nested);
    w._nested = std::make_unique<Routine>(std::move(routine));
    return w;
}

// Defaulted here because the header only declares Routine at that point, and unique_ptr needs the
// full type to delete it.
Wait::Wait(Wait&&) noexcept = default;
Wait& Wait::operator=(Wait&&) noexcept = default;
Wait::~Wait() = default;

void Wait::ReleaseHeld() {
    _condition = nullptr;
    _nested.reset();
}

Routine Wait::TakeNested() {
    if (!_nested) return Routine();
    Routine r = std::move(*_nested);
    _nested.reset();
    return r;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        // Emptying other keeps the frame from being destroyed twice.
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

void Routine::RethrowFromBody() {
    // The stored exception is cleared as it is thrown, so it leaves MoveNext once.
    std::rethrow_exception(std::exchange(_handle.promise().exception, nullptr));
}

Wait& Routine::NoInstruction() {
    static Wait none;
    // Callers get a mutable reference to this shared wait, so it is reset each time.
    none = Wait::NextFrame();
    return none;
}

const RoutineKind& Routine::Kind() const {
    static const RoutineKind none;
    return _handle ? _handle.promise().kind : none;
}

Routine& Routine::SetKind(RoutineKind kind) {
    if (_handle) _handle.promise().kind = std::move(kind);
    return *this;
}

}  // namespace Engine
