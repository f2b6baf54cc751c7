#pragma once

// The device a windowed front end vibrates: SDL's game-controller rumble or haptic rumble
// (a phone's motor) on the desktop build, navigator.vibrate in the browser.
namespace Engine::SystemHaptics {

// Installs it as the Haptics device; false, with nothing installed, when it cannot start.
bool Install();
// Puts back the device that vibrates nothing and lets the system's go.
void Uninstall();

}  // namespace Engine::SystemHaptics
