/*
 * Answers a URL path with an open file from below one root folder, or with a status that says why
 * not. Find checks the path's spelling, resolves symlinks and turns a folder into its index.html;
 * OpenFile then opens the file, prefers a fresh ".gz" copy when the client takes gzip, and decides
 * on a 304. The StaticFile returned owns the descriptor until ReleaseFd hands it on. Files are
 * opened through OpenInside, which repeats the root check on the resolved path.
 */
#include "services/gm-server/StaticFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <utility>

namespace GmServer {

namespace {

bool IsPlainName(std::string_view segment) {
    // Refusing a leading dot shuts out "." and ".." as well as hidden files. An empty segment is
    // refused too, as in "/a//b".
    if (segment.empty() || segment.front() == '.') return false;
    return std::all_of(segment.begin(), segment.end(), [](char c) {
        // std::isalnum is undefined for a negative char, hence the cast.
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
    // "/" gives an empty path with `folder` set, which is the root itself. "/a/" gives "a" with
    // `folder` set, and "/a" gives "a" without it.
    folder = rest.empty() || rest.back() == '/';
    if (folder && !rest.empty()) rest.remove_suffix(1);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (!IsPlainName(segment)) return std::nullopt;
        relative /= std::string(segment);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // One trailing slash was removed above, so a slash with nothing after it means there were
        // two, as in "/a//".
        if (slash != std::string_view::npos && rest.empty()) return std::nullopt;
    }
    return relative;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Calls `each` with every comma-separated item of a header's value, trimmed.
template <class F>
void ForEachItem(std::string_view value, F each) {
    // Empty items are skipped: "gzip,,br" gives two. Commas split even inside quotes, so the tags
    // EntityTag writes must stay free of them.
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        if (const std::string_view item = Trim(value.substr(0, comma)); !item.empty()) each(item);
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
}

// Whether Accept-Encoding takes gzip: named ("gzip", "x-gzip") or by "*", with a q above 0;
// a gzip named with q=0 refuses it whatever "*" says.
bool AcceptsGzip(std::string_view acceptEncoding) {
    // "gzip;q=0, *" gives `named` without `namedOk`, so the answer is no although "*" is fine.
    // "br, *;q=0.5" does not name gzip, so "*" decides and the answer is yes. An empty header
    // gives no.
    bool named = false, namedOk = false, anyOk = false;
    ForEachItem(acceptEncoding, [&](std::string_view item) {
        const std::size_t semicolon = item.find(';');
        const std::string_view coding = Trim(item.substr(0, semicolon));
        bool ok = true;
        if (semicolon != std::string_view::npos) {
            const std::string_view parameter = Trim(item.substr(semicolon + 1));
            if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
                parameter[1] == '=') {
                // q is 0 only when every digit given is 0 ("0", "0.0", "0.000").
                ok = parameter.substr(2).find_first_not_of("0.") != std::string_view::npos;
            }
        }
        if (EqualsIgnoringCase(coding, "gzip") || EqualsIgnoringCase(coding, "x-gzip")) {
            named = true;
            namedOk = namedOk || ok;
        } else if (coding == "*") {
            anyOk = anyOk || ok;
        }
    });
    return named ? namedOk : anyOk;
}

// If-None-Match: "*", or a list of tags compared weakly (a W/ prefix is ignored).
bool MatchesTag(std::string_view ifNoneMatch, std::string_view etag) {
    bool match = false;
    ForEachItem(ifNoneMatch, [&](std::string_view tag) {
        if (tag.starts_with("W/")) tag.remove_prefix(2);
        // The quotes are part of the tag on both sides: W/"ff-1" matches an `etag` of "ff-1" with
        // its quotes, not a bare ff-1.
        match = match || tag == "*" || tag == etag;
    });
    return match;
}

// Indexed by tm_wday and tm_mon, which count from Sunday and January as 0, so the order must stay.
// ParseHttpDate also takes the month's number from its place here.
constexpr std::array<const char*, 7> Days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Sun, 06 Nov 1994 08:49:37 GMT", whatever the process's locale.
std::string HttpDate(std::time_t t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", Days[utc.tm_wday],
                  utc.tm_mday, Months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

// The time of an IMF-fixdate as HttpDate writes it; nothing for any other form (the obsolete
// forms are not worth a 304: the file is simply sent).
std::optional<std::time_t> ParseHttpDate(std::string_view text) {
    text = Trim(text);
    // The fixed length is checked first, because the code below reads at fixed offsets: the day at
    // 5, the month at 8, the year at 12, the time at 17, 20 and 23.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT")
        return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length, int& out) {
        const char* first = text.data() + at;
        // std::from_chars skips no spaces and must use up the whole field, so a day written " 6"
        // is refused where "06" is taken.
        const auto [end, ec] = std::from_chars(first, first + length, out);
        return ec == std::errc() && end == first + length;
    };
    std::tm utc{};
    int month = -1;
    for (std::size_t m = 0; m < Months.size(); ++m)
        if (text.substr(8, 3) == Months[m]) month = static_cast<int>(m);
    if (month < 0 || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' || text[19] != ':' ||
        text[22] != ':' || !number(5, 2, utc.tm_mday) || !number(12, 4, utc.tm_year) ||
        !number(17, 2, utc.tm_hour) || !number(20, 2, utc.tm_min) || !number(23, 2, utc.tm_sec))
        return std::nullopt;
    utc.tm_mon = month;
    // tm_year counts from 1900, so 1994 becomes 94. timegm reads the fields as UTC, where mktime
    // would apply the local time zone; the weekday's name plays no part.
    utc.tm_year -= 1900;
    return timegm(&utc);
}

// Strong, from what changes when the file does: its size and modification time.
std::string EntityTag(const struct stat& info, bool gzip) {
    // The time is in nanoseconds, so two writes within one second can still differ. A file of 255
    // bytes changed at exactly 1 s gets "ff-3b9aca00", quotes included; the "-gz" ending keeps the
    // packed copy's tag apart from the plain file's.
    char text[80];
    std::snprintf(text, sizeof text, "\"%llx-%llx%s\"",
                  static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(info.st_mtim.tv_nsec),
                  gzip ? "-gz" : "");
    return text;
}

// Seconds decide, and nanoseconds only when those are equal. Equal times count as not older, so a
// copy given its file's own time is still used.
bool NotOlder(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                                : a.st_mtim.tv_nsec >= b.st_mtim.tv_nsec;
}

}  // namespace

// The source is left with -1, so only one of the two objects closes the descriptor.
StaticFile::StaticFile(StaticFile&& other) noexcept
    : status(other.status),
      contentType(std::move(other.contentType)),
      location(std::move(other.location)),
      size(other.size),
      gzip(other.gzip),
      etag(std::move(other.etag)),
      lastModified(std::move(other.lastModified)),
      _fd(std::exchange(other._fd, -1)) {}

StaticFile& StaticFile::operator=(StaticFile&& other) noexcept {
    // Without this check a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (_fd >= 0) close(_fd);
        status = other.status;
        contentType = std::move(other.contentType);
        location = std::move(other.location);
        size = other.size;
        gzip = other.gzip;
        etag = std::move(other.etag);
        lastModified = std::move(other.lastModified);
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

StaticFile::~StaticFile() {
    if (_fd >= 0) close(_fd);
}

// The caller must close what it gets; the destructor then finds -1 and does nothing. It returns -1
// when there is no descriptor.
int StaticFile::ReleaseFd() {
    return std::exchange(_fd, -1);
}

std::vector<std::pair<std::string, std::string>> StaticFile::Headers() const {
    // `etag` and `lastModified` are filled by OpenFile, for a 200 and a 304 alike. "no-cache" lets
    // a client keep its copy but makes it ask again before each use, which is what leads to the
    // 304. "Vary" is needed because the body depends on Accept-Encoding.
    std::vector<std::pair<std::string, std::string>> headers = {
        {"ETag", etag},
        {"Last-Modified", lastModified},
        {"Cache-Control", "no-cache"},
        {"Vary", "Accept-Encoding"},
    };
    // A 304 has no body, so the headers that describe one are left out.
    if (status == 200) {
        headers.emplace_back("Content-Type", contentType);
        headers.emplace_back("X-Content-Type-Options", "nosniff");
        if (gzip) headers.emplace_back("Content-Encoding", "gzip");
    }
    return headers;
}

StaticFiles::StaticFiles(std::filesystem::path canonicalRoot) : _root(std::move(canonicalRoot)) {}

std::optional<StaticFiles> StaticFiles::Open(const std::filesystem::path& root,
                                             std::string& error) {
    std::error_code ec;
    // IsInside compares against this path part by part, so it must be absolute and free of
    // symlinks; canonical also fails when the folder does not exist.
    std::filesystem::path canonical = std::filesystem::canonical(root, ec);
    if (ec || !std::filesystem::is_directory(canonical, ec)) {
        error = "the web root is not a folder: " + root.string();
        return std::nullopt;
    }
    return StaticFiles(std::move(canonical));
}

// Whole path parts are compared, not characters: with the root "/srv/web", "/srv/web/a.js" is
// inside and "/srv/web2/a.js" is not. The root itself counts as inside.
bool StaticFiles::IsInside(const std::filesystem::path& canonical) const {
    const auto [inRoot, inPath] =
        std::mismatch(_root.begin(), _root.end(), canonical.begin(), canonical.end());
    return inRoot == _root.end();
}

// Returns a descriptor the caller must close, or -1. `info` and `canonical` are to be used only
// after success.
int StaticFiles::OpenInside(const std::filesystem::path& path, struct stat& info,
                            std::filesystem::path& canonical) const {
    std::error_code ec;
    canonical = std::filesystem::canonical(path, ec);
    if (ec || !IsInside(canonical)) return -1;
    // The canonical path has no symlinks left; O_NOFOLLOW refuses one put there since.
    const int fd = open(canonical.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    // Asked of the open descriptor and not of the path, so size and time belong to the very file
    // that will be sent, even if the name is given to another file meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

StaticFile StaticFiles::OpenFile(const std::filesystem::path& path,
                                 const StaticRequest& request) const {
    StaticFile found;
    struct stat info {};
    std::filesystem::path canonical;
    const int fd = OpenInside(path, info, canonical);
    if (fd < 0) return found;
    found._fd = fd;
    found.status = 200;
    found.size = static_cast<uint64_t>(info.st_size);
    // Taken from the plain file's name, so "app.js" sent from "app.js.gz" is still JavaScript,
    // with gzip named only as its encoding.
    found.contentType = ContentType(canonical.filename().string());
    found.lastModified = HttpDate(info.st_mtim.tv_sec);
    found.etag = EntityTag(info, false);
    if (AcceptsGzip(request.acceptEncoding)) {
        // A copy older than the file is stale (the file changed since the build made it).
        struct stat packed {};
        std::filesystem::path packedPath;
        // The copy passes the same checks as the file, so a ".gz" link that leads out of the root
        // is not followed. Without a usable copy the plain file is sent.
        const int gz = OpenInside(canonical.string() + ".gz", packed, packedPath);
        if (gz >= 0 && NotOlder(packed, info)) {
            // The plain file's descriptor is closed and the copy's takes its place. `lastModified`
            // stays that of the plain file, which the If-Modified-Since check also goes by.
            close(std::exchange(found._fd, gz));
            found.gzip = true;
            found.size = static_cast<uint64_t>(packed.st_size);
            found.etag = EntityTag(packed, true);
        } else if (gz >= 0) {
            close(gz);
        }
    }
    // If-None-Match decides when sent; If-Modified-Since only without it.
    const std::optional<std::time_t> since = ParseHttpDate(request.ifModifiedSince);
    // This must come after the choice of copy, since the tag compared is that of the copy to be
    // sent. Dates are compared in whole seconds, as the header carries no fraction. A date that
    // could not be parsed gives no 304.
    if (!request.ifNoneMatch.empty() ? MatchesTag(request.ifNoneMatch, found.etag)
                                     : since && info.st_mtim.tv_sec <= *since) {
        found.status = 304;
        // Nothing will be read for a 304, so the descriptor is closed now; releasing it first
        // keeps the destructor from closing it again.
        close(found.ReleaseFd());
        found.size = 0;
    }
    return found;
}

StaticFile StaticFiles::Find(std::string_view urlPath, const StaticRequest& request) const {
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
    // A path that does not exist and one that leads out of the root get the same answer, so the
    // client cannot tell them apart.
    if (ec || !IsInside(canonical)) return found;
    if (std::filesystem::is_directory(canonical, ec)) {
        if (!folder) {
            // Relative links in its index.html resolve against the folder only with the slash.
            found.status = 301;
            // `urlPath` has passed RelativePath, so it holds plain names and slashes only and can
            // go into the header as it is: "/game" becomes "/game/".
            found.location = std::string(urlPath) + "/";
            return found;
        }
        return OpenFile(canonical / "index.html", request);
    }
    // A trailing slash names a folder, so "/app.js/" does not find the file "app.js".
    if (folder) return found;
    return OpenFile(canonical, request);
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
    // Only the last ending counts, in any case: "Main.JS" is JavaScript, while "app.js.gz" and a
    // name without a dot fall through to plain bytes. With "nosniff" in Headers a browser goes by
    // this type, so a new kind of web file needs an entry above.
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos) {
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
