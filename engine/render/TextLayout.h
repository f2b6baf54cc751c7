#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace Engine {

class FontAtlas;

// One character's textured rectangle, in the layout's pixels (y up).
struct GlyphQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    Color color;
};

struct TextStyle {
    int pixelSize = 14;
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode wrap = HorizontalWrapMode::Wrap;
};

// Lays styled runs out in a rectangle: UTF-8 decoded (a bad byte shows as U+FFFD), kerned,
// broken into lines at "\n" and, when wrapping, between words where a line would pass the
// rectangle's width (a word longer than the width stays whole), each line aligned on its own
// and the block placed by the alignment. Bold runs use the bold face. The buffers it keeps
// are reused, so laying out the same text again allocates nothing.
class TextLayout {
public:
    // Appends the quads to `out`; returns the number of lines.
    int Layout(FontAtlas& font, const std::vector<TextRun>& runs, const TextStyle& style,
               const Rect& rect, std::vector<GlyphQuad>& out);

    // The UTF-8 text as code points, each bad byte as U+FFFD.
    static void Decode(std::string_view text, std::vector<uint32_t>& out);

private:
    struct Item {
        uint32_t codepoint;
        bool bold;
        Color color;
        float advance;  // including the kerning with the character before it
    };
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Item> _items;
    std::vector<Line> _lines;
    std::vector<uint32_t> _decoded;
};

}  // namespace Engine
