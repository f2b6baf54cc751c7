#pragma once

#include <string>
#include <utility>

#include "engine/ui/Graphic.h"

namespace Engine {

// A filled rectangle in the graphic's colour, or a sprite (a PNG file under the content
// folder, "sprites/Touch.png") tinted by it. With a clear colour it draws nothing and still
// catches pointer events (a full-screen touch catcher).
class Image : public Graphic {
public:
    const std::string& sprite() const { return _sprite; }
    void SetSprite(std::string path) { _sprite = std::move(path); }

    static void RegisterSettings(ComponentTypeBuilder<Image> type);

private:
    std::string _sprite;
};

}  // namespace Engine
