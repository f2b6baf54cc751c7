#include "tests/support/TempDir.h"

#include <cstdlib>
#include <random>
#include <string>

namespace TestSupport {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        _path = base / ("ricochet-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(_path)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(_path, ec);
}

std::filesystem::path SourceDir() {
    if (const char* dir = std::getenv("RICOCHET_SOURCE_DIR")) return dir;
    return RICOCHET_BUILT_FROM;
}

}  // namespace TestSupport
