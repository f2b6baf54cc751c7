#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace KorvexCoroutine {

class CoroutineWorker;
class KorCoroutine;

// The scheduler's state: the registered routines by key and the live worker. It lives as long
// as the running world, which stands for the process, so a fresh world starts with none.
struct RoutineRegistry final : Engine::System {
    explicit RoutineRegistry(Engine::World&) {}

    static RoutineRegistry& Current() {
        return Engine::World::Current().GetSystem<RoutineRegistry>();
    }

    std::map<std::string, std::shared_ptr<KorCoroutine>, std::less<>> coroutines;
    Engine::Ref<CoroutineWorker> worker;
};

}  // namespace KorvexCoroutine
