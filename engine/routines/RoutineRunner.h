#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/compat/Coroutine.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineClock.h"

namespace Engine {

// Steps routines, each when its wait is satisfied and at most once per frame. A routine may
// have an owner (the component that started it), so that the owner's routines stop
// together. Stopped routines are marked and freed only when no step is running, so a
// routine may stop itself, or its own object, from inside its body. An exception that
// leaves a step (or a wait's condition) is logged on the exception channel and ends that
// routine; the others go on.
class RoutineRunner {
public:
    explicit RoutineRunner(const RoutineClock& clock);
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Starts a routine and performs its first step inside the call. The owner is only an
    // identity here; it may be null for routines that nothing owns.
    RoutineHandle Start(const void* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOwnedBy(const void* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;
    // The running routines that `owner` started.
    int OwnedCount(const void* owner) const;

    // Frame phases that resume routines.
    void AfterFixedStep();
    void AfterUpdate();
    void AtEndOfFrame();

private:
    enum class Phase { FixedStep, Update, EndOfFrame };
    struct Entry {
        // The innermost routine, the one that steps (the last of `stack`); the instruction it
        // waits for is its promise's current one.
        Coroutines::coroutine_handle<Routine::promise_type> top;
        Wait::Kind wait = Wait::Kind::NextFrame;
        bool dead = false;
        int64_t yieldFrame = 0;
        double resumeAt = 0;
        uint64_t id = 0;
        const void* owner = nullptr;
        std::vector<Routine> stack;  // innermost nested routine last
    };

    template <Phase phase>
    void Resume();
    template <Phase phase>
    bool IsDue(const Entry& e, int64_t frame) const;
    // Entries are addressed by index while routines run: a body may start routines, which
    // moves the list; nothing is removed from it until no step is running.
    void Step(size_t index, int64_t frame);
    void StepGuarded(size_t index);
    bool Steppable(Entry& e);
    bool PopEnded(Entry& e);
    void Finish(Entry& e);
    void Compact();

    const RoutineClock& _clock;
    std::vector<Entry> _entries;
    std::vector<Entry> _freeing;  // ended entries being freed (kept to reuse its storage)
    std::unordered_map<const void*, int> _owned;  // running routines per owner
    uint64_t _nextId = 0;
    int _stepping = 0;
    bool _anyDead = false;
};

}  // namespace Engine
