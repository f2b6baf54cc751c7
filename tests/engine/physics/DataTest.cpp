/*
 * Physics components and layer masks are built here from JSON text, and the tests check both the
 * values that arrive and the messages given on refusal. The fixture registers the component types
 * and names layers 8 and 9 before each test, since the JSON refers to both by name. Build then
 * takes text through parsing and checking to a live object, or hands back null with the error
 * filled in. The layer names tested first are the ones the later mask cases look up.
 */
#include <gtest/gtest.h>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsTest.h"

using namespace Engine;
using namespace PhysicsTests;

namespace {

// A component with a single mask setting, so that masks can be read from data without involving a
// collider or body.
class Aim : public Component {
public:
    LayerMask _ignoreLayer;
};

class PhysicsData : public PhysicsTest {
protected:
    void SetUp() override {
        RegisterPhysicsTypes();
        // The repeated call has to leave the types usable, because every object the tests build
        // afterwards depends on them.
        RegisterPhysicsTypes();
        ComponentTypes::Register<Aim>("Aim").Field("_ignoreLayer", &Aim::_ignoreLayer);
        LayerMask::SetLayerName(8, "Bullets");
        LayerMask::SetLayerName(9, "Player");
    }
    // Returns null at the first stage that fails, with the reason in error. Nothing is
    // instantiated until the text has both parsed and passed the scene check, so a refused
    // template adds no object to the scene.
    GameObject* Build(const std::string& text, std::string& error) {
        Template t;
        if (!Resources::Parse(text, "Test.json", t, error)) return nullptr;
        if (!Scene::Check(t, error)) return nullptr;
        return scene().Instantiate(t);
    }
};

TEST_F(PhysicsData, LayerNamesAndMasks) {
    EXPECT_EQ(0, LayerMask::NameToLayer("Default"));
    EXPECT_EQ(2, LayerMask::NameToLayer("Ignore Raycast"));
    EXPECT_EQ(5, LayerMask::NameToLayer("UI"));
    EXPECT_EQ(8, LayerMask::NameToLayer("Bullets"));
    EXPECT_EQ(-1, LayerMask::NameToLayer("Nope"));
    EXPECT_EQ("Player", LayerMask::LayerToName(9));
    // An index outside the 32 layers gives an empty name, the same answer as a layer without a
    // name.
    EXPECT_EQ("", LayerMask::LayerToName(40));
    EXPECT_EQ((1 << 8) | (1 << 9), LayerMask::GetMask({"Bullets", "Player"}));
    // An unknown name adds no bit and logs a warning; the names that are known still count, so the
    // mask is 256 and not 0.
    EXPECT_EQ(1 << 8, LayerMask::GetMask({"Bullets", "Nope"}));
    EXPECT_TRUE(log.Contains(LogChannel::Warning, "no layer is named 'Nope'"));
    LayerMask::SetLayerName(32, "Beyond");
    EXPECT_TRUE(log.Contains(LogChannel::Error, "layer 32 is outside 0..31"));
    LayerMask::SetLayerName(10, "Bullets");
    EXPECT_TRUE(log.Contains(LogChannel::Error, "'Bullets' already names layer 8"));
    // The refused name must not have been stored: layer 10 stays unnamed and "Bullets" keeps
    // meaning layer 8.
    EXPECT_EQ("", LayerMask::LayerToName(10));
    // A mask of -1 has all 32 bits set, and layer 31 is its sign bit. Layers 32 and -1 have no bit
    // in the mask, so they are outside even this one.
    EXPECT_TRUE(LayerInMask(31, -1));
    EXPECT_FALSE(LayerInMask(32, -1));
    EXPECT_FALSE(LayerInMask(-1, -1));
}

TEST_F(PhysicsData, CollidersBodiesAndMasksComeFromDataFiles) {
    std::string error;
    GameObject* level = Build(R"({"name": "Level", "children": [
        {"name": "Bullet", "layer": 8, "components": [
            {"type": "Rigidbody", "isKinematic": true, "mass": 2, "useGravity": false,
             "drag": 0.5, "angularDrag": 1},
            {"type": "SphereCollider", "isTrigger": true, "radius": 0.2, "center": [0, 0, 0.1]}]},
        {"name": "Wall", "position": [0, 0, 5], "components": [
            {"type": "BoxCollider", "size": [4, 2, 0.5]}]},
        {"name": "Pillar", "position": [3, 0, 0], "components": [
            {"type": "CapsuleCollider", "radius": 0.3, "height": 3, "direction": 2}]},
        {"name": "Indicator", "components": [
            {"type": "Aim", "_ignoreLayer": ["Bullets", "Player"]}]}]})",
                              error);
    ASSERT_NE(nullptr, level) << error;
    auto* rb = level->transform().Find("Bullet")->gameObject().GetComponent<Rigidbody>();
    ASSERT_NE(nullptr, rb);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(2, rb->mass());
    EXPECT_FALSE(rb->useGravity());
    EXPECT_EQ(0.5f, rb->drag());
    EXPECT_EQ(1, rb->angularDrag());
    auto* sphere = level->transform().Find("Bullet")->gameObject().GetComponent<SphereCollider>();
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_EQ(0.2f, sphere->radius);
    // The sphere and the Rigidbody are components of the same object, so the collider must have
    // found that body when the level was built.
    EXPECT_EQ(rb, sphere->attachedRigidbody());
    auto* capsule = level->transform().Find("Pillar")->gameObject().GetComponent<CapsuleCollider>();
    EXPECT_EQ(2, capsule->direction);
    auto* aim = level->transform().Find("Indicator")->gameObject().GetComponent<Aim>();
    // The two names give 256 + 512 = 768.
    EXPECT_EQ((1 << 8) | (1 << 9), aim->_ignoreLayer);

    // The ray passes the bullet's layer and meets the wall.
    auto hit = Physics::Raycast({0, 0, -1}, {0, 0, 1}, Physics::Infinity, ~aim->_ignoreLayer);
    ASSERT_TRUE(hit);
    EXPECT_EQ("Wall", hit->collider->gameObject().name());
    // The wall is 0.5 thick around z = 5, so its near face is at 4.75; from z = -1 that is 5.75.
    EXPECT_NEAR(5.75f, hit->distance, 1e-3f);
}

TEST_F(PhysicsData, LayerMasksAreIntegersOrNames) {
    struct Case {
        const char* value;
        int mask;
    };
    // 4294967295 is 32 set bits, which read as a signed int is -1. In the last case the shift
    // binds before the or, giving 1 | 32 = 33.
    const Case cases[] = {{"0", 0},     {"-1", -1},   {"4294967295", -1},
                          {"256", 256}, {R"([])", 0}, {R"(["Default", "UI"])", 1 | 1 << 5}};
    for (const Case& c : cases) {
        std::string error;
        GameObject* o =
            Build(std::string(R"({"name": "A", "components": [{"type": "Aim", "_ignoreLayer": )") +
                      c.value + "}]}",
                  error);
        ASSERT_NE(nullptr, o) << c.value << ": " << error;
        EXPECT_EQ(c.mask, o->GetComponent<Aim>()->_ignoreLayer.value) << c.value;
    }
}

TEST_F(PhysicsData, BadSettingsAreRefusedWithAClearMessage) {
    struct Case {
        const char* components;
        const char* expected;
    };
    // One bad setting per case. 8589934592 is 2 to the power 33, too large for 32 bits, while the
    // misspelt "raduis" must be reported as unknown rather than ignored.
    const Case cases[] = {
        {R"({"type": "Aim", "_ignoreLayer": ["Bullets", "Ghosts"]})",
         "setting '_ignoreLayer': no layer is named 'Ghosts'"},
        {R"({"type": "Aim", "_ignoreLayer": "Bullets"})",
         "setting '_ignoreLayer': expected a layer mask (an integer or a list of layer names), got "
         "string"},
        {R"({"type": "Aim", "_ignoreLayer": 8589934592})",
         "setting '_ignoreLayer': a layer mask has 32 bits, got 8589934592"},
        {R"({"type": "Rigidbody", "mass": 0})", "setting 'mass': mass must be positive"},
        {R"({"type": "Rigidbody", "drag": -1})", "setting 'drag': drag must not be negative"},
        {R"({"type": "Rigidbody", "isKinematic": 1})",
         "setting 'isKinematic': expected true or false, got"},
        {R"({"type": "BoxCollider", "size": 2})",
         "component 'BoxCollider': setting 'size': expected"},
        {R"({"type": "SphereCollider", "raduis": 2})",
         "component 'SphereCollider': setting 'raduis': unknown setting"},
    };
    for (const Case& c : cases) {
        std::string error;
        GameObject* o =
            Build(std::string(R"({"name": "A", "components": [)") + c.components + "]}", error);
        EXPECT_EQ(nullptr, o) << c.components;
        // The expected text may be any part of the error, so a prefix such as the object's name
        // does not matter.
        EXPECT_NE(std::string::npos, error.find(c.expected)) << error;
    }
}

}  // namespace
