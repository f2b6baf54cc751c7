/*
 * Checks how text with bold and colour tags is split into styled runs, first through the parser
 * alone and then through a Text component, which also gives the text without its tags. Runs are
 * compared by text, weight and optional colour together.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

// Each channel is a byte over 255, matching the parser's result for #02CE55: 02 is 2, CE is 206
// and 55 is 85.
constexpr Color kGreen(2 / 255.0f, 206 / 255.0f, 85 / 255.0f, 1);
constexpr Color kRedHalf(1, 0, 0, 128 / 255.0f);

TextRun MakeRun(std::string text, bool bold = false, std::optional<Color> color = std::nullopt) {
    return {std::move(text), bold, color};
}

}  // namespace

TEST(RichText, TagsSplitTheTextIntoRuns) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    // Neighbouring pieces of equal style join into one run, as nested bold shows. Closing an inner
    // colour brings back the outer one. Unpaired or unknown tags stay as text, and a tag pair
    // around nothing yields no run.
    const Case cases[] = {
        {"", {}},
        {"plain", {MakeRun("plain")}},
        {"a <b>bold</b> word", {MakeRun("a "), MakeRun("bold", true), MakeRun(" word")}},
        {"<b><color=#02CE55>Allow now</color></b>, so you will not be distracted",
         {MakeRun("Allow now", true, kGreen), MakeRun(", so you will not be distracted")}},
        {"<color=#FF000080>half</color>", {MakeRun("half", false, kRedHalf)}},
        {"<color=\"#02ce55\">quoted</color>", {MakeRun("quoted", false, kGreen)}},
        {"<b>x<b>y</b>z</b>", {MakeRun("xyz", true)}},
        {"<color=#FF000080>a<color=#02CE55>b</color>c</color>",
         {MakeRun("a", false, kRedHalf), MakeRun("b", false, kGreen),
          MakeRun("c", false, kRedHalf)}},
        {"<b>open", {MakeRun("<b>open")}},
        {"close</b>", {MakeRun("close</b>")}},
        {"<color=red>named</color>", {MakeRun("<color=red>named</color>")}},
        {"<i>not ours</i>", {MakeRun("<i>not ours</i>")}},
        {"1 < 2 > 0", {MakeRun("1 < 2 > 0")}},
        {"<b></b>", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.runs, ParseRichText(c.text)) << c.text;
    }
}

class TextLabel : public TestSupport::EngineTest {};

TEST_F(TextLabel, ReadsBackPlainTextAndRuns) {
    auto& text = scene().CreateGameObject("Header").AddComponent<Text>();
    text.SetText("<b>LEVEL</b> 12");
    EXPECT_EQ("LEVEL 12", text.plainText());
    EXPECT_EQ((std::vector<TextRun>{MakeRun("LEVEL", true), MakeRun(" 12")}), text.runs());
    text.SetSupportRichText(false);
    // The tags reappear without a new SetText, so the component must keep the source string and
    // not just its parsed form.
    EXPECT_EQ("<b>LEVEL</b> 12", text.plainText());
    text.SetText("");
    EXPECT_TRUE(text.runs().empty());
}
