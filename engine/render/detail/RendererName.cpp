#include <cstdlib>
#include <string>

#include "engine/render/detail/Gl.h"
#include "engine/render/detail/Quality.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// clang-format off
// WebGL masks its renderer ("WebKit WebGL"); the debug extension, where the browser has it,
// names the real one ("... SwiftShader driver" without a GPU).
EM_JS(char*, ricochet_webgl_renderer, (), {
    var name = "";
    if (typeof GLctx !== "undefined" && GLctx) {
        var info = GLctx.getExtension("WEBGL_debug_renderer_info");
        name = info ? GLctx.getParameter(info.UNMASKED_RENDERER_WEBGL)
                    : GLctx.getParameter(GLctx.RENDERER);
    }
    return allocateUTF8(name || "");
});
// clang-format on
#endif

namespace Engine::RenderDetail {

std::string RendererName() {
#ifdef __EMSCRIPTEN__
    char* name = ricochet_webgl_renderer();
    std::string text = name ? name : "";
    std::free(name);
    return text;
#else
    const auto* name = reinterpret_cast<const char*>(GlApi::glGetString(GL_RENDERER));
    return name ? name : "";
#endif
}

}  // namespace Engine::RenderDetail
