#pragma once

#include <filesystem>

namespace TestSupport {

// A fresh folder under the system's temporary directory, removed with its content when
// the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// The project's source folder (tests run from the build tree): RICOCHET_SOURCE_DIR, else the
// folder the tests were built from.
std::filesystem::path SourceDir();

}  // namespace TestSupport
