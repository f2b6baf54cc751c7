#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

// Glyphs of a regular and a bold face (FreeType), rasterised on first use into one
// single-channel texture image. A small white block at its corner draws solid rectangles with
// the same texture. When the image is full it starts again empty (the glyphs in use are
// rasterised again as they are asked for).
class FontAtlas {
public:
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates
        int width = 0, height = 0;             // pixels
        int bearingX = 0, bearingY = 0;        // from the pen on the baseline to the top left
        float advance = 0;
    };

    static constexpr int kSize = 1024;

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // The DejaVu faces the setup installs.
    static std::string DefaultRegularPath();
    static std::string DefaultBoldPath();
    // Opens both faces; false with the reason when a file cannot be read as a font.
    bool Open(const std::string& regularPath, const std::string& boldPath, std::string& error);
    bool isOpen() const;

    const Glyph& GetGlyph(uint32_t codepoint, int pixelSize, bool bold);
    // The kerning between two characters, in pixels (usually 0 or negative).
    float Kerning(uint32_t left, uint32_t right, int pixelSize, bool bold);
    float LineHeight(int pixelSize) const;
    float Ascender(int pixelSize) const;

    // Where the white block is, for solid rectangles.
    float whiteU() const { return 1.0f / kSize; }
    float whiteV() const { return 1.0f / kSize; }

    const std::vector<uint8_t>& pixels() const { return _pixels; }
    // Set when the image changed since the last ClearDirty (the renderer uploads it again).
    bool dirty() const { return _dirty; }
    void ClearDirty() { _dirty = false; }
    // How many times the image filled up and started again.
    int resets() const { return _resets; }

private:
    struct Faces;
    bool Place(int width, int height, int& x, int& y);
    void Reset();
    void Select(bool bold, int pixelSize);

    std::unique_ptr<Faces> _faces;
    std::vector<uint8_t> _pixels;
    std::unordered_map<uint64_t, Glyph> _glyphs;
    std::unordered_map<uint64_t, float> _kerning;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    bool _dirty = true;
    int _resets = 0;
};

}  // namespace Engine
