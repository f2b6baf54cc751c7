#include "engine/routines/RoutineRunner.h"

#include <algorithm>
#include <string>

#include "engine/platform/Guarded.h"

namespace Engine {

namespace {

// Float frame deltas add up to slightly less than the sum they stand for (50 frames of
// 0.02f fall short of 1 s); a wait ends when it is this close.
constexpr double kTimeTolerance = 1e-5;

// Keeps the runner's stepping count raised for one step, whatever way the step ends.
class SteppingScope {
public:
    explicit SteppingScope(int& count) : _count(count) { ++_count; }
    ~SteppingScope() { --_count; }
    SteppingScope(const SteppingScope&) = delete;
    SteppingScope& operator=(const SteppingScope&) = delete;

private:
    int& _count;
};

std::string Describe(const std::vector<Routine>& stack) {
    const RoutineKind& kind = stack.empty() ? RoutineKind() : stack.front().Kind();
    if (kind.name.empty()) return "A routine";
    return "Routine " + (kind.enclosingClass.empty() ? "" : kind.enclosingClass + ".") + kind.name;
}

}  // namespace

RoutineRunner::RoutineRunner(const RoutineClock& clock) : _clock(clock) {}
RoutineRunner::~RoutineRunner() = default;

RoutineHandle RoutineRunner::Start(const void* owner, Routine routine) {
    Entry& e = _entries.emplace_back();
    e.id = ++_nextId;
    e.owner = owner;
    e.stack.push_back(std::move(routine));
    if (owner) ++_owned[owner];
    RoutineHandle handle(e.id);
    if (Steppable(e))
        StepGuarded(_entries.size() - 1);
    else
        PopEnded(e);  // no body: it ends at its first step
    return handle;
}

void RoutineRunner::Stop(RoutineHandle handle) {
    for (Entry& e : _entries) {
        if (e.id == handle.id && !e.dead) {
            Finish(e);
            return;
        }
    }
}

void RoutineRunner::StopAllOwnedBy(const void* owner) {
    if (!owner || !_owned.contains(owner)) return;
    for (Entry& e : _entries) {
        if (e.owner == owner && !e.dead) Finish(e);
    }
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    for (const Entry& e : _entries) {
        if (e.id == handle.id) return !e.dead;
    }
    return false;
}

size_t RoutineRunner::RunningCount() const {
    return std::count_if(_entries.begin(), _entries.end(), [](auto& e) { return !e.dead; });
}

int RoutineRunner::OwnedCount(const void* owner) const {
    auto it = _owned.find(owner);
    return it == _owned.end() ? 0 : it->second;
}

// True when the innermost routine can step (it has a body that has not ended); it becomes
// the entry's top.
bool RoutineRunner::Steppable(Entry& e) {
    const auto h = e.stack.back()._handle;
    if (!h || h.done()) return false;
    e.top = h;
    return true;
}

// Pops ended routines off the stack: true when a parent is left to resume now, false when
// the whole entry has ended.
bool RoutineRunner::PopEnded(Entry& e) {
    do {
        e.stack.pop_back();
    } while (!e.stack.empty() && !Steppable(e));
    if (!e.stack.empty()) return true;
    Finish(e);
    return false;
}

// Steps the innermost routine until the entry waits or ends: a nested routine's first step
// and a parent's resumption after its nested routine ended run at once.
inline void RoutineRunner::Step(size_t index, int64_t frame) {
    for (;;) {
        // The top is never empty or ended here: such a routine is popped before it steps.
        auto top = _entries[index].top;
        top.resume();
        if (top.done()) [[unlikely]] {
            // A body that threw has ended too: the exception is passed on from here.
            if (top.promise().exception)
                std::rethrow_exception(std::exchange(top.promise().exception, nullptr));
            Entry& e = _entries[index];
            if (e.dead) return;
            if (PopEnded(e)) continue;
            return;
        }
        Entry& e = _entries[index];
        if (e.dead) return;
        Wait& w = top.promise().current;
        const Wait::Kind kind = w.kind();
        if (kind == Wait::Kind::Nested) [[unlikely]] {
            e.stack.push_back(w.TakeNested());
            if (Steppable(e) || PopEnded(e)) continue;
            return;
        }
        e.wait = kind;
        e.yieldFrame = frame;
        if (kind != Wait::Kind::NextFrame) [[unlikely]] {
            if (kind == Wait::Kind::Seconds) e.resumeAt = _clock.time + w.seconds();
            if (kind == Wait::Kind::RealSeconds)
                e.resumeAt = _clock.realtimeSinceStartup + w.seconds();
        }
        return;
    }
}

template <RoutineRunner::Phase phase>
inline bool RoutineRunner::IsDue(const Entry& e, int64_t frame) const {
    // The common wait first: the next frame's update.
    if (e.wait == Wait::Kind::NextFrame) [[likely]]
        return phase == Phase::Update && e.yieldFrame < frame;
    switch (e.wait) {
        case Wait::Kind::FixedUpdate:
            return phase == Phase::FixedStep;
        case Wait::Kind::EndOfFrame:
            return phase == Phase::EndOfFrame && e.yieldFrame <= frame;
        default:
            break;
    }
    if (phase != Phase::Update || e.yieldFrame >= frame) return false;
    switch (e.wait) {
        case Wait::Kind::Seconds:
            return _clock.time + kTimeTolerance >= e.resumeAt;
        case Wait::Kind::RealSeconds:
            return _clock.realtimeSinceStartup + kTimeTolerance >= e.resumeAt;
        case Wait::Kind::Until:
            // The condition may start routines (moving the list) or throw, as a step may.
            return !e.top.promise().current.condition() || e.top.promise().current.condition()();
        default:
            return true;
    }
}

template <RoutineRunner::Phase phase>
void RoutineRunner::Resume() {
    // Routines started during this pass already had their first step. One guard covers the
    // whole pass: a throwing step (or condition) ends its routine and the pass goes on with
    // the next one.
    const size_t count = _entries.size();
    const int64_t frame = _clock.frameCount;  // no step moves the clock
    size_t i = 0;
    {
        SteppingScope stepping(_stepping);
        while (i < count) {
            try {
                for (; i < count; ++i) {
                    if (!_entries[i].dead && IsDue<phase>(_entries[i], frame)) Step(i, frame);
                }
            } catch (...) {
                LogCaughtException(Describe(_entries[i].stack));
                Finish(_entries[i]);
                ++i;
            }
        }
    }
    if (_anyDead && _stepping == 0) Compact();
}

void RoutineRunner::StepGuarded(size_t index) {
    SteppingScope stepping(_stepping);
    const int64_t frame = _clock.frameCount;
    if (!Guarded([&] { Step(index, frame); }, [&] { return Describe(_entries[index].stack); }))
        Finish(_entries[index]);
}

void RoutineRunner::Finish(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    _anyDead = true;
    if (e.owner) {
        auto it = _owned.find(e.owner);
        if (--it->second == 0) _owned.erase(it);
    }
    e.owner = nullptr;
}

void RoutineRunner::Compact() {
    _anyDead = false;
    size_t kept = 0;
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].dead)
            _freeing.push_back(std::move(_entries[i]));
        else if (kept++ != i)
            _entries[kept - 1] = std::move(_entries[i]);
    }
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(kept), _entries.end());
    // Frames are freed after the list is consistent again: their locals' destructors may
    // call back into the runner.
    SteppingScope stepping(_stepping);
    _freeing.clear();
}

void RoutineRunner::AfterFixedStep() {
    Resume<Phase::FixedStep>();
}
void RoutineRunner::AfterUpdate() {
    Resume<Phase::Update>();
}
void RoutineRunner::AtEndOfFrame() {
    Resume<Phase::EndOfFrame>();
}

}  // namespace Engine
