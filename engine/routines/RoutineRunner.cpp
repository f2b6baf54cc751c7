#include "engine/routines/RoutineRunner.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {
// Float frame deltas add up to slightly less than the sum they stand for (50 frames of
// 0.02f fall short of 1 s); a wait ends when it is this close.
constexpr double kTimeTolerance = 1e-5;
}  // namespace

struct RoutineRunner::Entry {
    uint64_t id = 0;
    Component* owner = nullptr;
    // Innermost nested routine last.
    std::vector<Routine> stack;
    Wait::Kind wait = Wait::Kind::NextFrame;
    // The instruction being waited for; it lives in the routine until its next step.
    const Wait* waiting = nullptr;
    double resumeAt = 0;
    int64_t yieldFrame = 0;
    bool dead = false;
};

RoutineRunner::RoutineRunner(const TimeState& time) : _time(time) {}
RoutineRunner::~RoutineRunner() = default;

RoutineHandle RoutineRunner::Start(Component* owner, Routine routine) {
    auto entry = std::make_unique<Entry>();
    entry->id = ++_nextId;
    entry->owner = owner;
    entry->stack.push_back(std::move(routine));
    Entry& e = *entry;
    _entries.push_back(std::move(entry));
    if (owner) ++owner->_routineCount;
    RoutineHandle handle(e.id);
    StepEntry(e);
    return handle;
}

void RoutineRunner::Stop(RoutineHandle handle) {
    for (auto& e : _entries) {
        if (e->id == handle.id && !e->dead) {
            Finish(*e);
            return;
        }
    }
}

void RoutineRunner::StopAllOwnedBy(const Component* owner) {
    if (!owner || owner->_routineCount == 0) return;
    for (auto& e : _entries) {
        if (e->owner == owner && !e->dead) Finish(*e);
    }
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    for (const auto& e : _entries) {
        if (e->id == handle.id) return !e->dead;
    }
    return false;
}

size_t RoutineRunner::RunningCount() const {
    return std::count_if(_entries.begin(), _entries.end(), [](auto& e) { return !e->dead; });
}

void RoutineRunner::AfterFixedStep() {
    Resume(Phase::FixedStep);
}
void RoutineRunner::AfterUpdate() {
    Resume(Phase::Update);
}
void RoutineRunner::AtEndOfFrame() {
    Resume(Phase::EndOfFrame);
}

bool RoutineRunner::IsDue(const Entry& e, Phase phase) const {
    switch (e.wait) {
        case Wait::Kind::FixedUpdate:
            return phase == Phase::FixedStep;
        case Wait::Kind::EndOfFrame:
            return phase == Phase::EndOfFrame && e.yieldFrame <= _time.frameCount;
        default:
            break;
    }
    if (phase != Phase::Update || e.yieldFrame >= _time.frameCount) return false;
    switch (e.wait) {
        case Wait::Kind::Seconds:
            return _time.time + kTimeTolerance >= e.resumeAt;
        case Wait::Kind::RealSeconds:
            return _time.realtimeSinceStartup + kTimeTolerance >= e.resumeAt;
        case Wait::Kind::Until:
            return !e.waiting->condition() || e.waiting->condition()();
        default:
            return true;
    }
}

void RoutineRunner::Resume(Phase phase) {
    // Routines started during this pass already had their first step.
    size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *_entries[i];
        if (!e.dead && IsDue(e, phase)) StepEntry(e);
    }
    Compact();
}

void RoutineRunner::StepEntry(Entry& e) {
    ++_stepping;
    while (!e.dead) {
        // Copy out the routine pointer: the body may start routines and grow the stack.
        Routine* current = &e.stack.back();
        bool yielded = current->MoveNext();
        if (e.dead) break;
        current = &e.stack.back();
        if (!yielded) {
            e.stack.pop_back();
            if (e.stack.empty()) {
                Finish(e);
                break;
            }
            continue;  // the parent resumes at once when a nested routine ends
        }
        Wait& w = current->Current();
        if (w.kind() == Wait::Kind::Nested) {
            Routine child = w.TakeNested();
            e.stack.push_back(std::move(child));
            continue;  // a nested routine's first step runs now
        }
        e.wait = w.kind();
        e.waiting = &w;
        e.yieldFrame = _time.frameCount;
        if (w.kind() == Wait::Kind::Seconds) e.resumeAt = _time.time + w.seconds();
        if (w.kind() == Wait::Kind::RealSeconds) {
            e.resumeAt = _time.realtimeSinceStartup + w.seconds();
        }
        break;
    }
    --_stepping;
}

void RoutineRunner::Finish(Entry& e) {
    e.dead = true;
    e.waiting = nullptr;
    _anyDead = true;
    if (e.owner) --e.owner->_routineCount;
    e.owner = nullptr;
}

void RoutineRunner::Compact() {
    if (_stepping > 0 || !_anyDead) return;
    _anyDead = false;
    auto firstDead = std::stable_partition(_entries.begin(), _entries.end(),
                                           [](const auto& e) { return !e->dead; });
    if (firstDead == _entries.end()) return;
    // Frames are freed after the list is consistent again: their locals' destructors may
    // call back into the runner.
    std::vector<std::unique_ptr<Entry>> dead(std::make_move_iterator(firstDead),
                                             std::make_move_iterator(_entries.end()));
    _entries.erase(firstDead, _entries.end());
    ++_stepping;
    dead.clear();
    --_stepping;
}

}  // namespace Engine
