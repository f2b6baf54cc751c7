#pragma once

#include "engine/effects/Renderer.h"

namespace Engine {

// Draws its object's MeshFilter mesh with its material: the colour "_Color" (its alpha
// below 1 makes it transparent, drawn back to front after the opaque objects), "_Level"
// (0 solid to 1 dissolved away, in a noisy pattern) and "_Emission" (0 lit by the scene's
// light to 1 glowing in its own colour).
class MeshRenderer : public Renderer {
public:
    bool castShadows() const { return _castShadows; }
    void SetCastShadows(bool value) { _castShadows = value; }

    void OnEnable() override;
    void OnDisable() override;

    // The renderer's settings and castShadows.
    static void RegisterSettings(ComponentTypeBuilder<MeshRenderer> type);

private:
    bool _castShadows = true;
};

}  // namespace Engine
