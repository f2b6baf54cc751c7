/*
 * Defines the GL function pointers as null and fills them by name through a loader.
 */
#include "engine/render/detail/Gl.h"

namespace Engine::GlApi {

#define RICOCHET_GL_DEFINE(name, type) type name = nullptr;
RICOCHET_GL_FUNCTIONS(RICOCHET_GL_DEFINE)
#undef RICOCHET_GL_DEFINE

bool Load(void* (*loader)(const char*), const char*& missing) {
    missing = nullptr;
// A later failure keeps the first missing name, and loading goes on.
#define RICOCHET_GL_LOAD(name, type)              \
    name = reinterpret_cast<type>(loader(#name)); \
    if (!name && !missing) missing = #name;
    RICOCHET_GL_FUNCTIONS(RICOCHET_GL_LOAD)
#undef RICOCHET_GL_LOAD
    return missing == nullptr;
}

}  // namespace Engine::GlApi
