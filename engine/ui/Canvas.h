#pragma once

#include "engine/core/Component.h"

namespace Engine {

class Transform;

// The root of a UI hierarchy drawn over the 3D view (a screen-space overlay). A canvas
// with no enabled canvas above it is a root canvas: its rectangle is the screen (Screen),
// its position the screen's centre, and when the screen size changes it follows at the
// next frame, keeping the anchored layout inside it. A CanvasScaler on the object lays it
// out at its reference size instead and scales it to the screen. Root canvases draw and take
// pointer events by sortingOrder, higher above lower; within a canvas later siblings are above
// earlier ones. A nested canvas sorts by its own order when overrideSorting is set, else with its
// parent.
class Canvas : public Component {
public:
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int value) { _sortingOrder = value; }
    bool overrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool value) { _overrideSorting = value; }
    bool isRootCanvas() const;

    // The nearest enabled canvas on the object or above it; null when there is none.
    static Canvas* Enclosing(const Transform& t);

    // Screen pixels per unit of the root canvas above (or at) this one, for the screen's size
    // now: its scaler's factor, 1 without one. The layout follows a new screen size at the next
    // frame; this follows it at once.
    float scaleFactor() const;

    // Lays a root canvas out on the screen now; does nothing for a nested canvas.
    void FitToScreen();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void RegisterSettings(ComponentTypeBuilder<Canvas> type);

private:
    int _sortingOrder = 0;
    bool _overrideSorting = false;
};

}  // namespace Engine
