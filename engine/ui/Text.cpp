#include "engine/ui/Text.h"

#include <utility>

namespace Engine {

void Text::SetText(std::string value) {
    _text = std::move(value);
    Parse();
}

void Text::SetSupportRichText(bool value) {
    _supportRichText = value;
    Parse();
}

std::string Text::plainText() const {
    std::string out;
    for (const TextRun& run : _runs)
        out += run.text;
    return out;
}

void Text::Parse() {
    if (_supportRichText) {
        _runs = ParseRichText(_text);
    } else if (_text.empty()) {
        _runs.clear();
    } else {
        _runs = {TextRun{_text, false, std::nullopt}};
    }
}

}  // namespace Engine
