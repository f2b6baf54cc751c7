/*
 * Owns the OpenGL objects behind a frame and runs the frame's passes in order. Attach builds an
 * Impl through Create and keeps it only on success; until then the drawing calls return at once.
 * Each frame settles the quality, sizes the multisampled target to the Screen, draws into it,
 * resolves it into a plain texture and, when presenting is on, blits that to the window.
 * ReadPixels and SaveScreenshot read the resolved texture, so they need an earlier frame. The code
 * that creates, draws or deletes needs the OpenGL context current.
 */
#include "engine/render/RenderSystem.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Resources.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Meshes.h"
#include "engine/render/Window.h"
#include "engine/render/detail/RenderState.h"

namespace Engine {

using namespace GlApi;
using namespace RenderDetail;

// --- GPU resources ----------------------------------------------------------------------

bool RenderSystem::Impl::Create(std::string& error) {
    // A failure here or below leaves the objects made so far in place; Attach then calls Destroy,
    // which skips the ids that are still 0.
    if (!BuildPrograms(gles, programs, error)) return false;
    std::string fontError;
    if (!font.Open(FontAtlas::DefaultRegularPath(), FontAtlas::DefaultBoldPath(), fontError)) {
        Log::Error("Renderer: " + fontError + "; text is not drawn (install fonts-dejavu-core)");
    }

    // Every primitive in one vertex and index buffer; indices are absolute.
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // Each range holds the first index and the index count of one primitive, stored under its
    // PrimitiveType value. If the first primitive had 24 vertices, index 0 of the second would be
    // stored as 24, so draws need no base vertex.
    for (int p = 0; p < 6; ++p) {
        MeshData m = BuildPrimitive(static_cast<PrimitiveType>(p));
        // Taken before the insert below: it must count only the vertices of the earlier
        // primitives.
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
    // The attribute remembers the buffer bound at this call, so binding instanceVbo further down
    // does not disturb position and normal.
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glGenBuffers(1, &meshIbo);
    // The index buffer binding belongs to the vertex array, so this must happen while meshVao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // A matrix attribute takes four consecutive locations, one per column. The divisor of 1
    // advances these attributes once per instance instead of once per vertex. They are only
    // enabled here; their pointers must be set before meshVao is drawn.
    for (GLuint a : {GLuint(kModel0), kModel0 + 1u, kModel0 + 2u, kModel0 + 3u, GLuint(kColor),
                     GLuint(kParams)}) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    EnsureInstanceCapacity(256);

    // Particles: a unit quad, and one instance per particle.
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    // Two triangles of three vertices around the origin, one unit wide, with z at 0; three floats
    // a vertex give the stride of 12 bytes below.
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
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<const void*>(offsetof(ParticleInstance, color)));
    // Four floats are read from centre onwards, and two from extra below, so the members of
    // ParticleInstance that follow these offsets must keep their order and packing.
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
    // Bound while spriteVao is current, so the array keeps it; the unbinding after it stops later
    // index buffer bindings from replacing it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo);
    glBindVertexArray(0);

    // No attributes are set up for this one; core OpenGL still refuses to draw without a vertex
    // array bound.
    glGenVertexArrays(1, &skyVao);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // The default minifying filter expects mipmaps; with only level 0 present the texture would
    // count as incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Null data only reserves the storage, which UploadAtlas needs because it replaces texels in
    // an existing image. The atlas starts out dirty, so the call below fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    UploadAtlas();

    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const uint8_t white[4] = {255, 255, 255, 255};
    // One texel is a whole mipmap chain by itself, so this texture works with the default filters.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // Kept for ApplyQuality, which picks the default level by it when none is set; maxSamples
    // below caps the sample count in EnsureTarget.
    software = IsSoftwareRasterizer(RendererName());
    GLint limit = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &limit);
    maxSamples = static_cast<int>(limit);
    // The largest shadow map any level uses must be possible, or the renderer does not start.
    if (!EnsureShadowMap(ChoicesFor(Screen::HighestQuality).shadowMapSize)) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }
    // OpenGL holds an error until it is read, so one check here catches failures of the calls
    // above. The comma expression stores the message and yields false.
    return glGetError() == GL_NO_ERROR ||
           (error = "OpenGL reported an error while starting", false);
}

// Rebuilds the depth texture and its framebuffer when the size changes. Size 0 is recorded as 0
// although one texel is allocated, so FrameStats reports no shadow map. The size is recorded on
// failure too, so a caller must follow a failure with a different size, as ApplyQuality does with
// 0.
bool RenderSystem::Impl::EnsureShadowMap(int size) {
    if (size == shadowSize && shadowDepth) return true;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowDepth) glDeleteTextures(1, &shadowDepth);
    // Without shadows a texel stands in, so the lit program's shadow sampler always has a
    // depth texture to compare with (WebGL refuses to draw otherwise).
    int texels = std::max(size, 1);
    glGenFramebuffers(1, &shadowFbo);
    glGenTextures(1, &shadowDepth);
    glBindTexture(GL_TEXTURE_2D, shadowDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, texels, texels, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of comparing a reference depth with the stored one: 1 where
    // the reference is less or equal, 0 where it lies behind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth, 0);
    // The framebuffer has depth only, so colour output and reading are switched off; some desktop
    // drivers call it incomplete otherwise. The plural glDrawBuffers is the form OpenGL ES also
    // has.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    // The status is that of the bound framebuffer, so it is read before the default one is bound
    // again.
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize = size;
    return complete;
}

// Runs at the start of each frame, before EnsureTarget, which reads the sample count chosen here.
// A level above 0 set in Screen wins; otherwise the default depends on whether the rasterizer is
// software.
void RenderSystem::Impl::ApplyQuality() {
    int set = Screen::QualityLevel();
    quality = set > 0 ? set : DefaultQualityLevel(software);
    choices = ChoicesFor(quality);
    // Once a shadow map has failed, later frames ask for size 0 straight away, so neither the
    // attempt nor the log line repeats every frame.
    if (shadowMapFailed) choices.shadowMapSize = 0;
    if (!EnsureShadowMap(choices.shadowMapSize)) {
        Log::Error("Renderer: a " + std::to_string(choices.shadowMapSize) +
                   " texel shadow map cannot be drawn into; the scene is drawn without shadows");
        shadowMapFailed = true;
        EnsureShadowMap(0);
        choices.shadowMapSize = 0;
    }
}

// Keeps a multisampled framebuffer to draw into and a single-sampled one to resolve into, both w
// by h. They are rebuilt together when the size or sample count changes, which discards their
// contents.
void RenderSystem::Impl::EnsureTarget(int w, int h) {
    int wanted = std::min(choices.samples, maxSamples);
    // Compares the capped count: with 8 samples chosen and a maximum of 4, samples holds 4 and
    // matches next frame. Comparing the chosen 8 would rebuild the target every frame.
    if (w == width && h == height && wanted == samples && msFbo) return;
    // The five objects are created together, so msFbo stands for them all.
    if (msFbo) {
        glDeleteFramebuffers(1, &msFbo);
        glDeleteRenderbuffers(1, &msColor);
        glDeleteRenderbuffers(1, &msDepth);
        glDeleteFramebuffers(1, &resolveFbo);
        glDeleteTextures(1, &resolveColor);
    }
    width = w;
    height = h;
    samples = wanted;
    glGenFramebuffers(1, &msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glGenRenderbuffers(1, &msColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glGenRenderbuffers(1, &msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete. The
    // resolve side has no depth, since only colour is copied there.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
}

// Fills in what is known before drawing; Render hands the result to its passes. The sample count
// is the capped one, not the one the quality level asked for.
RenderStats RenderSystem::Impl::FrameStats() const {
    RenderStats stats;
    stats.width = width;
    stats.height = height;
    stats.quality = quality;
    stats.samples = samples;
    stats.shadowMapSize = shadowSize;
    return stats;
}

// Grows at least twofold and never shrinks: from 256, a count of 300 gives 512 and a count of 1500
// gives 1500. Growing throws away the buffer's contents, so call it before writing instances.
// instanceVbo is bound only when it grows.
void RenderSystem::Impl::EnsureInstanceCapacity(size_t count) {
    if (count <= instanceCapacity) return;
    instanceCapacity = std::max(count, instanceCapacity * 2);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)),
                 nullptr, GL_DYNAMIC_DRAW);
}

// Sends the whole image again after any change, and does nothing while it is unchanged. Glyphs
// rasterised after this call reach the texture only with the next one. The atlas texture is left
// bound only when an upload took place.
void RenderSystem::Impl::UploadAtlas() {
    if (!font.dirty()) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kSize, FontAtlas::kSize, GL_RED,
                    GL_UNSIGNED_BYTE, font.pixels().data());
    font.ClearDirty();
}

// Loads a sprite on first request and then answers from the cache. A file that cannot be read is
// cached too, with ok left unset, so it is tried and logged once.
const SpriteTexture& RenderSystem::Impl::Sprite(const std::string& path) {
    auto it = sprites.find(path);
    if (it == sprites.end()) {
        SpriteTexture t;
        std::string file = (Resources::ContentDir() / path).string();
        int w = 0, h = 0, channels = 0;
        // The final 4 makes stb_image convert to RGBA whatever the file holds; channels receives
        // the file's own count and is not used.
        if (stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4)) {
            glGenTextures(1, &t.id);
            glBindTexture(GL_TEXTURE_2D, t.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Rows go up the texture as the quads' v does: the file's top row is v = 1.
            std::vector<stbi_uc> flipped(static_cast<size_t>(w) * h * 4);
            // With a height of 3, file row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
            for (int y = 0; y < h; ++y) {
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
            t.width = w;
            t.height = h;
            t.ok = true;
        } else {
            Log::Error("Renderer: cannot read the sprite " + file + " (" + stbi_failure_reason() +
                       "); it is drawn as a plain rectangle");
        }
        it = sprites.emplace(path, t).first;
    }
    return it->second;
}

// Skips ids that are 0, so it also clears up after a Create that stopped halfway. The ids are not
// reset, so the Impl must be dropped afterwards, as the callers do.
void RenderSystem::Impl::Destroy() {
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

// Deletes OpenGL objects, so the context must still exist; call Detach first if the window goes
// away earlier.
RenderSystem::~RenderSystem() {
    if (_impl) _impl->Destroy();
}

// Builds into a local Impl, so a failure leaves the members as they were. The window is kept as a
// plain pointer and must outlive its use here, until Detach.
bool RenderSystem::Attach(Window& window, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->gles = window.isGles();
    if (!impl->Create(error)) {
        impl->Destroy();
        return false;
    }
    _impl = std::move(impl);
    _window = &window;
    return true;
}

void RenderSystem::Detach() {
    if (_impl) _impl->Destroy();
    _impl.reset();
    _window = nullptr;
}

// Blocks until the GPU has completed the commands issued so far.
void RenderSystem::Finish() {
    if (_impl) glFinish();
}

// Draws a black frame without touching the world or its cameras, and still updates the stats and
// the resolved image that ReadPixels returns.
void RenderSystem::RenderEmpty() {
    if (!_impl) return;
    Impl& r = *_impl;
    r.ApplyQuality();
    r.EnsureTarget(Screen::Width(), Screen::Height());
    glBindFramebuffer(GL_FRAMEBUFFER, r.msFbo);
    glViewport(0, 0, r.width, r.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _stats = r.FrameStats();
    // The same resolve and present as a drawn frame.
    r.Resolve();
    if (_present && _window) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Stretched over the whole window without keeping the shape, which cannot be seen on a
        // plain black image.
        glBlitFramebuffer(0, 0, r.width, r.height, 0, 0, _window->drawableWidth(),
                          _window->drawableHeight(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
        _window->Swap();
    }
}

void RenderSystem::Render() {
    if (!_impl || !_window) return;
    Impl& r = *_impl;
    CameraSystem::Of(_world).UpdateCameras();
    r.ApplyQuality();
    r.EnsureTarget(Screen::Width(), Screen::Height());
    RenderStats stats = r.FrameStats();

    // Without a main camera the world passes are skipped, but the target is still cleared, and the
    // canvas is drawn and presented.
    FrameView view = r.BeginFrame(Camera::main());
    if (view.camera) {
        r.LookThroughCamera(_world, view);
        r.GatherMeshes(_world, view, stats);
        // Shadows come before the opaque pass, whose lit surfaces compare against the finished
        // shadow map.
        r.ShadowPass(view, stats);
    }
    r.ClearTarget(view, stats);
    if (view.camera) {
        r.OpaquePass(view, stats);
        r.SkyPass(view);
        // Blended surfaces need what lies behind them in the target already, so they follow the
        // opaque and sky passes. The canvas comes last, over the world.
        r.TransparentPass(view, stats);
        r.DrawParticles(_world, view, std::nullopt, stats);
        r.WorldLabelPass(_world, view, stats);
    }
    r.CanvasPass(_world, view, stats);
    r.Resolve();
    if (_present) r.Present(*_window);
    // Published only once the frame is done, so the passes' counts are never seen half filled.
    _stats = stats;
}

// Merges the samples of each pixel into one colour. A multisampled source cannot be scaled by a
// blit, so both rectangles are the same size; Present does the scaling from the result.
void RenderSystem::Impl::Resolve() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void RenderSystem::Impl::Present(Window& window) {
    // Scaled to the window, keeping its shape.
    int ww = window.drawableWidth(), wh = window.drawableHeight();
    // The smaller ratio makes both sides fit. An 800 by 600 frame in a 1600 by 900 window gets
    // min(2, 1.5) = 1.5, so it is drawn 1200 by 900 at dx 200, dy 0.
    float scale = std::min(static_cast<float>(ww) / width, static_cast<float>(wh) / height);
    int dw = static_cast<int>(width * scale), dh = static_cast<int>(height * scale);
    int dx = (ww - dw) / 2, dy = (wh - dh) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, ww, wh);
    glClearColor(0, 0, 0, 1);
    // The blit covers only the centred rectangle, and a back buffer's contents are undefined after
    // a swap, so the bars beside it must be cleared every frame.
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, width, height, dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    window.Swap();
}

// Returns the last resolved frame as RGBA with the top row first, whether or not it was presented.
// False before the first frame, when there is no resolve framebuffer yet.
bool RenderSystem::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!_impl || !_impl->resolveFbo) return false;
    Impl& r = *_impl;
    width = r.width;
    height = r.height;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows go up; images' rows go down.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    // Swaps rows from both ends towards the middle; with a height of 5, rows 0 and 4 and rows 1
    // and 3 change places and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &rgba[static_cast<size_t>(y) * width * 4];
        uint8_t* b = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
    return glGetError() == GL_NO_ERROR;
}

bool RenderSystem::SaveScreenshot(const std::string& path, std::string& error) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        error = "no frame to read (is a window attached?)";
        return false;
    }
    // PNG rows run from the top down, the order ReadPixels leaves them in; w * 4 is the byte
    // distance between rows.
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace Engine
