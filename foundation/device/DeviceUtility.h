#pragma once

#include <string>

namespace KorvexUtils {

// The device facts the GM client registers with.
class DeviceUtility {
public:
    // The operating system's description, as the platform gives it.
    static std::string GetDeviceOs();
    // The device model, as the platform gives it.
    static std::string GetDeviceModel();
    // A stable identifier of this installation: on this platform a random id made once and
    // kept in the user's data folder.
    static std::string GetDeviceUniqueId();
};

}  // namespace KorvexUtils
