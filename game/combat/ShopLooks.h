#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Connection.h"

namespace Engine {
class ParticleSystem;
class Renderer;
}  // namespace Engine

namespace Game::Scripts::Behaviours {

// Paints the character in the shop's worn colour: its renderers take the colour, each
// keeping its own alpha, when it wakes and whenever the worn look changes.
class CharacterLook : public Engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    void Apply();

    static void RegisterSettings(Engine::ComponentTypeBuilder<CharacterLook> type);

private:
    std::vector<Engine::Renderer*> _parts;
    Engine::ScopedConnection _changed;
};

// Gives a bullet's trail the worn trail's colour, particle size and lifetime when it wakes.
class TrailLook : public Engine::Component {
public:
    void Awake() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<TrailLook> type);

private:
    Engine::ParticleSystem* _trail = nullptr;
};

}  // namespace Game::Scripts::Behaviours
