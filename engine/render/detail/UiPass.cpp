/*
 * Turns UI graphics and labels in the world into textured quads and draws them in batches.
 * AddGraphic, AddText and AddSliced all end in AddQuad, which appends to spriteVertices and
 * spriteBatches; DrawSprites uploads those lists and draws them with the matrix it is given. The
 * lists are not cleared by drawing, so each pass empties them before it adds quads. CanvasPass
 * gathers the graphics in painting order and draws them in runs, with canvas particles between the
 * runs.
 */
#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/RenderRegistry.h"
#include "engine/render/detail/RenderState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine {

using namespace GlApi;
using namespace RenderDetail;

namespace {

// World units per label pixel for text standing in the world.
constexpr float kWorldTextScale = 0.025f;

// The enabled canvas on the object, if any, without building a list.
Canvas* CanvasOn(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->enabled())
            return canvas;
    }
    return nullptr;
}

// Starts at the object itself and climbs to the root. Disabled canvases do not count.
// AddWorldTexts uses this to leave out texts that belong to a canvas.
bool InsideCanvas(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent()) {
        if (CanvasOn(p->gameObject())) return true;
    }
    return false;
}

// Pre-order: an object's graphics draw below its children, children in sibling order.
void Collect(const Transform& t, int order, size_t& sequence,
             std::vector<RenderSystem::Impl::Drawn>& out) {
    const GameObject& o = t.gameObject();
    // Returning here drops the whole subtree, not just this object.
    if (!o.activeInHierarchy()) return;
    // order is a copy, so a nested canvas changes it for its own subtree and not for its siblings.
    // A root canvas is passed over because its order came in from CollectCanvases.
    if (Canvas* c = CanvasOn(o); c && c->overrideSorting() && !c->isRootCanvas())
        order = c->sortingOrder();
    for (const auto& c : o.components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) {
            // sequence is shared by reference across all canvases, so no two entries have the same
            // number.
            out.push_back({g, order, sequence++});
        }
    }
    for (Transform* child : t.children())
        Collect(*child, order, sequence, out);
}

}  // namespace

void RenderSystem::Impl::AddQuad(const Vector3 c[4], float u0, float v0, float u1, float v1,
                                 Color color, float kind, GLuint sprite) {
    // Corners: bottom-left, top-left, top-right, bottom-right.
    const float uv[4][2] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    for (int i = 0; i < 4; ++i) {
        spriteVertices.push_back(
            {c[i].x, c[i].y, c[i].z, uv[i][0], uv[i][1], color.r, color.g, color.b, color.a, kind});
    }
    // Index of the quad just added; it holds because vertices enter the list four at a time.
    size_t quad = spriteVertices.size() / 4 - 1;
    // Only the last batch may grow, as joining an earlier one would change the painting order.
    // Sprites A, A, B, A give three batches, starting at quads 0, 2 and 3.
    if (!spriteBatches.empty() && spriteBatches.back().sprite == sprite) {
        ++spriteBatches.back().count;
    } else {
        spriteBatches.push_back({quad, 1, sprite});
    }
}

// Cuts the rectangle into nine quads, so that the corners keep their size while the edges and the
// middle stretch.
void RenderSystem::Impl::AddSliced(const Vector3 c[4], Vector2 size, float border,
                                   const SpriteTexture& sprite, Color color) {
    // Cuts along each axis: the rectangle's edges and the borders, in units and in texture
    // coordinates; a border wider than half the rectangle meets the other one in the middle.
    float bx = std::min(border, size.x * 0.5f), by = std::min(border, size.y * 0.5f);
    // The border also counts as texture pixels: 8 on a sprite 32 wide is 0.25. The limit of 0.5
    // stops the two sides from crossing.
    float ux = std::min(0.5f, border / static_cast<float>(std::max(1, sprite.width)));
    float vy = std::min(0.5f, border / static_cast<float>(std::max(1, sprite.height)));
    // Fractions of the rectangle: a width of 100 with a border of 10 is cut at 0, 0.1, 0.9 and 1.
    // A width of 0 avoids the division.
    const float xs[4] = {0, size.x > 0 ? bx / size.x : 0, size.x > 0 ? 1 - bx / size.x : 1, 1};
    const float ys[4] = {0, size.y > 0 ? by / size.y : 0, size.y > 0 ? 1 - by / size.y : 1, 1};
    const float us[4] = {0, ux, 1 - ux, 1};
    const float vs[4] = {0, vy, 1 - vy, 1};
    // Working along the corners' own edges carries any rotation and scale over to the nine parts.
    Vector3 xAxis = c[3] - c[0], yAxis = c[1] - c[0];
    auto at = [&](int i, int j) { return c[0] + xAxis * xs[i] + yAxis * ys[j]; };
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            Vector3 q[4] = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
            AddQuad(q, us[i], vs[j], us[i + 1], vs[j + 1], color, 1, sprite.id);
        }
    }
}

// xAxis and yAxis give directions, pixelScale the length of one text unit along them, and
// pixelSize the size at which glyphs are laid out. Layout size and drawn size are thus
// independent.
void RenderSystem::Impl::AddText(Text& text, const Vector3& origin, const Vector3& xAxis,
                                 const Vector3& yAxis, float pixelScale, int pixelSize,
                                 bool outline) {
    if (!font.isOpen()) return;
    Rect rect = text.rectTransform().rect();
    TextStyle style;
    style.pixelSize = pixelSize;
    style.color = text.color();
    style.alignment = text.alignment();
    style.wrap = text.horizontalOverflow();
    // Layout pixels per text unit. Font size 20 at pixelSize 40 gives k = 2, so a rectangle 100
    // wide is laid out 200 wide; with a pixelScale of 2, toLocal is then 1.
    float k = static_cast<float>(pixelSize) / std::max(1, text.fontSize());
    glyphs.clear();
    layout.Layout(font, text.runs(), style, Rect(0, 0, rect.width * k, rect.height * k), glyphs);
    // Layout pixels to the rectangle's space, then into the world.
    float toLocal = pixelScale / k;
    auto at = [&](float x, float y) {
        float lx = rect.x * pixelScale + x * toLocal;
        float ly = rect.y * pixelScale + y * toLocal;
        return origin + xAxis * lx + yAxis * ly;
    };
    // Counted once per glyph, before the extra passes below.
    glyphCount += static_cast<int>(glyphs.size());
    // Under the glyphs: a dark outline (labels in the world, read against anything) or a
    // soft drop shadow (the UI's text).
    static constexpr float kOutline[8][2] = {{-1, 0},       {1, 0},         {0, -1},
                                             {0, 1},        {-0.7f, -0.7f}, {0.7f, -0.7f},
                                             {-0.7f, 0.7f}, {0.7f, 0.7f}};
    static constexpr float kShadow[1][2] = {{1, -1}};
    // The pass numbered passes draws the glyphs themselves, so a label costs nine quads per glyph
    // and UI text two.
    int passes = outline ? 8 : 1;
    // In layout pixels: size 40 gives 2.8, while size 20 would give 1.4 and is raised to 1.5.
    float reach = outline ? std::max(1.5f, static_cast<float>(pixelSize) * 0.07f) : 2.0f;
    // The passes are the outer loop so that one glyph's outline cannot cover the face of its
    // neighbour.
    for (int pass = 0; pass <= passes; ++pass) {
        bool under = pass < passes;
        float dx = under ? (outline ? kOutline[pass][0] : kShadow[0][0]) * reach : 0;
        float dy = under ? (outline ? kOutline[pass][1] : kShadow[0][1]) * reach : 0;
        for (const GlyphQuad& g : glyphs) {
            Color c = g.color;
            // Scaling by the glyph's own alpha lets the outline fade along with the text.
            if (under) c = Color(0.08f, 0.06f, 0.16f, c.a * (outline ? 0.9f : 0.35f));
            Vector3 corners[4] = {at(g.x0 + dx, g.y0 + dy), at(g.x0 + dx, g.y1 + dy),
                                  at(g.x1 + dx, g.y1 + dy), at(g.x1 + dx, g.y0 + dy)};
            // Texture rows go down the atlas, so the glyph's top is v0.
            AddQuad(corners, g.u0, g.v1, g.u1, g.v0, c, 0, 0);
        }
    }
}

void RenderSystem::Impl::AddWorldTexts(World& world, const Camera& camera) {
    // Using the camera's axes instead of the text's own rotation keeps labels upright on the
    // screen.
    Quaternion rotation = camera.transform().rotation();
    Vector3 right = rotation * Vector3::right();
    Vector3 up = rotation * Vector3::up();
    for (Text* text : EventSystem::Of(world).texts()) {
        if (text->color().a <= 0 || InsideCanvas(text->transform())) continue;
        Transform& t = text->transform();
        Vector3 scale = t.lossyScale();
        // The larger axis sets one scale for both directions, so glyphs are not distorted. At
        // scale 1, 40 label pixels measure 1 world unit.
        float s = kWorldTextScale * std::max(std::abs(scale.x), std::abs(scale.y));
        if (s <= 0) continue;
        AddText(*text, t.position(), right, up, s, text->fontSize(), true);
    }
}

void RenderSystem::Impl::CollectCanvases(World& world) {
    drawn.clear();
    size_t sequence = 0;
    for (const Ref<Canvas>& ref : EventSystem::Of(world).canvases()) {
        Canvas* c = ref.get();
        // Nested canvases are skipped because Collect reaches them through their root; taking them
        // here would draw their graphics twice.
        if (c && c->isActiveAndEnabled() && c->isRootCanvas()) {
            Collect(c->transform(), c->sortingOrder(), sequence, drawn);
        }
    }
    // Equal orders fall back on the sequence, so the result is fixed although std::sort is not
    // stable.
    std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
}

void RenderSystem::Impl::AddGraphic(Graphic* g) {
    std::array<Vector3, 4> corners = g->rectTransform().GetWorldCorners();
    if (auto* text = dynamic_cast<Text*>(g)) {
        if (text->color().a <= 0) return;
        Vector3 x = corners[3] - corners[0], y = corners[1] - corners[0];
        Rect rect = text->rectTransform().rect();
        // World length of the rectangle's edge per unit of its width, which takes in the scales of
        // all parents. An empty rectangle counts as unscaled.
        float sx = rect.width > 0 ? x.magnitude() / rect.width : 1;
        float sy = rect.height > 0 ? y.magnitude() / rect.height : 1;
        float scale = std::max(sx, sy);
        if (scale <= 0) return;
        Vector3 xAxis = rect.width > 0 ? x / x.magnitude() : Vector3::right();
        Vector3 yAxis = rect.height > 0 ? y / y.magnitude() : Vector3::up();
        // The rectangle's own origin (its pivot) in the world.
        Vector3 origin = corners[0] - xAxis * (rect.x * scale) - yAxis * (rect.y * scale);
        // Glyphs are laid out at their final size on the screen: 14 at scale 1.5 becomes 21.
        int pixelSize = std::max(1, static_cast<int>(std::lround(text->fontSize() * scale)));
        AddText(*text, origin, xAxis, yAxis, scale, pixelSize, false);
        return;
    }
    Color c = g->color();
    if (c.a <= 0) return;
    Vector3 quad[4] = {corners[0], corners[1], corners[2], corners[3]};
    auto* image = dynamic_cast<Image*>(g);
    const SpriteTexture* sprite =
        image && !image->sprite().empty() ? &Sprite(image->sprite()) : nullptr;
    // A sprite that is not ok falls through to the last branch and shows as a plain rectangle in
    // the graphic's colour.
    if (sprite && sprite->ok && image->sliceBorder() > 0) {
        Rect r = g->rectTransform().rect();
        AddSliced(quad, {r.width, r.height}, image->sliceBorder(), *sprite, c);
    } else if (sprite && sprite->ok) {
        AddQuad(quad, 0, 0, 1, 1, c, 1, sprite->id);
    } else {
        // All four corners read the same white point of the atlas. Plain rectangles can therefore
        // share a batch with text.
        AddQuad(quad, font.whiteU(), font.whiteV(), font.whiteU(), font.whiteV(), c, 0, 0);
    }
}

// Sets the state it needs itself, as it also works for a view without a camera.
void RenderSystem::Impl::CanvasPass(World& world, const FrameView& view, RenderStats& stats) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    CollectCanvases(world);
    // The canvases in runs between the sorting orders of particles drawn among them.
    std::vector<int>& orders = canvasParticleOrders;
    orders.clear();
    // Canvas particles are drawn with the camera's matrix, so without a camera there are none.
    if (view.camera) {
        for (ParticleSystem* ps : RenderRegistry::Of(world).particleSystems()) {
            if (ps->canvasSortingOrder && ps->particleCount() > 0)
                orders.push_back(*ps->canvasSortingOrder);
        }
    }
    std::sort(orders.begin(), orders.end());
    // unique removes neighbours only, hence the sort before it. Two systems with one order share a
    // single DrawParticles call.
    orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
    // One unit is one pixel, with the origin at the bottom left.
    Matrix4 screen = Matrix4::Orthographic(0, static_cast<float>(width), 0,
                                           static_cast<float>(height), -1000, 1000);
    size_t next = 0;
    // Each run takes the graphics up to and including its particle order, then the particles. With
    // particles at 5 and graphics at 0, 5 and 7, the first two are drawn, then the particles, then
    // 7. The extra last run takes whatever is left.
    for (size_t run = 0; run <= orders.size(); ++run) {
        spriteVertices.clear();
        spriteBatches.clear();
        for (; next < drawn.size() && (run == orders.size() || drawn[next].order <= orders[run]);
             ++next) {
            AddGraphic(drawn[next].graphic);
        }
        DrawSprites(screen, stats);
        if (run < orders.size()) DrawParticles(world, view, orders[run], stats);
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void RenderSystem::Impl::DrawSprites(const Matrix4& viewProjection, RenderStats& stats) {
    if (spriteVertices.empty()) return;
    // Comes after the quads are built and before any of them samples the atlas.
    UploadAtlas();
    size_t quads = spriteVertices.size() / 4;
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    // Capacity is counted in quads. Both buffers are replaced together, so the indices cover as
    // many quads as the vertices can hold.
    if (quads > spriteCapacity) {
        spriteCapacity = std::max(quads, spriteCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(spriteCapacity * 4 * sizeof(SpriteVertex)), nullptr,
                     GL_DYNAMIC_DRAW);
        std::vector<uint32_t> indices;
        indices.reserve(spriteCapacity * 6);
        for (uint32_t q = 0; q < spriteCapacity; ++q) {
            uint32_t b = q * 4;
            // Two triangles along the diagonal from the first to the third corner: quad 1 uses 4,
            // 5, 6 and 4, 6, 7.
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        // The element buffer binding is stored in the vertex array, so spriteVao has to be bound
        // by now.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                     indices.data(), GL_STATIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(spriteVertices.size() * sizeof(SpriteVertex)),
                    spriteVertices.data());
    GLuint p = programs.sprite;
    glUseProgram(p);
    glUniformMatrix4fv(glGetUniformLocation(p, "uViewProjection"), 1, GL_FALSE,
                       viewProjection.m.data());
    glUniform1i(glGetUniformLocation(p, "uAtlas"), 0);
    glUniform1i(glGetUniformLocation(p, "uSprite"), 1);
    glActiveTexture(GL_TEXTURE0);
    // Takes unit 0 from the shadow map, which OpaquePass binds again for itself.
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    for (const SpriteBatch& b : spriteBatches) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, b.sprite ? b.sprite : whiteTexture);
        // Six indices of four bytes per quad: a batch that starts at quad 2 begins at byte 48.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(b.first * 6 * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
    glActiveTexture(GL_TEXTURE0);
    stats.glyphs += glyphCount;
    // CanvasPass draws several times per frame, so the count is reset to keep glyphs from being
    // added twice.
    glyphCount = 0;
}

}  // namespace Engine
