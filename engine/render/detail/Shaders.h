#pragma once

#include <string>

#include "engine/render/detail/Gl.h"

namespace Engine::RenderDetail {

// Vertex attribute slots shared by the programs.
enum Attribute : GLuint {
    kPosition = 0,
    kNormal = 1,
    kModel0 = 2,  // four columns: 2..5
    kColor = 6,
    kParams = 7,
    kUv = 8,
    kKind = 9,
};

struct Programs {
    GLuint lit = 0;       // instanced meshes with light, shadow and fog
    GLuint dissolve = 0;  // the same, and pixels dissolved away by the instance's level
    GLuint depth = 0;     // instanced meshes into the shadow map
    GLuint sky = 0;       // the sky gradient behind everything
    GLuint particle = 0;  // camera-facing particle quads
    GLuint sprite = 0;    // textured, coloured triangles: UI and labels in the world
};

// Compiles every program for ES 3.0 or desktop GL 3.3; false with the compiler's message.
bool BuildPrograms(bool gles, Programs& out, std::string& error);
void DeletePrograms(Programs& p);

}  // namespace Engine::RenderDetail
