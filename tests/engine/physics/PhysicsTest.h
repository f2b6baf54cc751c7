#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/EngineTest.h"

namespace PhysicsTests {

// Records the trigger contacts its object is told about, by the other object's name.
class Recorder : public Engine::Component {
public:
    std::vector<std::string> entered;
    void OnTriggerEnter(Engine::Collider& other) override {
        entered.push_back(other.gameObject().name());
    }
};

// A world with helpers that build the usual physics objects.
class PhysicsTest : public TestSupport::EngineTest {
protected:
    static constexpr float kStep = 0.02f;

    Engine::GameObject& Object(const std::string& name, Engine::Vector3 position) {
        Engine::GameObject& o = scene().CreateGameObject(name);
        o.transform().SetPosition(position);
        return o;
    }
    Engine::BoxCollider& Box(Engine::GameObject& o, Engine::Vector3 size, bool trigger) {
        auto& box = o.AddComponent<Engine::BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return box;
    }
    // A static box with a recorder.
    Engine::GameObject& StaticBox(const std::string& name, Engine::Vector3 position,
                                  Engine::Vector3 size, bool trigger = true) {
        Engine::GameObject& o = Object(name, position);
        Box(o, size, trigger);
        o.AddComponent<Recorder>();
        return o;
    }
    // A kinematic body with a sphere collider and a recorder, like a bullet.
    Engine::Rigidbody& KinematicSphere(const std::string& name, Engine::Vector3 position,
                                       float radius = 0.25f, bool trigger = true) {
        Engine::GameObject& o = Object(name, position);
        auto& rb = o.AddComponent<Engine::Rigidbody>();
        rb.SetIsKinematic(true);
        auto& sphere = o.AddComponent<Engine::SphereCollider>();
        sphere.radius = radius;
        sphere.isTrigger = trigger;
        o.AddComponent<Recorder>();
        return rb;
    }
    static std::vector<std::string>& Entered(Engine::GameObject& o) {
        return o.GetComponent<Recorder>()->entered;
    }
    static std::vector<std::string>& Entered(Engine::Component& c) {
        return Entered(c.gameObject());
    }
    // Moves a kinematic body by a step's travel and runs the step.
    void MoveAndStep(Engine::Rigidbody& rb, Engine::Vector3 to) {
        rb.MovePosition(to);
        world.Step(kStep);
    }
};

using Names = std::vector<std::string>;

}  // namespace PhysicsTests
