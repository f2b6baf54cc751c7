#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace Engine {

// The scene's directional light: it shines along its object's forward axis and casts
// shadows. The renderer uses the first one it finds; without one it uses a default sun.
class Light : public Component {
public:
    Color color() const { return _color; }
    void SetColor(Color value) { _color = value; }
    float intensity() const { return _intensity; }
    void SetIntensity(float value) { _intensity = value; }
    // How dark a full shadow is, 0 (none) to 1 (black but for the ambient light).
    float shadowStrength() const { return _shadowStrength; }
    void SetShadowStrength(float value) { _shadowStrength = value; }

    void OnEnable() override;
    void OnDisable() override;

    // color, intensity, shadowStrength.
    static void RegisterSettings(ComponentTypeBuilder<Light> type);

private:
    Color _color = Color::white();
    float _intensity = 1;
    float _shadowStrength = 0.8f;
};

}  // namespace Engine
