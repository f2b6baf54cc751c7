/*
 * Owns the one installed device and passes vibration requests on to it.
 */
#include "engine/platform/Haptics.h"

#include <algorithm>

namespace Engine::Haptics {

namespace {

std::unique_ptr<HapticDevice>& Device() {
    static std::unique_ptr<HapticDevice> device;
    return device;
}

}  // namespace

void SetDevice(std::unique_ptr<HapticDevice> device) {
    Device() = std::move(device);
}

bool Vibrate(float strength, int milliseconds) {
    HapticDevice* device = Device().get();
    if (!device || milliseconds <= 0) return false;
    // A strength of 1.7 reaches the device as 1, and -0.2 as 0.
    return device->Vibrate(std::clamp(strength, 0.0f, 1.0f), milliseconds);
}

}  // namespace Engine::Haptics
