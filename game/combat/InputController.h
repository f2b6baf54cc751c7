#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/ui/EventHandlers.h"
#include "foundation/singleton/SingletonBehaviour.h"

namespace Engine {
class Camera;
class Image;
}  // namespace Engine

namespace Game::Scripts::Controllers {

// How a drag becomes a direction.
enum class InputType : int32_t {
    LocalJoystick = 0,      // current position - press position
    ScreenSpace = 1,        // current position - screen centre
    ScaledScreenSpace = 2,  // current position over the screen size per axis
};

// Turns the pointer callbacks of a full-screen touch catcher into the game's input events.
// A drag only counts once the finger has moved 0.005 inch; Toggle(false) gates the events
// off. Dragging gives the position and the movement in units of the catcher's canvas, which
// scales from its reference resolution, so that a drag means the same whatever the window's
// size and the rendering resolution.
class InputController : public KorvexUtils::SingletonBehaviour<InputController>,
                        public Engine::IPointerDownHandler,
                        public Engine::IPointerUpHandler,
                        public Engine::IBeginDragHandler,
                        public Engine::IDragHandler,
                        public Engine::IEndDragHandler {
public:
    static constexpr float InitialInputTreshold = 0.005f;
    static inline const std::string WaitJoystickCoroutineKey = "WaitForJoystick";

    static inline bool IsPressed = false;
    static inline Engine::Event<bool> Pressed;
    static inline Engine::Event<Engine::Vector3> DragBegin;
    static inline Engine::Event<Engine::Vector2> PointerDown;
    static inline Engine::Event<Engine::Vector2, Engine::Vector2> Dragging;
    static inline Engine::Event<Engine::Vector3> ScaledDragging;
    static inline Engine::Event<Engine::Vector3, Engine::Vector3> DragInProgress;
    static inline Engine::Event<const Engine::PointerEventData&> DragEnd;
    static inline Engine::Event<> PointerUp;

    Controllers::InputType InputType = InputType::LocalJoystick;

    void Toggle(bool on);
    void Reset();
    bool Idle() const { return _idle; }

    void Start() override;
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;
    void OnBeginDrag(Engine::PointerEventData& eventData) override;
    void OnDrag(Engine::PointerEventData& eventData) override;
    void OnEndDrag(Engine::PointerEventData& eventData) override;

    Engine::Image* RaycastCatcher() const { return _raycastCatcher; }
    // Screen pixels per unit of Dragging's measure now: the running controller's canvas
    // scale, 1 without a controller.
    static float PixelsPerUnit();
    static void RegisterSettings(Engine::ComponentTypeBuilder<InputController> type);

private:
    static Engine::Routine WaitForJoystickEnabled(Engine::Ref<InputController> self);
    void OnJoystickWaitFinished(bool isStopped);
    void DragStep(const Engine::PointerEventData& eventData);
    float CameraHeading();
    float CanvasScale() const;
    void StopJoystickWait();

    Engine::Image* _raycastCatcher = nullptr;

    Engine::Ref<Engine::Camera> _mainCamera;
    bool _active = true;
    Engine::Vector2 _halfScreen;
    bool _joystickEnabled = false;
    bool _idle = false;
    // The pointer's record as of its latest callback: like the event system, one record per
    // pointer that every callback updates.
    Engine::PointerEventData _pointerEvent;
    std::optional<Engine::PointerEventData> _cachedEvent;
    // Points at _pointerEvent once a drag has passed the threshold while active, so that
    // re-activation replays where the finger is now.
    const Engine::PointerEventData* _lastBeginEvent = nullptr;
};

}  // namespace Game::Scripts::Controllers
