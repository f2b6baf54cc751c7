#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace Engine {

// Scales a root canvas on the same object with the screen size, so that its layout stays the
// same whatever the resolution: the canvas is laid out at the reference resolution's size (in
// the screen's proportions) and scaled to the screen. The scale factor blends the width and
// height ratios logarithmically: 0 follows the width, 1 the height.
class CanvasScaler : public Component {
public:
    Vector2 referenceResolution{540, 960};
    float matchWidthOrHeight = 0;

    // The canvas scale for a screen of this size.
    float ScaleFactor(Vector2 screenSize) const;

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterSettings(ComponentTypeBuilder<CanvasScaler> type);
};

}  // namespace Engine
