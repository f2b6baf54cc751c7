#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/math/Vector2.h"
#include "engine/ui/KeyCode.h"
#include "engine/ui/Keyboard.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/ScreenInfo.h"

namespace Engine {

class Canvas;
class GameObject;
class Graphic;

// The UI of one world: the screen it lays out on, its canvases, and the input that reaches
// it. Key events queued through Input are taken in at the start of each frame; pointer
// events in the frame's input phase, before Start and Update (see PointerInputModule).
class EventSystem : public System {
public:
    explicit EventSystem(World& world);

    static EventSystem& Of(World& world) { return world.GetSystem<EventSystem>(); }
    static EventSystem& current() { return Of(World::Current()); }

    // The screen size and dots per inch; by default the portrait window, 540x960 at 96 dpi.
    // Changing it lays the root canvases out again.
    const ScreenInfo& screen() const { return _screen; }
    void SetScreen(int width, int height, float dpi);

    // How far in pixels a pressed pointer moves before a drag begins (10 by default).
    int pixelDragThreshold() const { return _pixelDragThreshold; }
    void SetPixelDragThreshold(int pixels) { _pixelDragThreshold = pixels; }

    // Every graphic the canvases draw, back to front.
    std::vector<Graphic*> GraphicsInDrawOrder() const;
    // The raycast-target graphics under a screen point, topmost first.
    std::vector<Graphic*> RaycastAll(Vector2 screenPoint) const;
    // The object of the topmost raycast-target graphic under the point; null if none.
    GameObject* RaycastTopmost(Vector2 screenPoint) const;

    Keyboard& keyboard() { return _keyboard; }
    PointerInputModule& pointers() { return _pointers; }

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    void FrameStart() override;
    void ProcessInput() override;

private:
    void FitCanvases();

    ScreenInfo _screen;
    int _pixelDragThreshold = 10;
    std::vector<Ref<Canvas>> _canvases;  // in the order they were enabled
    Keyboard _keyboard;
    PointerInputModule _pointers;
};

}  // namespace Engine
