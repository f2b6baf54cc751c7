#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace GmServer {

// What a GET or HEAD says about the copy the browser keeps and the encodings it takes.
struct StaticRequest {
    std::string_view acceptEncoding;
    std::string_view ifNoneMatch;
    std::string_view ifModifiedSince;
};

// The answer to a GET or HEAD of a static file. With status 200 it holds the file open
// (closed when it goes, unless taken with ReleaseFd): the file itself, or its precompressed
// "NAME.gz" beside it when the browser takes gzip and that copy is not older than the file.
class StaticFile {
public:
    StaticFile() = default;
    StaticFile(StaticFile&& other) noexcept;
    StaticFile& operator=(StaticFile&& other) noexcept;
    ~StaticFile();

    int status = 404;  // 200; 304 (the browser's copy is current); 301 for a folder named
                       // without its slash; 400; 404
    std::string contentType;
    std::string location;  // with 301: the folder's path with its slash
    uint64_t size = 0;     // of what is sent
    bool gzip = false;     // what is sent is the gzip copy
    std::string etag;      // with 200 and 304: of what is sent (the copies' tags differ)
    std::string lastModified;

    // The headers of a 200 or 304: type, encoding, validators, Vary and revalidation.
    std::vector<std::pair<std::string, std::string>> Headers() const;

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
// folder gives its index.html; there are no listings. Every file is revalidated on each use
// (no-cache) against its ETag (size and modification time) or Last-Modified, answered 304
// when the browser's copy is current.
class StaticFiles {
public:
    // Nothing, with `error` set, when the root is not a folder.
    static std::optional<StaticFiles> Open(const std::filesystem::path& root, std::string& error);

    StaticFile Find(std::string_view urlPath, const StaticRequest& request = {}) const;
    const std::filesystem::path& Root() const { return _root; }

    // By the name's extension; application/octet-stream for any other.
    static std::string ContentType(std::string_view fileName);

private:
    explicit StaticFiles(std::filesystem::path canonicalRoot);
    bool IsInside(const std::filesystem::path& canonical) const;
    StaticFile OpenFile(const std::filesystem::path& path, const StaticRequest& request) const;
    // The open regular file inside the root at `path` (and its canonical path), or -1.
    int OpenInside(const std::filesystem::path& path, struct stat& info,
                   std::filesystem::path& canonical) const;

    std::filesystem::path _root;
};

}  // namespace GmServer
