#pragma once

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/effects/Material.h"
#include "game/model/RunningLevel.h"

namespace Game::Scripts::Behaviours {

// The root of a level: registers the level, starts the drag hint when it wakes, and
// announces the level's end once, after the end delay.
class LevelBehaviour : public Models::RunningLevel {
public:
    static inline Engine::Event<> Started;
    static inline Engine::Event<bool> Completed;

    // The level that woke last; null once it is destroyed.
    static LevelBehaviour* Instance() { return dynamic_cast<LevelBehaviour*>(Current()); }

    void Initialize(std::function<void()> onInitialized = {});
    // The first decision wins; Completed(isSuccess) follows after delayTime seconds of real
    // time.
    void Complete(bool isSuccess, float delayTime = 0) override;
    void Dispose() {}

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    const std::shared_ptr<Engine::Material>& Skybox() const { return _skybox; }
    static void RegisterSettings(Engine::ComponentTypeBuilder<LevelBehaviour> type);

private:
    std::shared_ptr<Engine::Material> _skybox;
    Engine::ScopedConnection _levelSuccess;
};

}  // namespace Game::Scripts::Behaviours
