#pragma once

#include "engine/ui/Graphic.h"

namespace Engine {

// A filled rectangle in the graphic's colour. With a clear colour it draws nothing and
// still catches pointer events (a full-screen touch catcher).
class Image : public Graphic {
public:
    static void RegisterSettings(ComponentTypeBuilder<Image> type);
};

}  // namespace Engine
