#pragma once

#include <filesystem>
#include <string>

namespace Engine {

// What the game tells the GM service about the machine.
class Device {
public:
    // The firmware's product name, or "PC" when there is none or it is a placeholder.
    static std::string Model();
    // Model() read from another file (tests).
    static std::string ModelFrom(const std::filesystem::path& productNameFile);

    // Kernel name, release and machine, e.g. "Linux 6.1.0-18-amd64 x86_64".
    static std::string OperatingSystem();

    // A random id made once per installation and kept in the file "device-id" in
    // DataPaths::UserDataDir(); it reveals nothing about the machine. When the file cannot
    // be written the id still stays the same for the rest of the process.
    static std::string UniqueId();

    static constexpr const char* IdFileName = "device-id";
};

}  // namespace Engine
