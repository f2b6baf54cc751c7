#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace Engine {

// A control that raises onClick when a press on it is released over it, as long as it is
// interactable and enabled. Its target graphic (by default the graphic on its own object)
// is what it looks like; the hit itself comes from the raycast-target graphics on the
// object and below it.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    Event<> onClick;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool value);
    Graphic* targetGraphic() const { return _targetGraphic.get(); }
    void SetTargetGraphic(Graphic* graphic) { _targetGraphic = graphic; }
    // Between a press on the interactable button and its release.
    bool isPressed() const { return _pressed; }

    void Awake() override;
    void OnDisable() override { _pressed = false; }
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

    static void RegisterSettings(ComponentTypeBuilder<Button> type);

private:
    bool _interactable = true;
    bool _pressed = false;
    Ref<Graphic> _targetGraphic;
};

}  // namespace Engine
