/*
 * Turns characters into rectangles of one 1024 x 1024 coverage image. A glyph request looks in the
 * cache first; on a miss it sets the face's size, has FreeType render the glyph, packs the bitmap
 * onto a shelf, copies it in and stores its texture coordinates. When no room is left, cache and
 * image are cleared together, because stored coordinates would otherwise point at other glyphs'
 * pixels. Kerning values have their own cache and survive that. Until fonts are opened, an
 * uncached glyph comes back empty and the line metrics fall back to the pixel size.
 */
#include "engine/render/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace Engine {

struct FontAtlas::Faces {
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};  // regular, bold
    int selectedSize[2] = {0, 0};
    // Faces belong to the library, so they are released before it; any of them may still be null
    // when opening stopped halfway.
    ~Faces() {
        for (FT_Face f : faces)
            if (f) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {
constexpr int kWhite = 4;  // the white block's side, in pixels
constexpr int kPad = 1;

// Packs the three values into separate bits: code point in 0 to 31, size from 32, bold at 48. The
// size is clamped to 256 beforehand and so stays clear of the bold bit.
uint64_t Key(uint32_t codepoint, int pixelSize, bool bold) {
    return static_cast<uint64_t>(codepoint) | static_cast<uint64_t>(pixelSize) << 32 |
           static_cast<uint64_t>(bold) << 48;
}
}  // namespace

FontAtlas::FontAtlas() : _pixels(static_cast<size_t>(kSize) * kSize, 0) {
    Reset();
}

FontAtlas::~FontAtlas() = default;

std::string FontAtlas::DefaultRegularPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

std::string FontAtlas::DefaultBoldPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

bool FontAtlas::Open(const std::string& regularPath, const std::string& boldPath,
                     std::string& error) {
    // The fonts are built aside and swapped in only once both have loaded, so a failed call leaves
    // the earlier fonts and glyphs in use.
    auto faces = std::make_unique<Faces>();
    if (FT_Init_FreeType(&faces->library) != 0) {
        error = "FreeType did not start";
        return false;
    }
    const std::string* paths[2] = {&regularPath, &boldPath};
    for (int i = 0; i < 2; ++i) {
        if (FT_New_Face(faces->library, paths[i]->c_str(), 0, &faces->faces[i]) != 0) {
            error = "cannot read the font " + *paths[i];
            return false;
        }
    }
    _faces = std::move(faces);
    _glyphs.clear();
    _kerning.clear();
    Reset();
    return true;
}

bool FontAtlas::isOpen() const {
    return _faces != nullptr;
}

void FontAtlas::Reset() {
    std::fill(_pixels.begin(), _pixels.end(), 0);
    for (int y = 0; y < kWhite; ++y)
        for (int x = 0; x < kWhite; ++x)
            _pixels[static_cast<size_t>(y) * kSize + x] = 255;
    _shelfX = kWhite + kPad;
    _shelfY = 0;
    _shelfHeight = kWhite;
    _dirty = true;
}

// Fills shelves from left to right, each as tall as its tallest glyph. After a reset, a glyph 1020
// wide does not fit beside the white block (5 + 1020 + 1 > 1024), so it opens a shelf at y = 4 + 1
// = 5.
bool FontAtlas::Place(int width, int height, int& x, int& y) {
    if (width + kPad > kSize || height + kPad > kSize) return false;
    if (_shelfX + width + kPad > kSize) {
        _shelfY += _shelfHeight + kPad;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    if (_shelfY + height + kPad > kSize) return false;
    x = _shelfX;
    y = _shelfY;
    _shelfX += width + kPad;
    _shelfHeight = std::max(_shelfHeight, height);
    return true;
}

// FreeType keeps the size on the face, so this must run before a glyph is loaded or a kerning
// value is read.
void FontAtlas::Select(bool bold, int pixelSize) {
    int i = bold ? 1 : 0;
    if (_faces->selectedSize[i] != pixelSize) {
        FT_Set_Pixel_Sizes(_faces->faces[i], 0, static_cast<FT_UInt>(pixelSize));
        _faces->selectedSize[i] = pixelSize;
    }
}

const FontAtlas::Glyph& FontAtlas::GetGlyph(uint32_t codepoint, int pixelSize, bool bold) {
    static const Glyph kNone;
    pixelSize = std::clamp(pixelSize, 1, 256);
    uint64_t key = Key(codepoint, pixelSize, bold);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;
    if (!_faces) return kNone;
    Select(bold, pixelSize);
    FT_Face face = _faces->faces[bold ? 1 : 0];
    FT_UInt index = FT_Get_Char_Index(face, codepoint);
    // Index 0 means the face lacks the character; the replacement character is tried instead.
    if (index == 0 && codepoint != 0xFFFD) index = FT_Get_Char_Index(face, 0xFFFD);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return _glyphs[key] = kNone;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    Glyph g;
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.bearingX = face->glyph->bitmap_left;
    g.bearingY = face->glyph->bitmap_top;
    // FreeType counts advances in 1/64 pixel: 640 becomes 10.
    g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    // A space has no bitmap; it takes no room in the image but keeps its advance.
    if (g.width > 0 && g.height > 0) {
        int x = 0, y = 0;
        if (!Place(g.width, g.height, x, y)) {
            // Full: start again. Glyphs handed out before stay valid until the next upload.
            _glyphs.clear();
            ++_resets;
            Reset();
            if (!Place(g.width, g.height, x, y)) return _glyphs[key] = kNone;
        }
        for (int row = 0; row < g.height; ++row) {
            const uint8_t* src = bitmap.buffer + row * bitmap.pitch;
            std::copy(src, src + g.width, &_pixels[static_cast<size_t>(y + row) * kSize + x]);
        }
        g.u0 = static_cast<float>(x) / kSize;
        g.v0 = static_cast<float>(y) / kSize;
        g.u1 = static_cast<float>(x + g.width) / kSize;
        g.v1 = static_cast<float>(y + g.height) / kSize;
        _dirty = true;
    }
    return _glyphs[key] = g;
}

float FontAtlas::Kerning(uint32_t left, uint32_t right, int pixelSize, bool bold) {
    if (!_faces) return 0;
    pixelSize = std::clamp(pixelSize, 1, 256);
    uint64_t key = (static_cast<uint64_t>(left & 0x1FFFFF) << 42) |
                   (static_cast<uint64_t>(right & 0x1FFFFF) << 21) |
                   (static_cast<uint64_t>(pixelSize) << 1) | (bold ? 1 : 0);
    if (auto it = _kerning.find(key); it != _kerning.end()) return it->second;
    FT_Face face = _faces->faces[bold ? 1 : 0];
    float k = 0;
    if (FT_HAS_KERNING(face)) {
        Select(bold, pixelSize);
        FT_Vector delta{};
        FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                       FT_KERNING_DEFAULT, &delta);
        k = static_cast<float>(delta.x) / 64.0f;
    }
    return _kerning[key] = k;
}

float FontAtlas::LineHeight(int pixelSize) const {
    if (!_faces) return static_cast<float>(pixelSize);
    FT_Face face = _faces->faces[0];
    // Scales font units by size over em: a height of 2400 at 2048 units per em and 16 pixels gives
    // 18.75.
    return static_cast<float>(face->height) * pixelSize / face->units_per_EM;
}

float FontAtlas::Ascender(int pixelSize) const {
    if (!_faces) return static_cast<float>(pixelSize);
    FT_Face face = _faces->faces[0];
    return static_cast<float>(face->ascender) * pixelSize / face->units_per_EM;
}

}  // namespace Engine
