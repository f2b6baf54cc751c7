/*
 * Maps a request path to an open file below one root folder. Find splits the path into plain
 * names, resolves them on disk and passes a file, or a folder's index.html, to OpenFile, which
 * resolves once more, opens and checks it. The outcome travels in the returned StaticFile, whose
 * status starts as 404, so an early return already means "not found". The descriptor belongs to
 * that object and moves with it. Open makes _root canonical, which the comparison in IsInside
 * relies on.
 */
#include "services/gm-server/StaticFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace GmServer {

namespace {

// Refusing a leading dot covers ".", ".." and hidden names in one test, while later dots are fine:
// "app.min.js" passes, ".env" does not.
bool IsPlainName(std::string_view segment) {
    if (segment.empty() || segment.front() == '.') return false;
    return std::all_of(segment.begin(), segment.end(), [](char c) {
        // isalnum is undefined for negative values, and where char is signed a byte such as 0xC3
        // would arrive as -61.
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~' || c == '+';
    });
}

// The segments of a path such as "/a/b.js" or "/a/" (a trailing slash names a folder), or
// nothing when one of them is not a plain name.
std::optional<std::filesystem::path> RelativePath(std::string_view urlPath, bool& folder) {
    if (urlPath.empty() || urlPath.front() != '/') return std::nullopt;
    std::filesystem::path relative;
    std::string_view rest = urlPath.substr(1);
    // "/" leaves nothing, which means the root folder itself and gives an empty relative path.
    // "/a/b/" sets `folder`, loses its last slash and yields a/b.
    folder = rest.empty() || rest.back() == '/';
    if (folder && !rest.empty()) rest.remove_suffix(1);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // Also refuses the empty segment in the middle of "/a//b".
        if (!IsPlainName(segment)) return std::nullopt;
        relative /= std::string(segment);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Only one trailing slash was taken off above, so "/a//" arrives here as "a/": a slash
        // with nothing behind it.
        if (slash != std::string_view::npos && rest.empty()) return std::nullopt;
    }
    return relative;
}

}  // namespace

// Leaves -1 in `other`, so that just one of the two objects closes the descriptor.
StaticFile::StaticFile(StaticFile&& other) noexcept
    : status(other.status),
      contentType(std::move(other.contentType)),
      location(std::move(other.location)),
      size(other.size),
      _fd(std::exchange(other._fd, -1)) {}

StaticFile& StaticFile::operator=(StaticFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed before its number is overwritten. Without the
        // self-assignment test, this would close the very descriptor being kept.
        if (_fd >= 0) close(_fd);
        status = other.status;
        contentType = std::move(other.contentType);
        location = std::move(other.location);
        size = other.size;
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

StaticFile::~StaticFile() {
    if (_fd >= 0) close(_fd);
}

// From here on the destructor closes nothing; the caller has to see to the descriptor.
int StaticFile::ReleaseFd() {
    return std::exchange(_fd, -1);
}

StaticFiles::StaticFiles(std::filesystem::path canonicalRoot) : _root(std::move(canonicalRoot)) {}

std::optional<StaticFiles> StaticFiles::Open(const std::filesystem::path& root,
                                             std::string& error) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(root, ec);
    // canonical fails for a path that does not exist, so a missing root and a root that is a file
    // get the same error.
    if (ec || !std::filesystem::is_directory(canonical, ec)) {
        error = "the web root is not a folder: " + root.string();
        return std::nullopt;
    }
    return StaticFiles(std::move(canonical));
}

// Compares whole path components, not characters. With the root /srv/web, /srv/web/a.js matches
// all of the root's parts and is inside, while /srv/web2/a.js already differs at "web2". The root
// itself counts as inside.
bool StaticFiles::IsInside(const std::filesystem::path& canonical) const {
    const auto [inRoot, inPath] =
        std::mismatch(_root.begin(), _root.end(), canonical.begin(), canonical.end());
    return inRoot == _root.end();
}

StaticFile StaticFiles::OpenFile(const std::filesystem::path& path) const {
    StaticFile found;
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    // Find has checked the folder, but the index.html in it may itself be a symlink leading out of
    // the root, so the test is repeated for the final path.
    if (ec || !IsInside(canonical)) return found;
    // The canonical path has no symlinks left; O_NOFOLLOW refuses one put there since.
    const int fd = open(canonical.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return found;
    found._fd = fd;
    struct stat info {};
    // fstat looks at the open descriptor, not the path, so type and size are those of the file
    // that will be sent. Anything but a regular file stays 404, and `found` closes the descriptor
    // when it is destroyed.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return found;
    found.status = 200;
    found.size = static_cast<uint64_t>(info.st_size);
    found.contentType = ContentType(canonical.filename().string());
    return found;
}

StaticFile StaticFiles::Find(std::string_view urlPath) const {
    StaticFile found;
    bool folder = false;
    const std::optional<std::filesystem::path> relative = RelativePath(urlPath, folder);
    if (!relative) {
        found.status = 400;
        return found;
    }
    const std::filesystem::path path = _root / *relative;
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    if (ec || !IsInside(canonical)) return found;
    if (std::filesystem::is_directory(canonical, ec)) {
        if (!folder) {
            // Relative links in its index.html resolve against the folder only with the slash.
            found.status = 301;
            found.location = std::string(urlPath) + "/";
            return found;
        }
        // A folder without an index.html ends as 404, since OpenFile cannot resolve the name.
        return OpenFile(canonical / "index.html");
    }
    // A slash after a file's name, as in "/a.js/", asks for a folder that is not there: 404.
    if (folder) return found;
    return OpenFile(canonical);
}

std::string StaticFiles::ContentType(std::string_view fileName) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> Types = {{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".css", "text/css; charset=utf-8"},
        {".ico", "image/x-icon"},
    }};
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos) {
        // Only the part from the last dot counts, in lower case: "app.min.js" is looked up as
        // ".js" and "LOGO.PNG" as ".png".
        std::string extension(fileName.substr(dot));
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const auto& [ending, type] : Types) {
            if (extension == ending) return std::string(type);
        }
    }
    return "application/octet-stream";
}

}  // namespace GmServer
