/*
 * Draws one frame of a world with OpenGL and shows it in a window. Attach builds the GPU objects
 * once, and Render then goes through shadow map, sky, opaque meshes, transparent meshes,
 * particles, world labels and canvases, in that order. Meshes travel as instances: they are
 * gathered from the registry into lists kept in Impl, uploaded in one block, and drawn in runs
 * that point into that block. Drawing goes to a multisampled target, which is resolved into a
 * plain texture; both the window and ReadPixels take their picture from that texture. The passes
 * lean on OpenGL state left by the pass before, so moving one means checking blending, culling,
 * depth writes and bound buffers.
 */
#include "engine/render/RenderSystem.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/effects/Light.h"
#include "engine/effects/Material.h"
#include "engine/effects/MeshFilter.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/RenderRegistry.h"
#include "engine/effects/RenderSettings.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Meshes.h"
#include "engine/render/Window.h"
#include "engine/render/detail/RenderState.h"

namespace Engine {

using namespace GlApi;
using namespace RenderDetail;

namespace {

// Caps how far from the camera the shadow map reaches. The map has a fixed number of texels, so a
// larger distance spreads them thinner and makes shadow edges coarser.
constexpr float kShadowDistance = 55;

// Falls back both when there is no material and when the material lacks the property, so callers
// can pass null and can nest calls to form a chain of defaults.
Color MaterialColor(const Material* m, std::string_view property, Color fallback) {
    return m && m->HasProperty(property) ? m->GetColor(property) : fallback;
}

float MaterialFloat(const Material* m, std::string_view property, float fallback) {
    return m && m->HasProperty(property) ? m->GetFloat(property) : fallback;
}

// The matrix goes up untransposed, so its 16 floats must be stored column by column. As with the
// other overloads, the program must already be in use: glUniform writes to the current program,
// while the location is looked up in the one passed. A name the program lacks gives location -1,
// which OpenGL ignores silently.
void SetUniform(GLuint program, const char* name, const Matrix4& m) {
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, m.m.data());
}
void SetUniform(GLuint program, const char* name, Vector3 v) {
    glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z);
}
// Sends only red, green and blue; alpha is dropped, so the shader side must be a vec3.
void SetUniform(GLuint program, const char* name, Color c) {
    glUniform3f(glGetUniformLocation(program, name), c.r, c.g, c.b);
}
void SetUniform(GLuint program, const char* name, float v) {
    glUniform1f(glGetUniformLocation(program, name), v);
}

// Points the instance attributes (model columns, colour, parameters) at an offset of the
// instance buffer.
void BindInstanceAttributes(size_t firstInstance) {
    // The instanced draw call used here takes no first instance, so the start is folded into the
    // attribute pointers instead. The pointers are recorded against whatever is bound, so the mesh
    // vertex array and the instance buffer must both be bound before calling this.
    auto base = reinterpret_cast<const char*>(firstInstance * sizeof(Instance));
    // A matrix attribute takes four slots of four floats; the columns sit 0, 16, 32 and 48 bytes
    // into the model.
    for (GLuint i = 0; i < 4; ++i) {
        glVertexAttribPointer(kModel0 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              base + offsetof(Instance, model) + i * 4 * sizeof(float));
    }
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          base + offsetof(Instance, color));
    glVertexAttribPointer(kParams, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          base + offsetof(Instance, params));
}

// Moves each channel the fraction t of the way to white: 0.45 with t = 0.55 becomes 0.45 + 0.55 *
// 0.55 = 0.7525.
Color Lighter(Color c, float t) {
    return Color::Lerp(c, Color::white(), t);
}

}  // namespace

// --- GPU resources ----------------------------------------------------------------------

bool RenderSystem::Impl::Create(std::string& error) {
    // A failure here or further down returns with some objects made and others not; Attach then
    // calls Destroy, which skips the handles that are still zero.
    if (!BuildPrograms(gles, programs, error)) return false;
    std::string fontError;
    // A missing font is logged but does not stop the renderer from starting.
    if (!font.Open(FontAtlas::DefaultRegularPath(), FontAtlas::DefaultBoldPath(), fontError)) {
        Log::Error("Renderer: " + fontError + "; text is not drawn (install fonts-dejavu-core)");
    }

    // Every primitive in one vertex and index buffer; indices are absolute.
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // The loop number doubles as the PrimitiveType value and as the index into ranges and the
    // opaque lists, so the six values must stay 0 to 5 everywhere in step.
    for (int p = 0; p < 6; ++p) {
        MeshData m = BuildPrimitive(static_cast<PrimitiveType>(p));
        // Taken before this primitive's vertices are appended. If the first primitive had 24
        // vertices and 36 indices, the second would get base 24 and a range starting at 36, and
        // its index 0 would be stored as 24.
        auto base = static_cast<uint32_t>(vertices.size());
        ranges[p] = {static_cast<GLsizei>(indices.size()), static_cast<GLsizei>(m.indices.size())};
        vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
        for (uint32_t i : m.indices)
            indices.push_back(base + i);
    }
    glGenVertexArrays(1, &meshVao);
    glBindVertexArray(meshVao);
    glGenBuffers(1, &meshVbo);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glGenBuffers(1, &meshIbo);
    // The index buffer binding is stored in the bound vertex array, so this has to happen while
    // meshVao is bound; the draws then need only bind the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Only enables the instance attributes and makes them advance once per instance rather than
    // per vertex. Their pointers are set by BindInstanceAttributes before each draw, since the
    // offset changes with the run being drawn.
    for (GLuint a : {GLuint(kModel0), kModel0 + 1u, kModel0 + 2u, kModel0 + 3u, GLuint(kColor),
                     GLuint(kParams)}) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    EnsureInstanceCapacity(256);

    // Particles: a unit quad, and one instance per particle.
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    // Two triangles of three corners each, centred on the origin, so the six vertices can be drawn
    // without an index buffer. The stride of 12 below is three floats.
    const float quad[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f,  0.5f, 0,
                          -0.5f, -0.5f, 0, 0.5f, 0.5f,  0, -0.5f, 0.5f, 0};
    glGenBuffers(1, &particleQuadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glGenBuffers(1, &particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    for (GLuint a : {GLuint(kColor), GLuint(kParams), GLuint(kUv)}) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // Unlike the mesh instances, particles are drawn from the start of their buffer, so these
    // pointers are set once. They stay valid when the buffer grows, because it keeps its name and
    // only its storage is replaced.
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<const void*>(offsetof(ParticleInstance, color)));
    glVertexAttribPointer(kParams, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<const void*>(offsetof(ParticleInstance, centre)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<const void*>(offsetof(ParticleInstance, extra)));

    // Sprites: quads of four vertices with a shared index pattern.
    glGenVertexArrays(1, &spriteVao);
    glBindVertexArray(spriteVao);
    glGenBuffers(1, &spriteVbo);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, x)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, u)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, r)));
    glEnableVertexAttribArray(kKind);
    glVertexAttribPointer(kKind, 1, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, kind)));
    glGenBuffers(1, &spriteIbo);
    // This binding is stored in spriteVao, so the vertex array may be unbound only after it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo);
    glBindVertexArray(0);

    // Has no attributes: the sky is drawn without vertex buffers, but a core profile still wants a
    // vertex array bound for any draw.
    glGenVertexArrays(1, &skyVao);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The atlas has one byte per pixel; with alignment 1, OpenGL reads its rows as tightly packed
    // whatever their length.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Null data only reserves the storage; UploadAtlas fills it, and later calls replace the
    // pixels without allocating again.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    UploadAtlas();

    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const uint8_t white[4] = {255, 255, 255, 255};
    // A single pixel is already a full mipmap chain, so this texture can be sampled without
    // setting a filter, unlike the larger ones.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    glGenFramebuffers(1, &shadowFbo);
    glGenTextures(1, &shadowDepth);
    glBindTexture(GL_TEXTURE_2D, shadowDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of a depth comparison instead of the depth. Together with
    // linear filtering, the results of neighbouring texels can be blended, which softens shadow
    // edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth, 0);
    GLenum none = GL_NONE;
    // The framebuffer has depth only, so colour writing and reading are both switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Uses four samples per pixel, or fewer if the driver's limit is lower.
    samples = std::min(4, static_cast<int>(maxSamples));
    // Catches an error raised by the calls above that did not report one themselves. The comma
    // expression stores the message and yields false.
    return glGetError() == GL_NO_ERROR ||
           (error = "OpenGL reported an error while starting", false);
}

void RenderSystem::Impl::EnsureTarget(int w, int h) {
    // The msFbo test makes the first call build the target even if the stored size already
    // matches. After that, work is done only when the size changes.
    if (w == width && h == height && msFbo) return;
    if (msFbo) {
        glDeleteFramebuffers(1, &msFbo);
        glDeleteRenderbuffers(1, &msColor);
        glDeleteRenderbuffers(1, &msDepth);
        glDeleteFramebuffers(1, &resolveFbo);
        glDeleteTextures(1, &resolveColor);
    }
    width = w;
    height = h;
    glGenFramebuffers(1, &msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glGenRenderbuffers(1, &msColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glGenRenderbuffers(1, &msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, which this texture does not have, so a plain
    // filter is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
}

// Growing replaces the storage and loses what was in it, so call this before uploading. It binds
// the instance buffer only when it grows; callers must bind it themselves.
void RenderSystem::Impl::EnsureInstanceCapacity(size_t count) {
    if (count <= instanceCapacity) return;
    // At least doubles, so a slowly rising count does not reallocate every frame: from 256, a need
    // of 300 gives 512, while a need of 600 gives 600.
    instanceCapacity = std::max(count, instanceCapacity * 2);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)),
                 nullptr, GL_DYNAMIC_DRAW);
}

void RenderSystem::Impl::UploadAtlas() {
    // Returns at once when no pixels have changed since the last upload; otherwise the whole atlas
    // is sent, not just the changed part.
    if (!font.dirty()) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kSize, FontAtlas::kSize, GL_RED,
                    GL_UNSIGNED_BYTE, font.pixels().data());
    font.ClearDirty();
}

// Loads a sprite on first use and answers from the cache afterwards. Returns 0 for a file that
// could not be read.
GLuint RenderSystem::Impl::Sprite(const std::string& path) {
    auto it = sprites.find(path);
    if (it == sprites.end()) {
        SpriteTexture t;
        std::string file = (Resources::ContentDir() / path).string();
        int w = 0, h = 0, channels = 0;
        // The last argument forces four channels whatever the file holds, which is why the sizes
        // below count 4 bytes per pixel.
        if (stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4)) {
            glGenTextures(1, &t.id);
            glBindTexture(GL_TEXTURE_2D, t.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Rows go up the texture as the quads' v does: the file's top row is v = 1.
            std::vector<stbi_uc> flipped(static_cast<size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y) {
                // Row y lands at h - 1 - y: in an image of 4 rows, row 0 goes to 3 and row 1 to 2.
                std::memcpy(&flipped[static_cast<size_t>(h - 1 - y) * w * 4],
                            pixels + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
            }
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         flipped.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            stbi_image_free(pixels);
            t.ok = true;
        } else {
            Log::Error("Renderer: cannot read the sprite " + file + " (" + stbi_failure_reason() +
                       "); it is drawn as a plain rectangle");
        }
        // Failures are cached as well, so a missing file is tried and logged once rather than on
        // every call.
        it = sprites.emplace(path, t).first;
    }
    return it->second.ok ? it->second.id : 0;
}

void RenderSystem::Impl::Destroy() {
    // Deletes the OpenGL objects but leaves the handles as they were, so the Impl must not be used
    // afterwards; callers drop it. The context that made the objects must be current.
    DeletePrograms(programs);
    for (GLuint* vao : {&meshVao, &particleVao, &spriteVao, &skyVao})
        if (*vao) glDeleteVertexArrays(1, vao);
    for (GLuint* b :
         {&meshVbo, &meshIbo, &instanceVbo, &particleQuadVbo, &particleVbo, &spriteVbo, &spriteIbo})
        if (*b) glDeleteBuffers(1, b);
    for (GLuint* t : {&atlasTexture, &whiteTexture, &shadowDepth, &resolveColor})
        if (*t) glDeleteTextures(1, t);
    for (auto& [path, t] : sprites)
        if (t.id) glDeleteTextures(1, &t.id);
    for (GLuint* f : {&shadowFbo, &msFbo, &resolveFbo})
        if (*f) glDeleteFramebuffers(1, f);
    for (GLuint* r : {&msColor, &msDepth})
        if (*r) glDeleteRenderbuffers(1, r);
}

// --- The system ---------------------------------------------------------------------------

RenderSystem::RenderSystem(World& world) : _world(world) {}

RenderSystem::~RenderSystem() {
    // Frees the OpenGL objects if Detach has not already done so, so the context must still exist
    // at this point.
    if (_impl) _impl->Destroy();
}

bool RenderSystem::Attach(Window& window, std::string& error) {
    // Built in a local first and moved into the member only on success, so a failed attach leaves
    // the members untouched and the reason in error.
    auto impl = std::make_unique<Impl>();
    // Must be set before Create, which hands it to BuildPrograms.
    impl->gles = window.isGles();
    if (!impl->Create(error)) {
        impl->Destroy();
        return false;
    }
    _impl = std::move(impl);
    // Kept as a plain pointer: the window must outlive its use here, until Detach.
    _window = &window;
    return true;
}

void RenderSystem::Detach() {
    if (_impl) _impl->Destroy();
    // Resetting after Destroy keeps the destructor from deleting the same handles again and turns
    // later render calls into no-ops.
    _impl.reset();
    _window = nullptr;
}

void RenderSystem::Finish() {
    // Waits until the GPU has carried out all commands issued so far.
    if (_impl) glFinish();
}

// Clears the target to black and presents it without touching the world. It fills resolveFbo too,
// so ReadPixels then returns this black frame.
void RenderSystem::RenderEmpty() {
    if (!_impl) return;
    Impl& r = *_impl;
    r.EnsureTarget(Screen::Width(), Screen::Height());
    glBindFramebuffer(GL_FRAMEBUFFER, r.msFbo);
    glViewport(0, 0, r.width, r.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Every count goes back to zero, so figures from the last drawn frame do not linger.
    _stats = {};
    _stats.width = r.width;
    _stats.height = r.height;
    // The same resolve and present as a drawn frame.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolveFbo);
    glBlitFramebuffer(0, 0, r.width, r.height, 0, 0, r.width, r.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    if (_present && _window) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, r.width, r.height, 0, 0, _window->drawableWidth(),
                          _window->drawableHeight(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
        _window->Swap();
    }
}

void RenderSystem::Render() {
    if (!_impl || !_window) return;
    Impl& r = *_impl;
    // Comes first, as everything below reads the cameras.
    CameraSystem::Of(_world).UpdateCameras();
    r.EnsureTarget(Screen::Width(), Screen::Height());
    RenderStats stats;
    stats.width = r.width;
    stats.height = r.height;

    // May be null. The frame is then just the clear colour with the canvases on top.
    Camera* camera = Camera::main();
    std::shared_ptr<Material> skyMaterial = RenderSettings::skybox();
    const Material* skyM = skyMaterial.get();
    // Looks for _TopColor, then _Color, then uses the built-in blue. The other sky colours derive
    // from the result unless the material sets them, so one colour is enough for a whole sky.
    Color top =
        MaterialColor(skyM, "_TopColor", MaterialColor(skyM, "_Color", Color(0.45f, 0.7f, 0.95f)));
    Color horizon = MaterialColor(skyM, "_HorizonColor", Lighter(top, 0.55f));
    Color bottom = MaterialColor(skyM, "_BottomColor", Color::Lerp(horizon, top, 0.35f));

    glBindFramebuffer(GL_FRAMEBUFFER, r.msFbo);
    glViewport(0, 0, r.width, r.height);
    glClearColor(horizon.r, horizon.g, horizon.b, 1);
    // glClear respects the depth mask; with writes off, the old depth would survive the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ++stats.drawCalls;  // the clear is not a draw, but the sky below always is

    if (camera) {
        Transform& ct = camera->transform();
        Vector3 camPos = ct.position();
        Quaternion camRot = ct.rotation();
        Matrix4 view = Matrix4::View(camPos, camRot);
        Matrix4 projection = Matrix4::Perspective(camera->fieldOfView(), camera->aspect(),
                                                  camera->nearClipPlane(), camera->farClipPlane());
        // The view is applied first and then the projection, so the factors must stand in this
        // order.
        Matrix4 viewProjection = projection * view;

        // The light.
        Light* light = nullptr;
        // Takes the first registered light and ignores the others; without one, the fixed values
        // below are used.
        for (Light* l : RenderRegistry::Of(_world).lights()) {
            light = l;
            break;
        }
        Quaternion lightRot = light ? light->transform().rotation() : Quaternion::Euler(55, 30, 0);
        Vector3 lightForward = lightRot * Vector3::forward();
        Color lightColor = light ? light->color() : Color(1, 0.96f, 0.88f);
        float intensity = light ? light->intensity() : 1.0f;
        float shadowStrength = light ? light->shadowStrength() : 0.8f;

        // The light's box covers what the camera sees up to the shadow distance.
        Matrix4 lightView = Matrix4::View(Vector3::zero(), lightRot);
        // Degrees times pi / 360 is half the angle in radians: a field of view of 60 gives tan(30
        // degrees), about 0.577.
        float tanHalf = std::tan(camera->fieldOfView() * 3.14159265f / 360.0f);
        // Starts inside out, so the first corner replaces all six values.
        Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        // Visits the four corners of the near end and of the far end of the visible volume. With a
        // field of view of 60, an aspect of 16:9 and the far end at 55, the corners lie about 31.8
        // up or down and 56.4 to either side.
        for (float d :
             {camera->nearClipPlane(), std::min(kShadowDistance, camera->farClipPlane())}) {
            for (float sx : {-1.0f, 1.0f}) {
                for (float sy : {-1.0f, 1.0f}) {
                    Vector3 corner = camPos + camRot * Vector3(sx * d * tanHalf * camera->aspect(),
                                                               sy * d * tanHalf, d);
                    Vector3 l = lightView.MultiplyPoint(corner);
                    lo = {std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z)};
                    hi = {std::max(hi.x, l.x), std::max(hi.y, l.y), std::max(hi.z, l.z)};
                }
            }
        }
        Matrix4 lightProjection =
            Matrix4::Orthographic(lo.x, hi.x, lo.y, hi.y, lo.z - 40, hi.z + 5);
        // The box is widened in depth, by 40 at one end and 5 at the other, leaving room for
        // meshes outside the camera's view that still throw shadows into it.
        Matrix4 lightViewProjection = lightProjection * lightView;

        // Gather the meshes: opaque ones by primitive, transparent ones with their distance.
        for (auto& list : r.opaque)
            list.clear();
        // The lists live in Impl and are emptied rather than made anew, so their memory can serve
        // the next frame.
        r.transparentInstances.clear();
        r.transparent.clear();
        for (MeshRenderer* mr : RenderRegistry::Of(_world).meshRenderers()) {
            MeshFilter* filter = mr->gameObject().GetComponent<MeshFilter>();
            // A renderer without a MeshFilter has no shape to draw.
            if (!filter) continue;
            const Material* m = mr->sharedMaterial().get();
            float level = MaterialFloat(m, "_Level", 0);
            // A _Level of 1 or more removes the mesh from the frame, its shadow included; lower
            // values go on to the shaders in params.
            if (level >= 1) continue;
            Color c = MaterialColor(m, "_Color", Color::white());
            if (c.a <= 0.001f) continue;
            Transform& t = mr->transform();
            Vector3 position = t.position();
            Matrix4 model = Matrix4::TRS(position, t.rotation(), t.lossyScale());
            Instance inst;
            std::memcpy(inst.model, model.m.data(), sizeof(inst.model));
            inst.color[0] = c.r;
            inst.color[1] = c.g;
            inst.color[2] = c.b;
            inst.color[3] = c.a;
            inst.params[0] = level;
            inst.params[1] = MaterialFloat(m, "_Emission", 0);
            inst.params[2] = mr->castShadows() ? 1.0f : 0.0f;
            inst.params[3] = 0;
            // Used below as an index into opaque and ranges, so it must lie in 0 to 5.
            int mesh = static_cast<int>(filter->mesh());
            // Decides the pass: transparent meshes are blended and sorted, and are not drawn into
            // the shadow map.
            if (c.a < 0.999f) {
                // The size is read before the push below, so it is the index the instance is about
                // to get; swapping the two statements would make it one too high. The squared
                // distance is enough for ordering and saves a square root.
                r.transparent.push_back(
                    {(position - camPos).sqrMagnitude(), mesh, r.transparentInstances.size()});
                r.transparentInstances.push_back(inst);
            } else {
                r.opaque[mesh].push_back(inst);
            }
        }
        // Farthest first, since blending needs what lies behind to be drawn already. The order
        // goes by each mesh's position, not by its triangles.
        std::sort(
            r.transparent.begin(), r.transparent.end(),
            [](const Transparent& a, const Transparent& b) { return a.distance > b.distance; });

        // One upload: the opaque lists by mesh, then the transparent ones in drawing order.
        r.sorted.clear();
        // Where each primitive's run begins in the upload. Lists of 3, 0 and 2 instances start at
        // 0, 3 and 3, and the next one at 5.
        size_t opaqueStart[6];
        for (int p = 0; p < 6; ++p) {
            opaqueStart[p] = r.sorted.size();
            r.sorted.insert(r.sorted.end(), r.opaque[p].begin(), r.opaque[p].end());
        }
        size_t transparentStart = r.sorted.size();
        // Copies the instances in sorted order, so that entry i of r.transparent sits at
        // transparentStart + i in the buffer.
        for (const Transparent& t : r.transparent)
            r.sorted.push_back(r.transparentInstances[t.instance]);
        stats.meshInstances = static_cast<int>(r.sorted.size());
        r.EnsureInstanceCapacity(r.sorted.size());
        // Needed even when the buffer did not grow. The binding must also last through the mesh
        // passes, because BindInstanceAttributes reads it.
        glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
        if (!r.sorted.empty()) {
            glBufferSubData(GL_ARRAY_BUFFER, 0,
                            static_cast<GLsizeiptr>(r.sorted.size() * sizeof(Instance)),
                            r.sorted.data());
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Matches the winding promised by MeshData.
        glFrontFace(GL_CCW);
        glBindVertexArray(r.meshVao);

        // Shadow pass: the opaque meshes that cast shadows (all of a primitive or none, as
        // they are drawn together; a renderer that casts none is left out of it by alpha).
        glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
        glViewport(0, 0, Impl::kShadowSize, Impl::kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(r.programs.depth);
        SetUniform(r.programs.depth, "uLightViewProjection", lightViewProjection);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the light, so that surfaces do not shadow
        // themselves through rounding.
        glPolygonOffset(1.5f, 2.0f);
        for (int p = 0; p < 6; ++p) {
            auto count = static_cast<GLsizei>(r.opaque[p].size());
            // Planes are left out of the shadow map, whatever their renderer says; they can still
            // receive shadows.
            if (count == 0 || p == static_cast<int>(PrimitiveType::Plane)) continue;
            BindInstanceAttributes(opaqueStart[p]);
            // The offset is in bytes, hence 4 for each 32-bit index.
            glDrawElementsInstanced(GL_TRIANGLES, r.ranges[p].count, GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(r.ranges[p].first * 4), count);
            ++stats.drawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);

        glBindFramebuffer(GL_FRAMEBUFFER, r.msFbo);
        glViewport(0, 0, r.width, r.height);

        // Sky.
        glDepthMask(GL_FALSE);
        glUseProgram(r.programs.sky);
        SetUniform(r.programs.sky, "uInverseViewProjection", viewProjection.Inverse());
        SetUniform(r.programs.sky, "uCameraPosition", camPos);
        SetUniform(r.programs.sky, "uTop", top);
        SetUniform(r.programs.sky, "uHorizon", horizon);
        SetUniform(r.programs.sky, "uBottom", bottom);
        glBindVertexArray(r.skyVao);
        glDisable(GL_CULL_FACE);
        // Three vertices with no buffers behind them: the vertex shader has to make their
        // positions itself. Culling is off, so their winding does not matter.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);

        // Opaque meshes.
        GLuint lit = r.programs.lit;
        glUseProgram(lit);
        SetUniform(lit, "uViewProjection", viewProjection);
        SetUniform(lit, "uLightViewProjection", lightViewProjection);
        // Negated to point from the surface towards the light.
        SetUniform(lit, "uLightDirection", -lightForward);
        SetUniform(
            lit, "uLightColor",
            Color(lightColor.r * intensity, lightColor.g * intensity, lightColor.b * intensity));
        SetUniform(lit, "uShadowStrength", shadowStrength);
        // Tints the ambient light with the sky on top of a fixed base: the default top (0.45, 0.7,
        // 0.95) gives (0.335, 0.41, 0.505).
        SetUniform(lit, "uSkyAmbient",
                   Color(top.r * 0.3f + 0.2f, top.g * 0.3f + 0.2f, top.b * 0.3f + 0.22f));
        SetUniform(lit, "uGroundAmbient",
                   MaterialColor(skyM, "_GroundColor", Color(0.30f, 0.27f, 0.25f)));
        SetUniform(lit, "uCameraPosition", camPos);
        // Fog takes the horizon's colour, so distant meshes fade into the sky behind them.
        SetUniform(lit, "uFogColor", horizon);
        glUniform2f(glGetUniformLocation(lit, "uFog"), 40, 110);
        // The width of one shadow map texel in texture coordinates.
        SetUniform(lit, "uShadowTexel", 1.0f / Impl::kShadowSize);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, r.shadowDepth);
        glUniform1i(glGetUniformLocation(lit, "uShadowMap"), 0);
        glBindVertexArray(r.meshVao);
        for (int p = 0; p < 6; ++p) {
            auto count = static_cast<GLsizei>(r.opaque[p].size());
            if (count == 0) continue;
            // Flat primitives are seen from both sides.
            bool flat = p == static_cast<int>(PrimitiveType::Plane) ||
                        p == static_cast<int>(PrimitiveType::Quad);
            if (flat) glDisable(GL_CULL_FACE);
            BindInstanceAttributes(opaqueStart[p]);
            glDrawElementsInstanced(GL_TRIANGLES, r.ranges[p].count, GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(r.ranges[p].first * 4), count);
            if (flat) glEnable(GL_CULL_FACE);
            ++stats.drawCalls;
        }

        // Transparent meshes, back to front; neighbours of one primitive share a draw.
        glEnable(GL_BLEND);
        // Alpha has its own factors so that the target stays opaque. Drawing alpha 0.5 over 1
        // gives 0.5 + 1 * 0.5 = 1; with the colour factors it would be 0.75, and that would show
        // up in ReadPixels.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent meshes are still tested against the opaque ones but do not hide each other.
        // Depth writes stay off through the particles and labels too.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        // Each pass takes the longest run of one primitive from i on. Meshes 0, 0, 2, 0 make three
        // draws; joining the last 0 to the first two would break the back to front order.
        for (size_t i = 0; i < r.transparent.size();) {
            size_t j = i + 1;
            while (j < r.transparent.size() && r.transparent[j].mesh == r.transparent[i].mesh)
                ++j;
            int p = r.transparent[i].mesh;
            BindInstanceAttributes(transparentStart + i);
            glDrawElementsInstanced(GL_TRIANGLES, r.ranges[p].count, GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(r.ranges[p].first * 4),
                                    static_cast<GLsizei>(j - i));
            ++stats.drawCalls;
            i = j;
        }

        // Particles, in one draw.
        r.particles.clear();
        for (ParticleSystem* ps : RenderRegistry::Of(_world).particleSystems()) {
            float shape = ps->particleShape == ParticleShape::Square ? 1.0f : 0.0f;
            for (const Particle& p : ps->particles()) {
                Color c = ps->CurrentColor(p);
                float size = ps->CurrentSize(p);
                // Drops particles that would leave nothing visible, before they cost an instance.
                if (c.a <= 0.003f || size <= 0) continue;
                // The values follow the field order of ParticleInstance: colour, then centre with
                // the size as fourth value, then rotation and shape. The factor turns degrees into
                // radians, so 90 becomes about 1.571.
                r.particles.push_back({{c.r, c.g, c.b, c.a},
                                       {p.position.x, p.position.y, p.position.z, size},
                                       {p.rotation * 0.0174532925f, shape}});
            }
        }
        stats.particles = static_cast<int>(r.particles.size());
        if (!r.particles.empty()) {
            glBindVertexArray(r.particleVao);
            glBindBuffer(GL_ARRAY_BUFFER, r.particleVbo);
            if (r.particles.size() > r.particleCapacity) {
                r.particleCapacity = std::max(r.particles.size(), r.particleCapacity * 2);
                // Only makes room; the upload that follows fills it, so losing the old contents
                // does not matter.
                glBufferData(GL_ARRAY_BUFFER,
                             static_cast<GLsizeiptr>(r.particleCapacity * sizeof(ParticleInstance)),
                             nullptr, GL_DYNAMIC_DRAW);
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0,
                            static_cast<GLsizeiptr>(r.particles.size() * sizeof(ParticleInstance)),
                            r.particles.data());
            glUseProgram(r.programs.particle);
            SetUniform(r.programs.particle, "uViewProjection", viewProjection);
            // The camera's own right and up axes let the shader spread each quad so that it faces
            // the camera.
            SetUniform(r.programs.particle, "uCameraRight", camRot * Vector3::right());
            SetUniform(r.programs.particle, "uCameraUp", camRot * Vector3::up());
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(r.particles.size()));
            ++stats.drawCalls;
        }

        // Labels in the world, facing the camera, over what is in front of them hidden.
        r.spriteVertices.clear();
        r.spriteBatches.clear();
        r.AddWorldTexts(_world, *camera);
        r.DrawSprites(viewProjection, stats);
        // Ends the stretch without depth writes begun at the transparent meshes.
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }

    // The canvases.
    glDisable(GL_DEPTH_TEST);
    // Set in full here rather than inherited, because without a camera none of the passes above
    // have run.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The world labels are already drawn; without this they would be drawn again with the
    // canvases.
    r.spriteVertices.clear();
    r.spriteBatches.clear();
    r.CollectCanvases(_world);
    // One unit is one pixel of the target, with the origin at the bottom left.
    r.DrawSprites(Matrix4::Orthographic(0, static_cast<float>(r.width), 0,
                                        static_cast<float>(r.height), -1000, 1000),
                  stats);
    glDisable(GL_BLEND);
    glBindVertexArray(0);

    // Resolve, then show it scaled to the window, keeping its shape.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolveFbo);
    // Resolving a multisampled source needs rectangles of equal size, so scaling has to wait for
    // the second blit.
    glBlitFramebuffer(0, 0, r.width, r.height, 0, 0, r.width, r.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    if (_present) {
        int ww = _window->drawableWidth(), wh = _window->drawableHeight();
        // The smaller ratio fits the whole picture in. A 1280 x 720 frame in a 1600 x 1200 window
        // scales by 1.25 to 1600 x 900, with bars of 150 above and below.
        float scale = std::min(static_cast<float>(ww) / r.width, static_cast<float>(wh) / r.height);
        int dw = static_cast<int>(r.width * scale), dh = static_cast<int>(r.height * scale);
        int dx = (ww - dw) / 2, dy = (wh - dh) / 2;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, ww, wh);
        glClearColor(0, 0, 0, 1);
        // Paints the bars, which the blit does not cover.
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo);
        glBlitFramebuffer(0, 0, r.width, r.height, dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        _window->Swap();
    }
    // Published only now, so readers see the previous frame's figures until this one is complete.
    _stats = stats;
}

bool RenderSystem::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    // Until the first frame has built the target there is nothing to read. Afterwards this works
    // even when presenting is off, since frames are resolved either way.
    if (!_impl || !_impl->resolveFbo) return false;
    Impl& r = *_impl;
    width = r.width;
    height = r.height;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo);
    // Rows are packed without padding, matching the size given to rgba.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows go up; images' rows go down.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, and the middle
    // one stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &rgba[static_cast<size_t>(y) * width * 4];
        uint8_t* b = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
    // Also reports an error left over from earlier OpenGL calls, not only from this read.
    return glGetError() == GL_NO_ERROR;
}

bool RenderSystem::SaveScreenshot(const std::string& path, std::string& error) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        error = "no frame to read (is a window attached?)";
        return false;
    }
    // The last argument is the length of a row in bytes, four per pixel.
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace Engine
