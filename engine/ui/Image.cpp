/*
 * Registers the sprite and slice border as named settings, after those shared by graphics.
 */
#include "engine/ui/Image.h"

#include "engine/core/ComponentTypes.h"

namespace Engine {

void Image::RegisterSettings(ComponentTypeBuilder<Image> type) {
    Graphic::RegisterSettings(type.AsBase<Graphic>());
    type.Setter("sprite", &Image::SetSprite).Setter("sliceBorder", &Image::SetSliceBorder);
}

}  // namespace Engine
