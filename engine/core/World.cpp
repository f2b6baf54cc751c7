#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/platform/FrameHooks.h"

namespace Engine {

namespace {
World* g_current = nullptr;
}  // namespace

World::World()
    : _routines(std::make_unique<RoutineRunner>(_time)), _scene(std::make_unique<Scene>(*this)) {
    _previous = g_current;
    g_current = this;
}

World::~World() {
    // Objects go first: their OnDisable/OnDestroy may still talk to systems and routines.
    _scene.reset();
    _systems.clear();
    _routines.reset();
    if (g_current == this) g_current = _previous;
}

World& World::Current() {
    if (!g_current) throw std::logic_error("no engine world is running");
    return *g_current;
}

World* World::CurrentOrNull() {
    return g_current;
}

void World::Step(float unscaledDelta) {
    unscaledDelta = std::max(unscaledDelta, 0.0f);
    _time.unscaledDeltaTime = std::min(unscaledDelta, _time.maximumDeltaTime);
    _time.deltaTime = _time.paused ? 0 : _time.unscaledDeltaTime * _time.timeScale;
    _time.realtimeSinceStartup += unscaledDelta;
    _time.unscaledTime += _time.unscaledDeltaTime;
    _time.time += _time.deltaTime;
    ++_time.frameCount;
    FrameHooks::RunAll();
    // By index: a system may create another one (GetSystem) while the frame runs.
    for (size_t i = 0; i < _systems.size(); ++i)
        _systems[i].second->FrameStart();

    // A small tolerance keeps float deltas such as 0.02 from losing a step to rounding.
    // Components made before this frame start before its fixed steps, and those made in a
    // fixed step before the next one and before input.
    _scene->RunStarts();
    _fixedAccumulator += _time.deltaTime;
    while (_time.fixedDeltaTime > 0 && _fixedAccumulator + 1e-6 >= _time.fixedDeltaTime) {
        _fixedAccumulator -= _time.fixedDeltaTime;
        _time.fixedTime += _time.fixedDeltaTime;
        _time.inFixedStep = true;
        _scene->RunFixedUpdates();
        for (size_t i = 0; i < _systems.size(); ++i)
            _systems[i].second->FixedStep(_time.fixedDeltaTime);
        _time.inFixedStep = false;
        _routines->AfterFixedStep();
        _scene->RunStarts();
    }

    for (size_t i = 0; i < _systems.size(); ++i)
        _systems[i].second->ProcessInput();
    _scene->RunStartsAndUpdates();
    _routines->AfterUpdate();
    for (size_t i = 0; i < _systems.size(); ++i)
        _systems[i].second->AfterRoutines();
    _scene->RunLateUpdates();
    for (size_t i = 0; i < _systems.size(); ++i)
        _systems[i].second->Render();
    _routines->AtEndOfFrame();
    _scene->RunDestructions();
}

void World::RunFor(float seconds, float fps) {
    int frames = static_cast<int>(std::lround(seconds * fps));
    RunFrames(frames, 1.0f / fps);
}

void World::RunFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        Step(dt);
}

void World::SendApplicationPause(bool paused) {
    _scene->ForEachActiveComponent([paused](Component& c) {
        CallGuarded(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
    });
}

void World::SendApplicationFocus(bool focused) {
    _scene->ForEachActiveComponent([focused](Component& c) {
        CallGuarded(c, "OnApplicationFocus", [&] { c.OnApplicationFocus(focused); });
    });
}

void World::SendApplicationQuit() {
    _scene->ForEachActiveComponent(
        [](Component& c) { CallGuarded(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
}

}  // namespace Engine
