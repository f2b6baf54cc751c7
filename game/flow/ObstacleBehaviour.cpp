#include "game/flow/ObstacleBehaviour.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/combat/BulletController.h"
#include "game/combat/CameraController.h"
#include "generated/TagsAndLayers.h"

namespace Game::Scripts::Behaviours {

namespace {

// The end of a bullet's flight: when it was the last one in flight, the shot is over.
void EndBullet(Engine::GameObject& bullet) {
    Engine::Destroy(bullet);
    auto* bullets = Controllers::BulletController::Instance();
    auto* camera = Controllers::CameraController::Instance();
    if (bullets && camera && bullets->ActiveBullets.size() <= 1) camera->OnShootEnded();
}

}  // namespace

void ObstacleBehaviour::OnTriggerEnter(Engine::Collider& other) {
    Engine::GameObject& bullet = other.gameObject();
    if (!bullet.CompareTag(Tags::Bullet)) return;
    Engine::Vector3 at = bullet.transform().position();
    EndBullet(bullet);
    if (!_explosion) return;
    if (Engine::GameObject* explosion =
            Engine::Instantiate(*_explosion, at, Engine::Quaternion::identity(), &transform())) {
        Engine::Destroy(*explosion, 1);
    }
}

void OutOfBoundsBehaviour::OnTriggerEnter(Engine::Collider& other) {
    if (!other.gameObject().CompareTag(Tags::Bullet)) return;
    EndBullet(other.gameObject());
}

void ObstacleBehaviour::RegisterSettings(Engine::ComponentTypeBuilder<ObstacleBehaviour> type) {
    type.Field("_explosion", &ObstacleBehaviour::_explosion);
}

}  // namespace Game::Scripts::Behaviours
