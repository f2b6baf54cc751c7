/*
 * Turns styled text runs into positioned glyph quads in three passes: characters are decoded and
 * measured, the measured list is cut into lines, and the lines are placed in the rectangle and
 * emitted. Layout drives this and calls Decode once per run. The passes hand data on through
 * member buffers that the next call overwrites, so one TextLayout serves one call at a time, while
 * quads are appended to whatever the caller's list already holds.
 */
#include "engine/render/TextLayout.h"

#include <cmath>

#include "engine/render/FontAtlas.h"

namespace Engine {

// A rejected sequence consumes a single byte, so decoding resumes at the very next one: E2 82
// followed by 'A' gives U+FFFD, U+FFFD, 'A'.
void TextLayout::Decode(std::string_view text, std::vector<uint32_t>& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte tell how many continuation bytes follow; -1 marks a byte
        // that cannot start a character. C3 A9 has one: (3 << 6) | 0x29 is U+00E9.
        int extra = byte < 0x80         ? 0
                    : (byte >> 5) == 6  ? 1
                    : (byte >> 4) == 14 ? 2
                    : (byte >> 3) == 30 ? 3
                                        : -1;
        uint32_t cp = extra == 0   ? byte
                      : extra == 1 ? byte & 0x1F
                      : extra == 2 ? byte & 0x0F
                                   : byte & 0x07;
        // Rejects a sequence cut short by the end of the text before its bytes are read; failing
        // on -1 also keeps it from indexing kMin.
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 2)
                ok = false;
            else
                cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.push_back(cp);
            i += extra + 1;
        } else {
            out.push_back(0xFFFD);
            ++i;
        }
    }
}

int TextLayout::Layout(FontAtlas& font, const std::vector<TextRun>& runs, const TextStyle& style,
                       const Rect& rect, std::vector<GlyphQuad>& out) {
    const int size = style.pixelSize;
    _items.clear();
    uint32_t previous = 0;
    bool previousBold = false;
    for (const TextRun& run : runs) {
        Decode(run.text, _decoded);
        Color color = run.color.value_or(style.color);
        color.a *= style.color.a;
        for (uint32_t cp : _decoded) {
            float advance = cp == '\n' ? 0 : font.GetGlyph(cp, size, run.bold).advance;
            // A previous of 0 means that nothing came before. Pairs are not kerned across a line
            // break or a change between the regular and bold face.
            if (previous && previous != '\n' && cp != '\n' && previousBold == run.bold) {
                advance += font.Kerning(previous, cp, size, run.bold);
            }
            _items.push_back({cp, run.bold, color, advance});
            previous = cp;
            previousBold = run.bold;
        }
    }

    // Lines: a hard break at "\n"; with wrapping, the last space before the overflow.
    _lines.clear();
    bool wrap = style.wrap == HorizontalWrapMode::Wrap && rect.width > 0;
    size_t begin = 0;
    float width = 0;
    size_t lastSpace = SIZE_MAX;
    for (size_t i = 0; i < _items.size(); ++i) {
        const Item& it = _items[i];
        if (it.codepoint == '\n') {
            _lines.push_back({begin, i, width});
            begin = i + 1;
            width = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        // Spaces do not trigger a break, so they may hang past the edge. With 10-pixel characters
        // and a width of 40, "aa bb" overflows at the second b: the line [0, 2) is stored with
        // width 20, the space is dropped, and the first b carries 10 over to the new line.
        if (wrap && it.codepoint != ' ' && width + it.advance > rect.width &&
            lastSpace != SIZE_MAX) {
            float before = 0;
            for (size_t k = begin; k < lastSpace; ++k)
                before += _items[k].advance;
            _lines.push_back({begin, lastSpace, before});
            begin = lastSpace + 1;
            width = 0;
            for (size_t k = begin; k < i; ++k)
                width += _items[k].advance;
            lastSpace = SIZE_MAX;
        }
        if (it.codepoint == ' ') lastSpace = i;
        width += it.advance;
    }
    // Runs even with no items, so empty text counts as one line, and a trailing "\n" adds an empty
    // last line.
    _lines.push_back({begin, _items.size(), width});

    float lineHeight = font.LineHeight(size);
    float ascender = font.Ascender(size);
    float blockHeight = lineHeight * static_cast<float>(_lines.size());
    int column = static_cast<int>(style.alignment) % 3;  // left, centre, right
    int row = static_cast<int>(style.alignment) / 3;     // upper, middle, lower
    // The top edge of the block, with y up: a 40-pixel block centred in a height of 100 starts at
    // rect.y + 70.
    float top = row == 0   ? rect.yMax()
                : row == 1 ? rect.y + (rect.height + blockHeight) / 2
                           : rect.y + blockHeight;
    for (size_t l = 0; l < _lines.size(); ++l) {
        const Line& line = _lines[l];
        // A line's trailing spaces do not count for its alignment.
        float w = line.width;
        for (size_t k = line.end; k > line.begin && _items[k - 1].codepoint == ' '; --k)
            w -= _items[k - 1].advance;
        float x = column == 0   ? rect.x
                  : column == 1 ? rect.x + (rect.width - w) / 2
                                : rect.xMax() - w;
        x = std::round(x);
        float baseline = std::round(top - ascender - lineHeight * static_cast<float>(l));
        for (size_t k = line.begin; k < line.end; ++k) {
            const Item& it = _items[k];
            FontAtlas::Glyph g = font.GetGlyph(it.codepoint, size, it.bold);
            x += it.advance - g.advance;  // the kerning
            // A glyph without a picture gets no quad but still moves the pen.
            if (g.width > 0) {
                GlyphQuad q;
                q.x0 = x + static_cast<float>(g.bearingX);
                q.x1 = q.x0 + static_cast<float>(g.width);
                q.y1 = baseline + static_cast<float>(g.bearingY);
                q.y0 = q.y1 - static_cast<float>(g.height);
                q.u0 = g.u0;
                q.v0 = g.v0;
                q.u1 = g.u1;
                q.v1 = g.v1;
                q.color = it.color;
                out.push_back(q);
            }
            x += g.advance;
        }
    }
    return static_cast<int>(_lines.size());
}

}  // namespace Engine
