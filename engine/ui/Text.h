#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace Engine {

// Where a label's text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// Whether a line longer than the label's rectangle breaks between words or runs on.
enum class HorizontalWrapMode { Wrap, Overflow };

// A text label. With rich text on (the default) the bold and colour tags are read into
// runs; off, the whole text is one run. Outside any canvas the label stands in the world
// at its transform (a 3D text).
class Text : public Graphic {
public:
    const std::string& text() const { return _text; }
    void SetText(std::string value);
    int fontSize() const { return _fontSize; }
    void SetFontSize(int value) { _fontSize = value; }
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor value) { _alignment = value; }
    HorizontalWrapMode horizontalOverflow() const { return _horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode value) { _horizontalOverflow = value; }
    bool supportRichText() const { return _supportRichText; }
    void SetSupportRichText(bool value);

    // The text in styled runs, for drawing.
    const std::vector<TextRun>& runs() const { return _runs; }
    // The text as shown, without its tags.
    std::string plainText() const;

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterSettings(ComponentTypeBuilder<Text> type);

private:
    void Parse();

    std::string _text;
    int _fontSize = 14;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
    bool _supportRichText = true;
    std::vector<TextRun> _runs;
};

}  // namespace Engine
