#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace Engine {

// A stretch of label text in one style.
struct TextRun {
    std::string text;
    bool bold = false;
    std::optional<Color> color;  // none: the label's own colour

    bool operator==(const TextRun&) const = default;
};

// Splits rich text into runs by its tags: <b>..</b> for bold and <color=#RRGGBB>..</color>
// (or #RRGGBBAA, optionally quoted) for colour; tags may nest. A tag without its partner,
// or one that is not well formed, is plain text. Adjacent runs of one style are merged and
// empty runs dropped.
std::vector<TextRun> ParseRichText(std::string_view text);

}  // namespace Engine
