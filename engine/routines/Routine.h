#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/compat/Coroutine.h"

namespace Engine {

class Routine;

// What a routine waits for before its next step.
class Wait {
public:
    enum class Kind { NextFrame, Seconds, RealSeconds, Until, EndOfFrame, FixedUpdate, Nested };

    Wait() : _kind(Kind::NextFrame) {}
    static Wait NextFrame() { return Wait(Kind::NextFrame); }
    // Seconds of game time: scaled by the time scale, frozen while it is 0.
    static Wait Seconds(float seconds) { return Wait(Kind::Seconds, seconds); }
    // Seconds of real time, whatever the time scale.
    static Wait RealSeconds(float seconds) { return Wait(Kind::RealSeconds, seconds); }
    // Resume on the first frame at which the condition holds; tested once per frame.
    static Wait Until(std::function<bool()> condition);
    static Wait EndOfFrame() { return Wait(Kind::EndOfFrame); }
    static Wait FixedUpdate() { return Wait(Kind::FixedUpdate); }
    // Run another routine and resume when it has ended.
    static Wait For(Routine routine);

    Wait(Wait&&) noexcept;
    Wait& operator=(Wait&&) noexcept;
    ~Wait();

    Kind kind() const { return _kind; }
    float seconds() const { return _seconds; }
    const std::function<bool()>& condition() const { return _condition; }
    // The nested routine, handed over to whoever runs it.
    Routine TakeNested();

private:
    friend class Routine;
    explicit Wait(Kind kind, float seconds = 0) : _kind(kind), _seconds(seconds) {}
    // Becomes a next-frame wait, releasing only what it holds (the common yield, kept cheap).
    void SetNextFrame() {
        // Only a wait of another kind can hold a condition or a nested routine.
        if (_kind != Kind::NextFrame) [[unlikely]]
            ReleaseHeld();
        _kind = Kind::NextFrame;
    }
    void ReleaseHeld();

    Kind _kind;
    float _seconds = 0;
    std::function<bool()> _condition;
    std::unique_ptr<Routine> _nested;
};

// What kind of routine this is: shared by every routine made by one routine function.
// The enclosing class is empty for a free function.
struct RoutineKind {
    std::string enclosingClass;
    std::string name;
};

// A resumable procedure written as a C++20 coroutine that yields wait instructions:
//
//     Engine::Routine Blink() {
//         co_yield Wait::Seconds(0.5f);
//         co_yield nullptr;  // the next frame
//     }
//
// It is stepped like an enumerator: MoveNext() runs to the next yield and returns true,
// or returns false once the body has ended; Current() is the last instruction yielded. An
// exception that leaves the body ends the routine and leaves MoveNext.
// An empty Routine (default-constructed) has no body and ends at its first step.
class Routine {
public:
    struct promise_type {
        Wait current;
        RoutineKind kind;
        std::exception_ptr exception;

        Routine get_return_object() {
            return Routine(Coroutines::coroutine_handle<promise_type>::from_promise(*this));
        }
        Coroutines::suspend_always initial_suspend() noexcept { return {}; }
        Coroutines::suspend_always final_suspend() noexcept { return {}; }
        Coroutines::suspend_always yield_value(Wait wait) {
            current = std::move(wait);
            return {};
        }
        Coroutines::suspend_always yield_value(std::nullptr_t) {
            current.SetNextFrame();
            return {};
        }
        Coroutines::suspend_always yield_value(Routine nested) {
            current = Wait::For(std::move(nested));
            return {};
        }
        void return_void() {}
        // Kept for MoveNext to rethrow once the body has stopped at its final suspend.
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool MoveNext() {
        if (Done()) return false;
        _handle.resume();
        if (_handle.promise().exception) [[unlikely]]
            RethrowFromBody();
        return !_handle.done();
    }
    Wait& Current() { return _handle ? _handle.promise().current : NoInstruction(); }
    bool Done() const { return !_handle || _handle.done(); }
    explicit operator bool() const { return static_cast<bool>(_handle); }

    const RoutineKind& Kind() const;
    Routine& SetKind(RoutineKind kind);

private:
    friend class RoutineRunner;  // steps the innermost routine's handle directly
    explicit Routine(Coroutines::coroutine_handle<promise_type> h) : _handle(h) {}
    [[noreturn]] void RethrowFromBody();
    static Wait& NoInstruction();
    Coroutines::coroutine_handle<promise_type> _handle;
};

// Identifies a routine started on a component, for stopping it.
struct RoutineHandle {
    uint64_t id = 0;
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id_) : id(id_) {}
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace Engine
