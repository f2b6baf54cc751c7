#pragma once

#include <memory>

namespace Engine {

// Something that vibrates: a game controller's rumble, a phone's motor, the browser's
// navigator.vibrate.
class HapticDevice {
public:
    virtual ~HapticDevice() = default;

    // Starts a vibration of `strength` (0 to 1) for `milliseconds`; false when nothing
    // vibrated (no motor, or the call was refused).
    virtual bool Vibrate(float strength, int milliseconds) = 0;
};

// The process's vibrations, sent to the device a front end installs. Without one (headless
// runs, tests) nothing vibrates.
namespace Haptics {

// Null puts back the device that vibrates nothing.
void SetDevice(std::unique_ptr<HapticDevice> device);
// False when no device vibrated.
bool Vibrate(float strength, int milliseconds);

}  // namespace Haptics

}  // namespace Engine
