#pragma once

#include <string>
#include <utility>

#include "engine/ui/Graphic.h"

namespace Engine {

// A filled rectangle in the graphic's colour, or a sprite (a PNG file under the content
// folder, "sprites/Touch.png") tinted by it. With a clear colour it draws nothing and still
// catches pointer events (a full-screen touch catcher).
// A sliced image keeps its sprite's corners: a border of `sliceBorder` sprite pixels on each
// side is drawn at that many rectangle units, and only the middle stretches (a rounded panel
// of any size from one small sprite).
class Image : public Graphic {
public:
    const std::string& sprite() const { return _sprite; }
    void SetSprite(std::string path) { _sprite = std::move(path); }
    // 0: the sprite stretches over the whole rectangle.
    float sliceBorder() const { return _sliceBorder; }
    void SetSliceBorder(float pixels) { _sliceBorder = pixels < 0 ? 0 : pixels; }

    static void RegisterSettings(ComponentTypeBuilder<Image> type);

private:
    std::string _sprite;
    float _sliceBorder = 0;
};

}  // namespace Engine
