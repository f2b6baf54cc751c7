/*
 * Works out a canvas's scale from the screen size, and has the canvas on the same object fit
 * itself again whenever the scaler is enabled or disabled.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

float CanvasScaler::ScaleFactor(Vector2 screenSize) const {
    // A zero or negative size has no usable ratio or logarithm, so the canvas stays unscaled.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 ||
        screenSize.y <= 0) {
        return 1;
    }
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float logWidth = std::log2(screenSize.x / referenceResolution.x);
    float logHeight = std::log2(screenSize.y / referenceResolution.y);
    // For a 1080 x 960 screen and a 540 x 960 reference the logarithms are 1 and 0; a match of 0.5
    // gives 2 to the power 0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::OnEnable() {
    if (Canvas* canvas = gameObject().GetComponent<Canvas>()) canvas->FitToScreen();
}

void CanvasScaler::OnDisable() {
    if (Canvas* canvas = gameObject().GetComponent<Canvas>()) canvas->FitToScreen();
}

void CanvasScaler::RegisterSettings(ComponentTypeBuilder<CanvasScaler> type) {
    type.Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

}  // namespace Engine
