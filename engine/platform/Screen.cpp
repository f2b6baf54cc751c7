/*
 * Holds the screen settings as plain values in one process-wide State, which starts at the
 * headless defaults. Getters read it and setters store into it; nothing here calls a window or a
 * renderer, so whoever applies the settings has to read them. A refused value is logged and leaves
 * the state as it was.
 */
#include "engine/platform/Screen.h"

#include <string>

#include "engine/platform/Log.h"

namespace Engine {

namespace {

struct State {
    int width = Screen::HeadlessWidth;
    int height = Screen::HeadlessHeight;
    bool fullScreen = true;
    float dpi = Screen::HeadlessDpi;
    int targetFrameRate = -1;
    int vSyncCount = 1;
    // Lies outside the range SetQualityLevel accepts, so it can only mean that no level was set;
    // Reset alone brings it back.
    int qualityLevel = 0;
};

State& Current() {
    static State state;
    return state;
}

}  // namespace

int Screen::Width() {
    return Current().width;
}

int Screen::Height() {
    return Current().height;
}

bool Screen::FullScreen() {
    return Current().fullScreen;
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
    // Checked before anything is stored: 0x600 with a new fullScreen value changes none of the
    // three fields.
    if (width < 1 || height < 1) {
        Log::Error("Screen: refused the resolution " + std::to_string(width) + "x" +
                   std::to_string(height) + "; both sides must be at least 1 pixel");
        return;
    }
    Current().width = width;
    Current().height = height;
    Current().fullScreen = fullScreen;
}

float Screen::Dpi() {
    return Current().dpi;
}

void Screen::SetDpi(float dpi) {
    // Written as a negated comparison so that NaN is refused too; dpi <= 0 would be false for it.
    if (!(dpi > 0.0f)) {
        Log::Error("Screen: refused " + std::to_string(dpi) + " dots per inch");
        return;
    }
    Current().dpi = dpi;
}

int Screen::TargetFrameRate() {
    return Current().targetFrameRate;
}

void Screen::SetTargetFrameRate(int framesPerSecond) {
    Current().targetFrameRate = framesPerSecond;
}

int Screen::VSyncCount() {
    return Current().vSyncCount;
}

void Screen::SetVSyncCount(int count) {
    if (count < 0 || count > 4) {
        Log::Error("Screen: refused a vSync count of " + std::to_string(count) +
                   "; it must be 0 to 4");
        return;
    }
    Current().vSyncCount = count;
}

int Screen::QualityLevel() {
    return Current().qualityLevel;
}

void Screen::SetQualityLevel(int level) {
    if (level < LowestQuality || level > HighestQuality) {
        Log::Error("Screen: refused the quality level " + std::to_string(level) + "; it must be " +
                   std::to_string(LowestQuality) + " to " + std::to_string(HighestQuality));
        return;
    }
    Current().qualityLevel = level;
}

void Screen::Reset() {
    // The initializers in State are the only list of defaults, so a field added there is reset as
    // well.
    Current() = State();
}

}  // namespace Engine
