/*
 * Makes a uniquely named folder on construction and removes it on destruction, with an empty path
 * marking that none was made.
 */
#include "app/ThrowawayDataDir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace App {

ThrowawayDataDir::ThrowawayDataDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "ricochet-data-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        _error = "no throwaway data folder in " + base.string() + ": " + std::strerror(errno);
        return;
    }
    _path = pattern;
}

ThrowawayDataDir::~ThrowawayDataDir() {
    if (_path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

}  // namespace App
