#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Matrix4.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextLayout.h"
#include "engine/render/detail/Gl.h"
#include "engine/render/detail/Quality.h"
#include "engine/render/detail/Shaders.h"

namespace Engine {

class Camera;
class Graphic;
class Text;

namespace RenderDetail {

struct Instance {
    // Four columns of four floats; the lit and depth shaders rebuild the matrix from attribute
    // slots 2 to 5.
    float model[16];
    float color[4];
    // The depth shader reads the third value of its params attribute as the shadow flag: below 0.5
    // the mesh casts none.
    float params[4];  // dissolve level, emission
};

struct ParticleInstance {
    float color[4];
    float centre[4];  // xyz, size
    float extra[2];   // rotation (radians), shape
};

// A vertex of the sprite program (UI and labels in the world).
struct SpriteVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float kind;  // 0: atlas (glyphs, solid), 1: the bound sprite
};

struct SpriteTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    bool ok = false;
};

// A run of sprite vertices drawn with one texture.
struct SpriteBatch {
    // A quad takes six 4-byte indices, so first = 2 starts 48 bytes into the index buffer.
    size_t first, count;  // in quads
    GLuint sprite;
};

struct Transparent {
    float distance;
    int mesh;
    size_t instance;  // index into the transparent instance list
};

// What one frame's passes share: the sky's colours, the camera and the light as the frame
// sees them, and where each list starts in the uploaded instance buffer.
struct FrameView {
    Color top, horizon, bottom, ground;
    const Camera* camera = nullptr;  // null: the frame is only the sky's clear and the canvases
    Vector3 cameraPosition;
    Quaternion cameraRotation;
    Matrix4 viewProjection;
    Matrix4 lightViewProjection;
    Vector3 towardsLight;
    Color lightColor;  // times the intensity
    float shadowStrength = 0;
    size_t opaqueStart[6]{};
    size_t dissolvingStart[6]{};
    size_t transparentStart = 0;
};

}  // namespace RenderDetail

struct RenderSystem::Impl {
    bool gles = false;
    RenderDetail::Programs programs;
    GLuint meshVao = 0, meshVbo = 0, meshIbo = 0, instanceVbo = 0;
    GLuint particleVao = 0, particleQuadVbo = 0, particleVbo = 0;
    GLuint spriteVao = 0, spriteVbo = 0, spriteIbo = 0;
    GLuint skyVao = 0;
    struct Range {
        GLsizei first, count;
    };
    Range ranges[6]{};
    // spriteCapacity counts quads, not vertices or bytes; DrawSprites grows it and does not shrink
    // it.
    size_t instanceCapacity = 0, particleCapacity = 0, spriteCapacity = 0;

    bool software = false;  // a rasterizer on the CPU
    int maxSamples = 0;
    int quality = 0;
    RenderDetail::RenderChoices choices;
    int width = 0, height = 0, samples = -1;
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0;
    int shadowSize = 0;  // 0: no shadow map
    bool shadowMapFailed = false;
    GLuint shadowFbo = 0, shadowDepth = 0;

    FontAtlas font;
    GLuint atlasTexture = 0;
    // DrawSprites binds this for batches whose sprite id is 0.
    GLuint whiteTexture = 0;
    TextLayout layout;
    std::unordered_map<std::string, RenderDetail::SpriteTexture> sprites;

    // Per frame, reused.
    std::vector<RenderDetail::Instance> opaque[6];
    std::vector<RenderDetail::Instance> dissolving[6];  // opaque, partly dissolved
    std::vector<RenderDetail::Instance> transparentInstances;
    std::vector<RenderDetail::Transparent> transparent;
    std::vector<RenderDetail::Instance> sorted;
    std::vector<RenderDetail::ParticleInstance> particles;
    std::vector<RenderDetail::SpriteVertex> spriteVertices;
    std::vector<RenderDetail::SpriteBatch> spriteBatches;
    std::vector<GlyphQuad> glyphs;
    int glyphCount = 0;
    struct Drawn {
        Graphic* graphic;
        int order;
        size_t sequence;
    };
    std::vector<Drawn> drawn;
    std::vector<int> canvasParticleOrders;

    bool Create(std::string& error);
    void Destroy();
    // The level set on the Screen, else the device's default, and what it draws with.
    void ApplyQuality();
    void EnsureTarget(int w, int h);
    bool EnsureShadowMap(int size);
    RenderStats FrameStats() const;
    void EnsureInstanceCapacity(size_t count);
    // The sprite's texture (0 when it cannot be read), loaded on first use.
    const RenderDetail::SpriteTexture& Sprite(const std::string& path);

    // The 3D passes, in drawing order (ScenePass.cpp). The sky follows the opaque meshes: on
    // the far plane, it is shaded only where they left the background.
    // The shadow map is drawn before the target is cleared: a software rasterizer then keeps
    // the target's clear and its drawing in one pass over its memory.
    RenderDetail::FrameView BeginFrame(const Camera* camera);
    void ClearTarget(const RenderDetail::FrameView& view, RenderStats& stats);
    void LookThroughCamera(World& world, RenderDetail::FrameView& view);
    void GatherMeshes(World& world, RenderDetail::FrameView& view, RenderStats& stats);
    void ShadowPass(const RenderDetail::FrameView& view, RenderStats& stats);
    void SkyPass(const RenderDetail::FrameView& view);
    void SetLitUniforms(GLuint program, const RenderDetail::FrameView& view);
    void OpaquePass(const RenderDetail::FrameView& view, RenderStats& stats);
    void TransparentPass(const RenderDetail::FrameView& view, RenderStats& stats);
    // The particles of the emitters drawn with the world (no canvas order), or of those drawn
    // among the canvases at `canvasOrder`.
    void DrawParticles(World& world, const RenderDetail::FrameView& view,
                       std::optional<int> canvasOrder, RenderStats& stats);
    void WorldLabelPass(World& world, const RenderDetail::FrameView& view, RenderStats& stats);
    // The canvases, with the particles drawn among them, then the multisampled target
    // resolved (and shown scaled to the window).
    void CanvasPass(World& world, const RenderDetail::FrameView& view, RenderStats& stats);
    void Resolve();
    void Present(Window& window);

    // The UI pass: canvases over the 3D view (UiPass.cpp).
    void CollectCanvases(World& world);
    void AddGraphic(Graphic* graphic);
    void AddQuad(const Vector3 corners[4], float u0, float v0, float u1, float v1, Color c,
                 float kind, GLuint sprite);
    // A sprite's nine parts over a rectangle of `size` units: the corners at `border` units,
    // the edges and the middle stretched.
    void AddSliced(const Vector3 corners[4], Vector2 size, float border,
                   const RenderDetail::SpriteTexture& sprite, Color c);
    void AddText(Text& text, const Vector3& origin, const Vector3& xAxis, const Vector3& yAxis,
                 float pixelScale, int pixelSize, bool outline);
    void AddWorldTexts(World& world, const Camera& camera);
    void DrawSprites(const Matrix4& viewProjection, RenderStats& stats);
    void UploadAtlas();
};

}  // namespace Engine
