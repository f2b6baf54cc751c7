#pragma once

#include "engine/core/Component.h"

namespace Engine {
class Template;
}

namespace Game::Scripts::Behaviours {

// A trigger volume that ends the bullets that enter it with an explosion.
class ObstacleBehaviour : public Engine::Component {
public:
    void OnTriggerEnter(Engine::Collider& other) override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<ObstacleBehaviour> type);

private:
    const Engine::Template* _explosion = nullptr;
};

// A trigger volume around the level that ends the bullets leaving it.
class OutOfBoundsBehaviour : public Engine::Component {
public:
    void OnTriggerEnter(Engine::Collider& other) override;
};

}  // namespace Game::Scripts::Behaviours
