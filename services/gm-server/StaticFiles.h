#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace GmServer {

// The answer to a GET or HEAD of a static file. With status 200 it holds the file open
// (closed when it goes, unless taken with ReleaseFd).
class StaticFile {
public:
    StaticFile() = default;
    StaticFile(StaticFile&& other) noexcept;
    StaticFile& operator=(StaticFile&& other) noexcept;
    ~StaticFile();

    int status = 404;  // 200; 301 for a folder named without its slash; 400; 404
    std::string contentType;
    std::string location;  // with 301: the folder's path with its slash
    uint64_t size = 0;

    int Fd() const { return _fd; }
    int ReleaseFd();

private:
    friend class StaticFiles;
    int _fd = -1;
};

// A folder served read-only at "/". The request's path is outside input, so it is taken only
// when it starts with '/' and every segment is a plain name (letters, digits and - _ . ~ +,
// not beginning with a dot): "..", percent-escapes, backslashes, NUL and absolute URLs are
// refused (400) before anything touches the file system. A file is served only when its
// canonical path, symlinks resolved, lies inside the root's canonical path (else 404). A
// folder gives its index.html; there are no listings.
class StaticFiles {
public:
    // Nothing, with `error` set, when the root is not a folder.
    static std::optional<StaticFiles> Open(const std::filesystem::path& root, std::string& error);

    StaticFile Find(std::string_view urlPath) const;
    const std::filesystem::path& Root() const { return _root; }

    // By the name's extension; application/octet-stream for any other.
    static std::string ContentType(std::string_view fileName);

private:
    explicit StaticFiles(std::filesystem::path canonicalRoot);
    bool IsInside(const std::filesystem::path& canonical) const;
    StaticFile OpenFile(const std::filesystem::path& path) const;

    std::filesystem::path _root;
};

}  // namespace GmServer
