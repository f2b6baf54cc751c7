/*
 * Draws the three-dimensional part of a frame with instanced OpenGL calls. A FrameView carries
 * colours, camera, light and buffer offsets between the steps: BeginFrame and LookThroughCamera
 * fill it, then GatherMeshes packs the world's meshes into one instance buffer and notes where
 * each group starts. The shadow, opaque and transparent passes draw slices of that buffer. They
 * lean on GL state left by one another: ShadowPass sets up depth testing and culling, the target
 * must be bound again after it, TransparentPass reuses uniforms set by OpaquePass, and the
 * instance buffer must stay bound until the last mesh draw.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/effects/Light.h"
#include "engine/effects/Material.h"
#include "engine/effects/MeshFilter.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/RenderRegistry.h"
#include "engine/effects/RenderSettings.h"
#include "engine/render/Meshes.h"
#include "engine/render/detail/RenderState.h"

namespace Engine {

using namespace GlApi;
using namespace RenderDetail;

namespace {

// Farthest camera depth the light's box is fitted to. A larger value spreads the same shadow
// texels over more ground.
constexpr float kShadowDistance = 55;

Color MaterialColor(const Material* m, std::string_view property, Color fallback) {
    return m && m->HasProperty(property) ? m->GetColor(property) : fallback;
}

float MaterialFloat(const Material* m, std::string_view property, float fallback) {
    return m && m->HasProperty(property) ? m->GetFloat(property) : fallback;
}

// glUniform calls act on the program in use, so program must already be current for each overload.
// A name the linker dropped gives location -1, which GL ignores.
void SetUniform(GLuint program, const char* name, const Matrix4& m) {
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, m.m.data());
}
void SetUniform(GLuint program, const char* name, Vector3 v) {
    glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z);
}
// Alpha is dropped, as the shaders declare these colour uniforms as vec3.
void SetUniform(GLuint program, const char* name, Color c) {
    glUniform3f(glGetUniformLocation(program, name), c.r, c.g, c.b);
}
void SetUniform(GLuint program, const char* name, float v) {
    glUniform1f(glGetUniformLocation(program, name), v);
}

// Points the instance attributes (model columns, colour, parameters) at an offset of the
// instance buffer.
void BindInstanceAttributes(size_t firstInstance) {
    // With a buffer bound to GL_ARRAY_BUFFER the pointer argument is a byte offset. OpenGL 3.3 and
    // ES 3.0 have no draw with a base instance, so the attributes are moved to the first instance
    // before each draw.
    auto base = reinterpret_cast<const char*>(firstInstance * sizeof(Instance));
    // A mat4 attribute takes four slots of one vec4 column each, so column i starts 16 * i bytes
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

void DrawInstances(const RenderSystem::Impl::Range& range, size_t first, size_t count) {
    BindInstanceAttributes(first);
    // range.first counts four-byte indices: a range that begins at index 36 starts at byte 144.
    glDrawElementsInstanced(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<size_t>(range.first) * 4),
                            static_cast<GLsizei>(count));
}

Color Lighter(Color c, float t) {
    return Color::Lerp(c, Color::white(), t);
}

}  // namespace

FrameView RenderSystem::Impl::BeginFrame(const Camera* camera) {
    FrameView view;
    // The shared_ptr keeps the material alive while the raw pointer is read below.
    std::shared_ptr<Material> skyMaterial = RenderSettings::skybox();
    const Material* skyM = skyMaterial.get();
    // _TopColor wins, then _Color, then a light blue. The horizon falls back on top, and bottom on
    // both, so the order matters: the default top red of 0.45 gives a horizon red of 0.45 + 0.55 *
    // 0.55 = 0.7525.
    view.top =
        MaterialColor(skyM, "_TopColor", MaterialColor(skyM, "_Color", Color(0.45f, 0.7f, 0.95f)));
    view.horizon = MaterialColor(skyM, "_HorizonColor", Lighter(view.top, 0.55f));
    view.bottom = MaterialColor(skyM, "_BottomColor", Color::Lerp(view.horizon, view.top, 0.35f));
    view.ground = MaterialColor(skyM, "_GroundColor", Color(0.30f, 0.27f, 0.25f));
    view.camera = camera;
    return view;
}

void RenderSystem::Impl::ClearTarget(const FrameView& view, RenderStats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glViewport(0, 0, width, height);
    glClearColor(view.horizon.r, view.horizon.g, view.horizon.b, 1);
    // glClear obeys the depth mask; with writes off, the old depths would survive.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ++stats.drawCalls;  // the clear is not a draw, but the sky below always is
}

// view.camera must not be null here. GatherMeshes needs the camera position set by this method to
// sort the transparent meshes.
void RenderSystem::Impl::LookThroughCamera(World& world, FrameView& view) {
    const Camera& camera = *view.camera;
    const Transform& ct = camera.transform();
    view.cameraPosition = ct.position();
    view.cameraRotation = ct.rotation();
    Matrix4 projection = Matrix4::Perspective(camera.fieldOfView(), camera.aspect(),
                                              camera.nearClipPlane(), camera.farClipPlane());
    view.viewProjection = projection * Matrix4::View(view.cameraPosition, view.cameraRotation);

    // The first light, or a warm sun from above when the scene has none.
    Light* light = nullptr;
    for (Light* l : RenderRegistry::Of(world).lights()) {
        light = l;
        break;
    }
    Quaternion lightRot = light ? light->transform().rotation() : Quaternion::Euler(55, 30, 0);
    // The light shines along its forward axis; the shader wants the direction from the surface to
    // the light, hence the minus.
    view.towardsLight = -(lightRot * Vector3::forward());
    Color lightColor = light ? light->color() : Color(1, 0.96f, 0.88f);
    float intensity = light ? light->intensity() : 1.0f;
    view.lightColor =
        Color(lightColor.r * intensity, lightColor.g * intensity, lightColor.b * intensity);
    view.shadowStrength = light ? light->shadowStrength() : 0.8f;

    // The light's box covers what the camera sees up to the shadow distance.
    Matrix4 lightView = Matrix4::View(Vector3::zero(), lightRot);
    // Half the vertical field of view, from degrees to radians: 60 degrees gives tan(30) = 0.577,
    // the half height of the view at depth 1.
    float tanHalf = std::tan(camera.fieldOfView() * 3.14159265f / 360.0f);
    // The box starts inside out, so the first corner replaces both bounds.
    Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    // Eight corners: four at the near plane and four at the shadow distance, or at the far plane
    // if that is closer. Each is turned into light space and widens the box.
    for (float d : {camera.nearClipPlane(), std::min(kShadowDistance, camera.farClipPlane())}) {
        for (float sx : {-1.0f, 1.0f}) {
            for (float sy : {-1.0f, 1.0f}) {
                Vector3 corner = view.cameraPosition +
                                 view.cameraRotation * Vector3(sx * d * tanHalf * camera.aspect(),
                                                               sy * d * tanHalf, d);
                Vector3 l = lightView.MultiplyPoint(corner);
                lo = {std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z)};
                hi = {std::max(hi.x, l.x), std::max(hi.y, l.y), std::max(hi.z, l.z)};
            }
        }
    }
    // The depth range is stretched by 40 at its low end and 5 at its high end, so that casters
    // standing outside the camera's view can still throw shadows into it.
    view.lightViewProjection =
        Matrix4::Orthographic(lo.x, hi.x, lo.y, hi.y, lo.z - 40, hi.z + 5) * lightView;
}

// Builds one Instance per visible mesh and sorts it into one of three groups. Alpha is tested
// first: a half-transparent mesh that is also dissolving goes with the transparent ones, whose
// pass uses the dissolve program anyway.
void RenderSystem::Impl::GatherMeshes(World& world, FrameView& view, RenderStats& stats) {
    // Opaque meshes by primitive, transparent ones with their distance.
    for (auto& list : opaque)
        list.clear();
    for (auto& list : dissolving)
        list.clear();
    transparentInstances.clear();
    transparent.clear();
    for (MeshRenderer* mr : RenderRegistry::Of(world).meshRenderers()) {
        MeshFilter* filter = mr->gameObject().GetComponent<MeshFilter>();
        if (!filter) continue;
        const Material* m = mr->sharedMaterial().get();
        float level = MaterialFloat(m, "_Level", 0);
        // The dissolve noise stays below 1, so at this level the shader would discard every pixel.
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
        // params[2] is the z that the depth vertex shader compares with 0.5.
        inst.params[2] = mr->castShadows() ? 1.0f : 0.0f;
        inst.params[3] = 0;
        // The value indexes opaque, dissolving and ranges, so it has to lie in 0..5.
        int mesh = static_cast<int>(filter->mesh());
        if (c.a < 0.999f) {
            // The squared distance sorts the same as the distance and saves a root. size() is read
            // before the push below, so it is the index the instance is about to get.
            transparent.push_back({(position - view.cameraPosition).sqrMagnitude(), mesh,
                                   transparentInstances.size()});
            transparentInstances.push_back(inst);
        } else {
            (level > 0 ? dissolving : opaque)[mesh].push_back(inst);
        }
    }
    std::sort(transparent.begin(), transparent.end(),
              [](const Transparent& a, const Transparent& b) { return a.distance > b.distance; });

    // One upload: the opaque lists by mesh, the dissolving ones, then the transparent ones in
    // drawing order.
    sorted.clear();
    for (int p = 0; p < 6; ++p) {
        // Each start is the number of instances packed so far. With 3, 0 and 2 opaque instances in
        // the first three lists, their starts are 0, 3 and 3.
        view.opaqueStart[p] = sorted.size();
        sorted.insert(sorted.end(), opaque[p].begin(), opaque[p].end());
    }
    for (int p = 0; p < 6; ++p) {
        view.dissolvingStart[p] = sorted.size();
        sorted.insert(sorted.end(), dissolving[p].begin(), dissolving[p].end());
    }
    view.transparentStart = sorted.size();
    for (const Transparent& t : transparent)
        sorted.push_back(transparentInstances[t.instance]);
    stats.meshInstances = static_cast<int>(sorted.size());
    // Must come before the upload, since glBufferSubData cannot enlarge a buffer.
    EnsureInstanceCapacity(sorted.size());
    // This binding has to last through the mesh passes: BindInstanceAttributes reads it, and
    // binding a vertex array does not restore it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    if (!sorted.empty()) {
        glBufferSubData(GL_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(sorted.size() * sizeof(Instance)), sorted.data());
    }
}

// Must run even with shadows off, because the state set before the early return serves the later
// passes too.
void RenderSystem::Impl::ShadowPass(const FrameView& view, RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glBindVertexArray(meshVao);

    if (shadowSize == 0) return;
    // The opaque meshes that cast shadows (all of a primitive or none, as they are drawn
    // together; a renderer that casts none is left out of it by alpha).
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    // The framebuffer and viewport stay on the shadow map afterwards. OpaquePass sets neither, so
    // ClearTarget or its like has to come in between.
    glViewport(0, 0, shadowSize, shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(programs.depth);
    SetUniform(programs.depth, "uLightViewProjection", view.lightViewProjection);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more on steep slopes, so that surfaces do not
    // shadow themselves.
    glPolygonOffset(1.5f, 2.0f);
    for (int p = 0; p < 6; ++p) {
        // Planes cast no shadow, whatever their renderer says.
        if (p == static_cast<int>(PrimitiveType::Plane)) continue;
        // Dissolving meshes cast their whole shadow, as the depth program discards nothing.
        for (auto [list, start] : {std::pair{&opaque[p], view.opaqueStart[p]},
                                   std::pair{&dissolving[p], view.dissolvingStart[p]}}) {
            if (list->empty()) continue;
            DrawInstances(ranges[p], start, list->size());
            ++stats.drawCalls;
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Relies on the GL_LEQUAL test from ShadowPass: the sky has depth 1.0, equal to the cleared depth,
// and GL_LESS would reject it everywhere.
void RenderSystem::Impl::SkyPass(const FrameView& view) {
    glDepthMask(GL_FALSE);
    glUseProgram(programs.sky);
    SetUniform(programs.sky, "uInverseViewProjection", view.viewProjection.Inverse());
    SetUniform(programs.sky, "uCameraPosition", view.cameraPosition);
    SetUniform(programs.sky, "uTop", view.top);
    SetUniform(programs.sky, "uHorizon", view.horizon);
    SetUniform(programs.sky, "uBottom", view.bottom);
    glBindVertexArray(skyVao);
    glDisable(GL_CULL_FACE);
    // No vertex buffer is read; the shader makes the three corners from gl_VertexID. A vertex
    // array must still be bound in a core profile.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

// Uniforms belong to one program, so this runs once for each of the two lit variants. It leaves
// the given program in use.
void RenderSystem::Impl::SetLitUniforms(GLuint lit, const FrameView& view) {
    glUseProgram(lit);
    SetUniform(lit, "uViewProjection", view.viewProjection);
    SetUniform(lit, "uLightViewProjection", view.lightViewProjection);
    SetUniform(lit, "uLightDirection", view.towardsLight);
    SetUniform(lit, "uLightColor", view.lightColor);
    // Without a shadow map the strength is 0, and the shader then skips the lookup.
    SetUniform(lit, "uShadowStrength", shadowSize > 0 ? view.shadowStrength : 0.0f);
    // A dimmed top colour over a fixed floor: the default top becomes (0.335, 0.41, 0.505).
    SetUniform(
        lit, "uSkyAmbient",
        Color(view.top.r * 0.3f + 0.2f, view.top.g * 0.3f + 0.2f, view.top.b * 0.3f + 0.22f));
    SetUniform(lit, "uGroundAmbient", view.ground);
    SetUniform(lit, "uCameraPosition", view.cameraPosition);
    SetUniform(lit, "uFogColor", view.horizon);
    glUniform2f(glGetUniformLocation(lit, "uFog"), 40, 110);
    // One texel as a fraction of the map; max keeps a size of 0 from dividing by zero.
    SetUniform(lit, "uShadowTexel", 1.0f / static_cast<float>(std::max(shadowSize, 1)));
    glUniform1i(glGetUniformLocation(lit, "uShadowRadius"), choices.shadowRadius);
    glUniform1i(glGetUniformLocation(lit, "uShadowMap"), 0);
}

void RenderSystem::Impl::OpaquePass(const FrameView& view, RenderStats& stats) {
    // lit comes second so that it is the program in use when the loop starts with the undissolved
    // meshes.
    SetLitUniforms(programs.dissolve, view);
    SetLitUniforms(programs.lit, view);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowDepth);
    glBindVertexArray(meshVao);
    // The meshes that may discard pixels come last, so that the others are drawn with
    // the depth test before shading.
    for (bool dissolved : {false, true}) {
        if (dissolved) glUseProgram(programs.dissolve);
        for (int p = 0; p < 6; ++p) {
            const auto& list = (dissolved ? dissolving : opaque)[p];
            if (list.empty()) continue;
            // Flat primitives are seen from both sides.
            bool flat = p == static_cast<int>(PrimitiveType::Plane) ||
                        p == static_cast<int>(PrimitiveType::Quad);
            if (flat) glDisable(GL_CULL_FACE);
            DrawInstances(ranges[p], (dissolved ? view.dissolvingStart : view.opaqueStart)[p],
                          list.size());
            if (flat) glEnable(GL_CULL_FACE);
            ++stats.drawCalls;
        }
    }
}

// Reuses the dissolve program's uniforms and the shadow map on unit 0, so it follows OpaquePass.
// Blending stays on and depth writes and culling stay off for whatever is drawn next.
void RenderSystem::Impl::TransparentPass(const FrameView& view, RenderStats& stats) {
    // Back to front; neighbours of one primitive share a draw.
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: 0.5 over an opaque pixel gives 0.5
    // + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(programs.dissolve);
    glBindVertexArray(meshVao);
    // Distance order is kept, so equal meshes that are not neighbours need separate draws: cube,
    // cube, sphere, cube makes three.
    for (size_t i = 0; i < transparent.size();) {
        size_t j = i + 1;
        while (j < transparent.size() && transparent[j].mesh == transparent[i].mesh)
            ++j;
        DrawInstances(ranges[transparent[i].mesh], view.transparentStart + i, j - i);
        ++stats.drawCalls;
        i = j;
    }
}

// An empty canvasOrder selects the systems that have none, which are the particles in the world.
// Blending and depth state are the caller's; the camera's matrix is used in either case.
void RenderSystem::Impl::DrawParticles(World& world, const FrameView& view,
                                       std::optional<int> canvasOrder, RenderStats& stats) {
    // The live particles of one layer in one draw: every one, or every n-th at the lower
    // levels.
    particles.clear();
    size_t seen = 0;
    const auto stride = static_cast<size_t>(choices.particleStride);
    for (ParticleSystem* ps : RenderRegistry::Of(world).particleSystems()) {
        if (ps->canvasSortingOrder != canvasOrder) continue;
        float shape = ps->particleShape == ParticleShape::Square ? 1.0f : 0.0f;
        for (const Particle& p : ps->particles()) {
            // The count runs on across systems, so thinning is even over the layer: a stride of 3
            // keeps particles 0, 3, 6 and so on. The stride must be at least 1.
            if (seen++ % stride != 0) continue;
            Color c = ps->CurrentColor(p);
            float size = ps->CurrentSize(p);
            if (c.a <= 0.003f || size <= 0) continue;
            // The packing follows the particle shader: colour, centre with size, then rotation in
            // radians with shape.
            particles.push_back({{c.r, c.g, c.b, c.a},
                                 {p.position.x, p.position.y, p.position.z, size},
                                 {p.rotation * 0.0174532925f, shape}});
        }
    }
    stats.particles += static_cast<int>(particles.size());
    if (particles.empty()) return;
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    // Grows at least twofold: from 100, a need of 130 gives 200 and a need of 250 gives 250.
    if (particles.size() > particleCapacity) {
        particleCapacity = std::max(particles.size(), particleCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(particleCapacity * sizeof(ParticleInstance)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(particles.size() * sizeof(ParticleInstance)),
                    particles.data());
    glUseProgram(programs.particle);
    SetUniform(programs.particle, "uViewProjection", view.viewProjection);
    SetUniform(programs.particle, "uCameraRight", view.cameraRotation * Vector3::right());
    SetUniform(programs.particle, "uCameraUp", view.cameraRotation * Vector3::up());
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles.size()));
    ++stats.drawCalls;
}

void RenderSystem::Impl::WorldLabelPass(World& world, const FrameView& view, RenderStats& stats) {
    // Facing the camera, over what is in front of them hidden.
    spriteVertices.clear();
    spriteBatches.clear();
    AddWorldTexts(world, *view.camera);
    DrawSprites(view.viewProjection, stats);
    // Writes go back on for later depth clears, and the test goes off now that the labels have
    // been checked against the scene.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace Engine
