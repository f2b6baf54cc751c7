/*
 * Tests text from bytes to placed glyphs: UTF-8 decoding on its own, then layout with real fonts.
 * The Layout fixture opens the fonts once per test, and its helpers parse rich text, lay it out
 * and measure the resulting quads. They share one quad list, so each call replaces what the
 * previous one left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"

namespace {

using namespace Engine;

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(font.Open(FontAtlas::DefaultRegularPath(), FontAtlas::DefaultBoldPath(), error))
            << error;
    }
    // Returns the number of lines and leaves the glyphs in quads.
    int Lay(const std::string& rich, Rect rect, TextAnchor anchor = TextAnchor::UpperLeft,
            HorizontalWrapMode wrap = HorizontalWrapMode::Wrap, int size = 20) {
        quads.clear();
        TextStyle style;
        style.pixelSize = size;
        style.alignment = anchor;
        style.wrap = wrap;
        return layout.Layout(font, ParseRichText(rich), style, rect, quads);
    }
    // Covers the visible glyph boxes, not their advances. It needs at least one quad, as the
    // starting extremes would otherwise give a negative size.
    Rect Bounds() const {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const GlyphQuad& q : quads) {
            x0 = std::min(x0, q.x0);
            y0 = std::min(y0, q.y0);
            x1 = std::max(x1, q.x1);
            y1 = std::max(y1, q.y1);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // Overflow keeps the text on one line. The call refills quads, so take widths before the
    // layout under test.
    float Width(const std::string& text, int size = 20) {
        Lay(text, Rect(0, 0, 1000, 100), TextAnchor::UpperLeft, HorizontalWrapMode::Overflow, size);
        return Bounds().width;
    }

    FontAtlas font;
    TextLayout layout;
    std::vector<GlyphQuad> quads;
};

TEST(Utf8, DecodesCharactersAndShowsEachBadByteAsAReplacement) {
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    };
    // C3 A9 carries the bits 00011 and 101001, which join to E9. The overlong pair would decode to
    // 2F and the surrogate to D800, so both are refused byte by byte. The literal after FF is
    // split because the hex escape would otherwise swallow the letter a.
    const Case cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xFF"
         "a",
         {0xFFFD, 'a'}},
        {"\xC3", {0xFFFD}},                          // cut short
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // an overlong slash
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
    };
    // The vector is reused, so Decode has to replace its contents rather than append.
    std::vector<uint32_t> out;
    for (const Case& c : cases) {
        TextLayout::Decode(c.text, out);
        EXPECT_EQ(c.expected, out) << c.text;
    }
}

TEST_F(Layout, KernsPairsAndBoldRunsUseTheBoldFace) {
    // At 80 pixels DejaVu's V and A tuck together by several pixels.
    float kerning = font.Kerning('V', 'A', 80, false);
    EXPECT_LT(kerning, -3);
    Lay("VA", Rect(0, 0, 1000, 100), TextAnchor::UpperLeft, HorizontalWrapMode::Overflow, 80);
    ASSERT_EQ(2u, quads.size());
    FontAtlas::Glyph v = font.GetGlyph('V', 80, false), a = font.GetGlyph('A', 80, false);
    // Taking off V's bearing recovers the pen's starting point; advance and kerning move the pen,
    // and A's own bearing then gives its left edge.
    EXPECT_FLOAT_EQ(quads[0].x0 - static_cast<float>(v.bearingX) + v.advance + kerning +
                        static_cast<float>(a.bearingX),
                    quads[1].x0);
    EXPECT_GT(Width("<b>WWWW</b>"), Width("WWWW"));
    Lay("a<color=#FF0000>b</color>", Rect(0, 0, 100, 40));
    ASSERT_EQ(2u, quads.size());
    EXPECT_EQ(Color::white(), quads[0].color);
    EXPECT_EQ(Color(1, 0, 0), quads[1].color);
}

TEST_F(Layout, WrapsBetweenWordsBreaksAtNewlinesAndKeepsLongWordsWhole) {
    float word = Width("three");
    // The box fits the longest word with 2 pixels to spare, so no two words share a line.
    EXPECT_EQ(3, Lay("one two three", Rect(0, 0, word + 2, 200)));
    for (const GlyphQuad& q : quads)
        EXPECT_LE(q.x1, word + 2 + 0.5f);
    EXPECT_EQ(1, Lay("one two three", Rect(0, 0, word + 2, 200), TextAnchor::UpperLeft,
                     HorizontalWrapMode::Overflow));
    EXPECT_EQ(2, Lay("one\ntwo", Rect(0, 0, 500, 200)));
    // Ten pixels is less than the word needs, but with no space to break at it stays on one line
    // and runs past the box.
    EXPECT_EQ(1, Lay("unbreakable", Rect(0, 0, 10, 200)));
    EXPECT_EQ(11u, quads.size()) << "every letter is kept";
}

TEST_F(Layout, PlacesTheBlockByItsAlignment) {
    const Rect rect(100, 50, 300, 200);
    Lay("Hi", rect, TextAnchor::MiddleCenter);
    Rect centred = Bounds();
    EXPECT_NEAR(rect.center().x, centred.center().x, 2);
    // The height tolerance is wider because the line's box includes room for descenders, which
    // "Hi" does not have.
    EXPECT_NEAR(rect.center().y, centred.center().y, 6);
    Lay("Hi", rect, TextAnchor::UpperLeft);
    Rect upperLeft = Bounds();
    EXPECT_NEAR(rect.x, upperLeft.x, 3);
    // The y axis points up, so the top edge is yMax, 50 + 200 = 250 here.
    EXPECT_LE(upperLeft.yMax(), rect.yMax());
    EXPECT_GT(upperLeft.yMax(), rect.yMax() - 10);
    Lay("Hi", rect, TextAnchor::LowerRight);
    Rect lowerRight = Bounds();
    EXPECT_NEAR(rect.xMax(), lowerRight.xMax(), 3);
    EXPECT_GE(lowerRight.y, rect.y - 6) << "the descender's room stays inside";
    EXPECT_LT(lowerRight.y, rect.y + 12);
}

}  // namespace
