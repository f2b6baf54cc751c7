/*
 * Handles bullets that enter two kinds of trigger volume, obstacles and the bounds around the
 * level. Both ignore anything not tagged as a bullet and pass the rest to EndBullet, which
 * destroys the bullet and may tell the camera that the shot has ended. The obstacle then adds a
 * sound and, if one is set, an explosion.
 */
#include "game/flow/ObstacleBehaviour.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/combat/BulletController.h"
#include "game/combat/CameraController.h"
#include "generated/TagsAndLayers.h"

namespace Game::Scripts::Behaviours {

using Engine::Collider;
using Engine::ComponentTypeBuilder;
using Engine::Destroy;
using Engine::GameObject;
using Engine::Instantiate;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

// The end of a bullet's flight: when it was the last one in flight, the shot is over.
void EndBullet(GameObject& bullet) {
    Destroy(bullet);
    auto* bullets = Controllers::BulletController::Instance();
    auto* camera = Controllers::CameraController::Instance();
    // The limit is 1, not 0, so the shot also ends while one bullet, such as the one just
    // destroyed, is still listed.
    if (bullets && camera && bullets->ActiveBullets.size() <= 1) camera->OnShootEnded();
}

}  // namespace

void ObstacleBehaviour::OnTriggerEnter(Collider& other) {
    GameObject& bullet = other.gameObject();
    if (!bullet.CompareTag(Tags::Bullet)) return;
    // Taken before EndBullet destroys the bullet, since the explosion appears at this point.
    Vector3 at = bullet.transform().position();
    EndBullet(bullet);
    Engine::AudioSource::PlayCue(gameObject(), "hit");
    if (!_explosion) return;
    if (GameObject* explosion =
            Instantiate(*_explosion, at, Quaternion::identity(), &transform())) {
        Destroy(*explosion, 1);
    }
}

void OutOfBoundsBehaviour::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(Tags::Bullet)) return;
    EndBullet(other.gameObject());
}

void ObstacleBehaviour::RegisterSettings(ComponentTypeBuilder<ObstacleBehaviour> type) {
    type.Field("_explosion", &ObstacleBehaviour::_explosion);
}

}  // namespace Game::Scripts::Behaviours
