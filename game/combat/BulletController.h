#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Scripts::Behaviours {
class BulletBehaviour;
}

namespace Game::Scripts::Controllers {

// The bullets in flight, in order of registration; applies the level's defeat rule whenever
// the list changes.
class BulletController : public Engine::Component {
public:
    static BulletController* Instance() { return _instance.get(); }

    std::vector<Behaviours::BulletBehaviour*> ActiveBullets;

    void Activate(Behaviours::BulletBehaviour& bullet, bool state);

    void Awake() override { _instance = this; }

private:
    static inline Engine::Ref<BulletController> _instance;
};

}  // namespace Game::Scripts::Controllers
