#pragma once

namespace Engine {

// The screen the game draws to. Headless runs see fixed values (a 540x960 portrait
// screen); the windowed renderer applies resolution and sync settings and reports the
// display's dots per inch with SetDpi.
class Screen {
public:
    static constexpr int HeadlessWidth = 540;
    static constexpr int HeadlessHeight = 960;
    static constexpr float HeadlessDpi = 96.0f;

    static int Width();
    static int Height();
    static bool FullScreen();
    // Sizes below 1 pixel are refused with an error.
    static void SetResolution(int width, int height, bool fullScreen);

    static float Dpi();
    // Values of 0 or below are refused with an error.
    static void SetDpi(float dpi);

    // Frames per second the app loop aims for; -1 leaves it to the platform.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // Vertical blanks to wait per frame: 0 (off) to 4; other values are refused.
    static int VSyncCount();
    static void SetVSyncCount(int count);

    // How much the renderer may spend on a frame, 1 (lowest) to 10 (highest): the scale of the
    // live tuner's quality setting, which also scales the resolution. 0 until one is set: the
    // renderer then uses its device's default (the highest on a GPU, a lower level on a
    // software rasterizer). Other values are refused.
    static constexpr int LowestQuality = 1;
    static constexpr int HighestQuality = 10;
    static int QualityLevel();
    static void SetQualityLevel(int level);

    // Back to the headless values: 540x960, full screen, 96 dpi, frame rate -1, vSync 1, no
    // quality level.
    static void Reset();
};

}  // namespace Engine
