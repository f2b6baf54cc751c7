/*
 * Describes the machine by its firmware product name and its kernel, and keeps a random id for the
 * installation. Model reads the firmware file on each call and swaps a placeholder for a fixed
 * name. UniqueId looks first in its static cache, then in the id file, and makes and stores a new
 * id only when neither serves. The cache belongs to one data folder, so a change of folder leads
 * back to the file.
 */
#include "engine/platform/Device.h"

#include <strings.h>
#include <sys/utsname.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string_view>

#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {

// The result is a view into the argument, which must outlive it; text of blanks alone gives an
// empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The lengths are compared first because a view has no terminator to stop at. Only a whole match
// counts, in any case: "UNKNOWN" is a placeholder, "Unknown Board" is not.
bool IsPlaceholder(std::string_view name) {
    for (const char* placeholder : {"To be filled by O.E.M.", "System Product Name",
                                    "Default string", "Not Applicable", "None", "Unknown"})
        if (name.size() == std::strlen(placeholder) &&
            strncasecmp(name.data(), placeholder, name.size()) == 0)
            return true;
    return name.empty();
}

// A file that cannot be opened gives nothing, an empty one gives an empty string; UniqueId warns
// only in the second case.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 8-4-4-4-12 lower-case hex digits.
bool IsWellFormedId(std::string_view id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        // Upper-case digits fail the test below, so a stored id that has them is replaced by a new
        // one.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = id[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// A random (version 4) UUID.
std::string NewId() {
    std::random_device random;
    std::uint8_t bytes[16];
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    // The high half of byte 6 becomes the version, 4, and the top two bits of byte 8 the variant,
    // binary 10: 0xAB turns into 0x4B here, and 0xFF into 0xBF on the next line.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) {
        // Two digits a byte, so the dashes fall after 8, 12, 16 and 20 digits, the shape
        // IsWellFormedId accepts.
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += kHex[bytes[i] >> 4];
        id += kHex[bytes[i] & 0x0F];
    }
    return id;
}

// Writes through a temporary file and a rename, so that a crash leaves the old file or
// the new one, never half of it.
bool Store(const std::filesystem::path& file, const std::string& id, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // It lies in the same folder as the target, since a rename cannot cross file systems.
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << id << '\n';
        // Flushing brings out a buffered write error, such as a full disk, before the old file is
        // replaced.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        error = ec.message();
        // This call overwrites `ec`, so the message is taken first.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace

std::string Device::Model() {
    return ModelFrom("/sys/devices/virtual/dmi/id/product_name");
}

std::string Device::ModelFrom(const std::filesystem::path& productNameFile) {
    const auto text = ReadFile(productNameFile);
    // `name` points into `text`, which has to stay alive until the return.
    const std::string_view name = text ? Trim(*text) : std::string_view();
    return IsPlaceholder(name) ? "PC" : std::string(name);
}

std::string Device::OperatingSystem() {
    utsname names{};
    if (uname(&names) != 0) return "Linux";
    return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

std::string Device::UniqueId() {
    // The id of the data folder asked for last; a new folder is read again.
    static std::filesystem::path folder;
    static std::string id;
    const std::filesystem::path current = DataPaths::UserDataDir();
    if (!id.empty() && current == folder) return id;
    folder = current;
    const std::filesystem::path file = folder / IdFileName;
    const auto stored = ReadFile(file);
    if (stored && IsWellFormedId(Trim(*stored))) {
        id = std::string(Trim(*stored));
        return id;
    }
    if (stored)
        Log::Warning("Device: " + file.string() + " does not hold a device id; making a new one");
    // The id enters the cache before it is stored, so later calls for this folder return it even
    // when the write fails.
    id = NewId();
    std::string error;
    if (!Store(file, id, error))
        Log::Warning("Device: cannot keep the device id in " + file.string() + ": " + error +
                     "; the id holds for this run only");
    return id;
}

}  // namespace Engine
