/*
 * Forwards each device query straight to the engine's platform layer, keeping no copy and leaving
 * the strings unchanged.
 */
#include "foundation/device/DeviceUtility.h"

#include "engine/platform/Device.h"

namespace KorvexUtils {

std::string DeviceUtility::GetDeviceOs() {
    return Engine::Device::OperatingSystem();
}

std::string DeviceUtility::GetDeviceModel() {
    return Engine::Device::Model();
}

std::string DeviceUtility::GetDeviceUniqueId() {
    return Engine::Device::UniqueId();
}

}  // namespace KorvexUtils
