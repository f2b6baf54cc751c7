#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/BulletBehaviour.h"
#include "generated/TagsAndLayers.h"
#include "tests/game/support/GameTest.h"

using namespace Engine;

namespace {

class Heard : public Component {
public:
    std::vector<std::string> names;
    void OnTriggerEnter(Collider& other) override { names.push_back(other.gameObject().name()); }
};

using LayerCollisions = GameTestSupport::GameTest;

// The pairs the layer file ignores are set up with the game's types; bullets skip each other
// and still meet everything else.
TEST_F(LayerCollisions, BulletsFromTheLayerFileIgnoreEachOtherOnly) {
    ASSERT_FALSE(Game::Layers::IgnoredCollisions.empty());
    for (const auto& [a, b] : Game::Layers::IgnoredCollisions)
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(a, b)) << a << " " << b;
    using namespace Game::Layers;
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Bullet, Bullet));
    for (int other : {0, Player, PowerUp, Ragdoll})
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Bullet, other)) << other;

    // A bullet flies along +Z through a resting bullet and on through a trigger.
    GameObject* flying = Spawn("Prefabs/Bullet");
    GameObject* resting = Spawn("Prefabs/Bullet");
    ASSERT_TRUE(flying && resting);
    resting->GetComponent<Game::Scripts::Behaviours::BulletBehaviour>()->SetEnabled(false);
    resting->transform().SetPosition({0, 1, 3});
    flying->transform().SetPosition({0, 1, 0});
    GameObject& post = scene().CreateGameObject("Post");
    post.transform().SetPosition({0, 1, 6});
    auto& box = post.AddComponent<BoxCollider>();
    box.isTrigger = true;
    Physics::SyncTransforms();  // the bullet reads its body's position in its first step
    auto& heardByFlying = flying->AddComponent<Heard>();
    auto& heardByResting = resting->AddComponent<Heard>();
    for (int i = 0; i < 30; ++i)
        world.Step(0.02f);
    ASSERT_GT(flying->transform().position().z, 8);
    EXPECT_EQ(std::vector<std::string>{"Post"}, heardByFlying.names);
    EXPECT_TRUE(heardByResting.names.empty());
}

}  // namespace
