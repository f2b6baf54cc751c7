#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routines/Routine.h"

namespace Engine {

class Component;
struct TimeState;

// Steps the routines started on components, each when its wait is satisfied and at most
// once per frame. Stopped routines are marked and freed only when no step is running, so
// a routine may stop itself, or its own object, from inside its body.
class RoutineRunner {
public:
    explicit RoutineRunner(const TimeState& time);
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Starts a routine and performs its first step inside the call. The owner may be null
    // for routines that no object owns.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOwnedBy(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

    // Frame phases that resume routines.
    void AfterFixedStep();
    void AfterUpdate();
    void AtEndOfFrame();

private:
    struct Entry;
    enum class Phase { FixedStep, Update, EndOfFrame };

    void Resume(Phase phase);
    bool IsDue(const Entry& e, Phase phase) const;
    void StepEntry(Entry& e);
    void Finish(Entry& e);
    void Compact();

    const TimeState& _time;
    std::vector<std::unique_ptr<Entry>> _entries;
    uint64_t _nextId = 0;
    int _stepping = 0;
    bool _anyDead = false;
};

}  // namespace Engine
