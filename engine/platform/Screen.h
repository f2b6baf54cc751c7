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

    // Back to the headless values: 540x960, full screen, 96 dpi, frame rate -1, vSync 1.
    static void Reset();
};

}  // namespace Engine
