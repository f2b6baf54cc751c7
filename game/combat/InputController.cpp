/*
 * Turns pointer callbacks into press and drag events for the game. A drag counts as begun once the
 * pointer has moved past a threshold: DragStep sets _joystickEnabled, a waiting routine sees it
 * and its callback raises DragBegin, while DragStep itself raises the movement events. Toggle
 * switches the input on and off through _active. A drag begun while it is off is remembered in
 * _cachedEvent, so that its begin event can follow later.
 */
#include "game/combat/InputController.h"

#include "engine/camera/Camera.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "foundation/routines/CoroutineController.h"

namespace Game::Scripts::Controllers {

using Engine::Camera;
using Engine::ComponentTypeBuilder;
using Engine::PointerEventData;
using Engine::Quaternion;
using Engine::Ref;
using Engine::Routine;
using Engine::Screen;
using Engine::Vector2;
using Engine::Vector3;
using KorvexCoroutine::CoroutineController;

namespace {

Vector3 PressPoint(const PointerEventData& e) {
    return {e.pressPosition.x, e.pressPosition.y, 0};
}

}  // namespace

void InputController::Start() {
    _halfScreen = {Screen::Width() * 0.5f, Screen::Height() * 0.5f};
    _joystickEnabled = false;
    _idle = false;
}

void InputController::OnPointerDown(PointerEventData& eventData) {
    _pointerEvent = eventData;
    if (_active) PointerDown.Raise(eventData.pressPosition);
    IsPressed = true;
    Pressed.Raise(true);
}

void InputController::OnBeginDrag(PointerEventData& eventData) {
    _pointerEvent = eventData;
    // The wait and its callback can outlive this component, so both hold a Ref and test it before
    // use.
    Ref<InputController> self(this);
    CoroutineController::StartCoroutine(WaitForJoystickEnabled(self), WaitJoystickCoroutineKey,
                                        true, [self](bool isStopped) {
                                            if (self) self->OnJoystickWaitFinished(isStopped);
                                        });
}

Routine InputController::WaitForJoystickEnabled(Ref<InputController> self) {
    while (self && !self->_joystickEnabled)
        co_yield nullptr;
}

void InputController::OnJoystickWaitFinished(bool isStopped) {
    if (isStopped) return;
    _idle = false;
    if (_active) {
        DragBegin.Raise(PressPoint(_pointerEvent));
        // Points at the member, not at a copy of the begin event, so it shows whichever event a
        // handler stored last.
        _lastBeginEvent = &_pointerEvent;
    } else {
        _cachedEvent = _pointerEvent;
    }
}

void InputController::OnDrag(PointerEventData& eventData) {
    _pointerEvent = eventData;
    DragStep(eventData);
}

void InputController::DragStep(const PointerEventData& eventData) {
    // The threshold is in inches: at 160 dpi, a value of 0.1 would ask for more than 16 pixels of
    // travel from the press point.
    if (!_joystickEnabled && (eventData.position - eventData.pressPosition).magnitude() >
                                 Screen::Dpi() * InitialInputTreshold) {
        _joystickEnabled = true;
    }
    // Positions become fractions of the screen, so x = 270 of 1080 gives 0.25. This branch returns
    // before the _joystickEnabled and _active tests below.
    if (InputType == InputType::ScaledScreenSpace) {
        ScaledDragging.Raise(
            {eventData.position.x / Screen::Width(), eventData.position.y / Screen::Height(), 0});
        return;
    }
    if (InputType != InputType::ScreenSpace && !_joystickEnabled) return;
    Vector2 d = InputType == InputType::LocalJoystick ? eventData.position - eventData.pressPosition
                                                      : eventData.position - _halfScreen;
    Vector3 raw{d.x, d.y, 0};
    // Screen up becomes depth and then turns with the camera: a drag of (0, 10) under a heading of
    // 90 degrees gives (10, 0, 0), while raw stays (0, 10, 0).
    Vector3 world = Quaternion::AngleAxis(CameraHeading(), Vector3::up()) * Vector3{d.x, 0, d.y};
    if (!_active) return;
    // The late begin goes out ahead of this step's movement events, so listeners get them in
    // order.
    if (_cachedEvent) {
        DragBegin.Raise(PressPoint(eventData));
        _cachedEvent.reset();
    }
    float unit = CanvasScale();
    Dragging.Raise(eventData.position / unit, eventData.delta / unit);
    DragInProgress.Raise(world, raw);
}

void InputController::OnEndDrag(PointerEventData& eventData) {
    _pointerEvent = eventData;
    _joystickEnabled = false;
    _idle = true;
    if (_active) {
        DragEnd.Raise(eventData);
    } else {
        _cachedEvent.reset();
    }
}

void InputController::OnPointerUp(PointerEventData& eventData) {
    _pointerEvent = eventData;
    if (_active) PointerUp.Raise();
    // A press released short of the threshold would otherwise leave a wait that a later drag could
    // complete.
    StopJoystickWait();
    IsPressed = false;
    Pressed.Raise(false);
    _cachedEvent.reset();
}

void InputController::Toggle(bool on) {
    _joystickEnabled = false;
    _active = on;
    if (_raycastCatcher) _raycastCatcher->gameObject().SetActive(on);
    if (on && IsPressed) {
        if (_lastBeginEvent) DragStep(*_lastBeginEvent);
        // Set after the replay, so that the next active drag step raises DragBegin; DragStep tests
        // just whether it is set, not what it holds.
        _cachedEvent = PointerEventData();
    }
    StopJoystickWait();
}

void InputController::Reset() {
    IsPressed = false;
    Pressed.Raise(false);
    Toggle(false);
}

void InputController::StopJoystickWait() {
    if (CoroutineController::IsCoroutineRunning(WaitJoystickCoroutineKey)) {
        CoroutineController::StopCoroutine(WaitJoystickCoroutineKey);
    }
}

float InputController::PixelsPerUnit() {
    InputController* input = Engine::FindObjectOfType<InputController>();
    return input ? input->CanvasScale() : 1.0f;
}

float InputController::CanvasScale() const {
    const Engine::Canvas* canvas = Engine::Canvas::Enclosing(transform());
    // The fallback of 1 leaves pixels unchanged when DragStep divides by it.
    return canvas ? canvas->scaleFactor() : 1.0f;
}

float InputController::CameraHeading() {
    // Looked up on first need and again whenever the reference is empty; with no camera the
    // heading is 0 and drags keep the world axes.
    if (!_mainCamera) _mainCamera = Camera::main();
    return _mainCamera ? _mainCamera->transform().eulerAngles().y : 0;
}

void InputController::RegisterSettings(ComponentTypeBuilder<InputController> type) {
    type.Field("InputType", &InputController::InputType)
        .Field("_raycastCatcher", &InputController::_raycastCatcher);
}

}  // namespace Game::Scripts::Controllers
