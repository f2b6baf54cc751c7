#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Keyboard.h"
#include "engine/ui/PointerInputModule.h"

namespace Engine {

class Canvas;
class GameObject;
class Graphic;
class Text;

// The UI of one world: its canvases, and the input that reaches them. Key events queued
// through Input are taken in at the start of each frame; pointer events in the frame's
// input phase, before Start and Update (see PointerInputModule). At the start of each frame
// the root canvases are laid out on the platform's Screen again if its size has changed.
class EventSystem : public System {
public:
    explicit EventSystem(World& world);

    static EventSystem& Of(World& world) { return world.GetSystem<EventSystem>(); }
    static EventSystem& current() { return Of(World::Current()); }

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
    // The root canvases and nested ones, in the order they were enabled.
    const std::vector<Ref<Canvas>>& canvases() const { return _canvases; }
    // Text labels enabled on active objects, inside canvases or standing in the world.
    void AddText(Text& text);
    void RemoveText(Text& text);
    const std::vector<Text*>& texts() const { return _texts; }

    void FrameStart() override;
    void ProcessInput() override;

private:
    int _pixelDragThreshold = 10;
    std::vector<Ref<Canvas>> _canvases;  // in the order they were enabled
    std::vector<Text*> _texts;
    Keyboard _keyboard;
    PointerInputModule _pointers;
};

}  // namespace Engine
