/*
 * Checks how a folder of web files is served, first by calling StaticFiles directly and then
 * through the running server over HTTPS. WebRoot lays out the folder and the files around it, and
 * PackedRoot adds gzip copies and opens it. The direct tests look at the status, headers, size and
 * open descriptor of what Find() returns. The tests over HTTPS repeat the main cases with a real
 * client and share the list of hostile paths with the direct ones.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/StrictJson.h"
#include "services/gm-server/StaticFiles.h"
#include "tests/services/gm-server/GmServerProcess.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using GmServer::StaticFile;
using GmServer::StaticFiles;
using GmServerTests::GmServerProcess;

// The content of the files that must not be served, so a test can look for it in a reply whatever
// path led there.
constexpr const char* Secret = "outside the web root";

// Replaces a file that exists. The stream is a temporary and closes at the end of its statement,
// so the text can be read back as soon as this returns.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Reads from the descriptor's current position until the end or an error. Appending by length
// keeps zero bytes, which the wasm content has.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// A web root "web" with a page, a sub-folder with its own index, a folder without one and
// symlinks inside and out; beside it, files a request must never reach: "secret.txt" and
// "web2/secret.txt" (whose folder's name starts like the root's).
class WebRoot {
public:
    WebRoot() {
        root = dir.path() / "web";
        Write(root / "index.html", "<!doctype html><title>page</title>");
        Write(root / "ricochet.js", "var Module = {};");
        Write(root / "gm.json", R"({"gameId":42,"secretKey":"k"})");
        Write(root / "sub" / "index.html", "sub page");
        Write(root / "sub" / "style.css", "body{}");
        fs::create_directories(root / "empty");
        // Several MB, as the game's wasm is, so the file goes out in many reads.
        wasm.reserve(5u << 20);
        // Gives 5 << 20 = 5242880 bytes: 0, 138, 25 and so on, repeating after 251. As 251 does
        // not divide 4096, neighbouring blocks of 4096 bytes differ, and a block sent twice in a
        // row or swapped with the next one shows.
        for (std::size_t i = 0; wasm.size() < (5u << 20); ++i)
            wasm += static_cast<char>((i * 7919) % 251);
        Write(root / "ricochet.wasm", wasm);
        Write(dir.path() / "secret.txt", Secret);
        Write(dir.path() / "web2" / "secret.txt", Secret);
        Write(root / ".hidden", Secret);
        // A relative target is resolved from the link's own folder: this one stays in the root and
        // must be served, the links after it lead out and must not.
        fs::create_symlink("ricochet.js", root / "inside-link.js");
        fs::create_symlink(dir.path() / "secret.txt", root / "outside-link.txt");
        // The target's full path begins with the text of the root's path ("web2" after "web"), so
        // comparing the two as plain text would wrongly count it as inside.
        fs::create_symlink("../web2/secret.txt", root / "sibling-link.txt");
        fs::create_symlink("..", root / "up");
        fs::create_directory_symlink(dir.path() / "web2", root / "sub" / "out");
    }

    TestSupport::TempDir dir;
    fs::path root;
    std::string wasm;
};

// Paths that try to leave the root or to reach a file that is not the page's.
std::vector<std::string> TraversalAttempts(const fs::path& outside) {
    // Some of these would end at a page inside the root, such as "/sub/../index.html" or
    // "/index%2ehtml", and are to be refused all the same: the form of the path is enough. The
    // others use encoded dots and slashes, backslashes, an encoded zero byte, absolute paths or
    // the symlinks that lead out.
    return {
        "/../secret.txt",
        "/sub/../../secret.txt",
        "/sub/../index.html",
        "/./index.html",
        "/%2e%2e/secret.txt",
        "/%2E%2E/secret.txt",
        "/..%2fsecret.txt",
        "/sub%2f..%2f..%2fsecret.txt",
        "/%2e%2e%2f%2e%2e%2fetc%2fpasswd",
        "/index%2ehtml",
        "/..\\secret.txt",
        "/sub\\..\\..\\secret.txt",
        "/index.html%00.png",
        "/%00",
        "//etc/passwd",
        (outside / "secret.txt").string(),
        "http://127.0.0.1/../secret.txt",
        "secret.txt",
        "/outside-link.txt",
        "/sibling-link.txt",
        "/up/secret.txt",
        "/up/web2/secret.txt",
        "/sub/out/secret.txt",
        "/.hidden",
        "/sub/.",
        "/sub/..",
        "/index.html/",
        "/sub//index.html",
    };
}

TEST(StaticFiles, ServesFilesFoldersIndexAndTypes) {
    WebRoot web;
    std::string error;
    const auto files = StaticFiles::Open(web.root, error);
    ASSERT_TRUE(files) << error;
    const struct {
        const char* path;
        const char* type;
        std::string content;
    } cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html><title>page</title>"},
        {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>page</title>"},
        {"/ricochet.js", "text/javascript; charset=utf-8", "var Module = {};"},
        {"/inside-link.js", "text/javascript; charset=utf-8", "var Module = {};"},
        {"/gm.json", "application/json", R"({"gameId":42,"secretKey":"k"})"},
        {"/sub/", "text/html; charset=utf-8", "sub page"},
        {"/sub/style.css", "text/css; charset=utf-8", "body{}"},
        {"/ricochet.wasm", "application/wasm", web.wasm},
    };
    for (const auto& c : cases) {
        const StaticFile file = files->Find(c.path);
        // The checks below need an open file, so another status ends the test here.
        ASSERT_EQ(file.status, 200) << c.path;
        EXPECT_EQ(file.contentType, c.type) << c.path;
        EXPECT_EQ(file.size, c.content.size()) << c.path;
        // Compared inside EXPECT_TRUE, so a mismatch prints the path and not two texts of 5 MB.
        EXPECT_TRUE(ReadAll(file.Fd()) == c.content) << c.path;
    }
    // Without the redirect a browser at "/sub" would resolve the page's relative link "style.css"
    // to "/style.css" instead of "/sub/style.css".
    const StaticFile folder = files->Find("/sub");
    EXPECT_EQ(folder.status, 301);
    EXPECT_EQ(folder.location, "/sub/");
    // "/empty/" is a real folder without an index and gets no listing; "/ricochet.js/" is a real
    // file asked for as if it were a folder.
    for (const char* missing : {"/empty/", "/nothing.html", "/sub/nothing/", "/ricochet.js/"}) {
        const StaticFile file = files->Find(missing);
        EXPECT_EQ(file.status, 404) << missing;
        // A negative descriptor means that no file was opened for the refused path.
        EXPECT_LT(file.Fd(), 0) << missing;
    }
}

TEST(StaticFiles, RefusesEveryPathThatCouldLeaveTheRoot) {
    WebRoot web;
    std::string error;
    const auto files = StaticFiles::Open(web.root, error);
    ASSERT_TRUE(files) << error;
    auto attempts = TraversalAttempts(web.dir.path());
    attempts.push_back("");
    // The length is given because a string made from the literal alone would stop at the zero
    // byte: 11 characters of "/index.html", the zero and 4 of ".png" make 16. Cut short, this
    // would be the plain page and the next one "/", both served with 200.
    attempts.push_back(std::string("/index.html\0.png", 16));
    attempts.push_back(std::string("/\0/../secret.txt", 16));
    for (const std::string& path : attempts) {
        const StaticFile file = files->Find(path);
        // Either status will do: what matters is that the path is refused and nothing is opened.
        EXPECT_TRUE(file.status == 400 || file.status == 404) << path << ": " << file.status;
        EXPECT_LT(file.Fd(), 0) << path;
    }
}

// Open() gives no object both for a root that is a file and for one that does not exist; the
// reason is checked for the file.
TEST(StaticFiles, TheRootMustBeAFolder) {
    WebRoot web;
    std::string error;
    EXPECT_FALSE(StaticFiles::Open(web.root / "index.html", error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    EXPECT_FALSE(StaticFiles::Open(web.dir.path() / "none", error));
}

// The extension counts without regard to case, and a name without a dot has none, even when the
// whole name is "html". Names that match no special type fall back to application/octet-stream.
TEST(StaticFiles, ContentTypeByExtension) {
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"a.html", "text/html; charset=utf-8"},
        {"A.HTML", "text/html; charset=utf-8"},
        {"r.wasm", "application/wasm"},
        {"r.data", "application/octet-stream"},
        {"f.ico", "image/x-icon"},
        {"p.png", "image/png"},
        {"x.exe", "application/octet-stream"},
        {"html", "application/octet-stream"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StaticFiles::ContentType(c.name), c.type) << c.name;
}

// The page's script and, beside it, a precompressed copy as the build makes it (the bytes
// need not be real gzip here: they are sent as they are).
struct PackedRoot {
    // WebRoot has written the pages before this body runs, so the copies are not older than their
    // files and count as current.
    PackedRoot() {
        Write(web.root / "ricochet.js.gz", packed);
        Write(web.root / "sub" / "index.html.gz", "packed sub page");
        files = StaticFiles::Open(web.root, error);
    }
    WebRoot web;
    // The space after \x8b also ends the escape: a hex digit in its place would be read as part of
    // the number.
    std::string packed = "\x1f\x8b packed script";
    std::string error;
    // Empty when the folder could not be opened; the tests check it first and print `error`.
    std::optional<StaticFiles> files;
};

// Stands in for a browser's request headers. The two validators stay empty unless a test is about
// revisits.
StaticFile FindWith(const StaticFiles& files, std::string_view path, std::string_view accept,
                    std::string_view ifNoneMatch = {}, std::string_view ifModifiedSince = {}) {
    return files.Find(path, GmServer::StaticRequest{accept, ifNoneMatch, ifModifiedSince});
}

// Gives the first header with exactly this name. The "(none)" result keeps a header that is absent
// apart from one that is there with an empty value.
std::string Header(const StaticFile& file, const std::string& name) {
    for (const auto& [key, value] : file.Headers())
        if (key == name) return value;
    return "(none)";
}

TEST(StaticFiles, TheGzipCopyGoesToABrowserThatTakesGzipAndOnlyWhileItIsCurrent) {
    PackedRoot site;
    ASSERT_TRUE(site.files) << site.error;
    // A quality of 0 refuses an encoding however it is written, and in "*, gzip;q=0" the entry
    // that names gzip wins over the wildcard. Case does not matter, and x-gzip is the old name for
    // gzip.
    const struct {
        const char* accept;
        bool gzip;
    } cases[] = {
        {"gzip, deflate, br", true},
        {"GZIP", true},
        {"deflate, gzip;q=0.5", true},
        {"*", true},
        {"x-gzip", true},
        {"", false},
        {"br", false},
        {"identity", false},
        {"gzip;q=0", false},
        {"gzip; q=0.000", false},
        {"*, gzip;q=0", false},
    };
    for (const auto& c : cases) {
        const StaticFile file = FindWith(*site.files, "/ricochet.js", c.accept);
        ASSERT_EQ(file.status, 200) << c.accept;
        EXPECT_EQ(file.gzip, c.gzip) << c.accept;
        EXPECT_TRUE(ReadAll(file.Fd()) == (c.gzip ? site.packed : "var Module = {};")) << c.accept;
        // 16 is the length of "var Module = {};".
        EXPECT_EQ(file.size, c.gzip ? site.packed.size() : 16u) << c.accept;
        EXPECT_EQ(Header(file, "Content-Encoding"), c.gzip ? "gzip" : "(none)") << c.accept;
        // Expected on the plain answer too: a shared cache must learn from either one that the
        // answer depends on the request's Accept-Encoding.
        EXPECT_EQ(Header(file, "Vary"), "Accept-Encoding") << c.accept;
        EXPECT_EQ(Header(file, "Content-Type"), "text/javascript; charset=utf-8") << c.accept;
    }
    const StaticFile plain = FindWith(*site.files, "/ricochet.js", "");
    const StaticFile packed = FindWith(*site.files, "/ricochet.js", "gzip");
    EXPECT_NE(plain.etag, packed.etag) << "two representations, two tags";
    EXPECT_EQ(plain.lastModified, packed.lastModified);
    EXPECT_TRUE(FindWith(*site.files, "/sub/", "gzip").gzip) << "a folder's index too";
    EXPECT_FALSE(FindWith(*site.files, "/gm.json", "gzip").gzip) << "no copy, the file itself";

    // The file changed after the build made its copy: the stale copy is not sent.
    const auto now = fs::last_write_time(site.web.root / "ricochet.js");
    // Setting the time to 5 seconds before the script's makes the copy stale without a wait and
    // whatever the precision of the file system's clock.
    fs::last_write_time(site.web.root / "ricochet.js.gz", now - std::chrono::seconds(5));
    const StaticFile stale = FindWith(*site.files, "/ricochet.js", "gzip");
    EXPECT_FALSE(stale.gzip);
    EXPECT_TRUE(ReadAll(stale.Fd()) == "var Module = {};");
}

TEST(StaticFiles, ABrowserWithTheCurrentCopyGetsA304ByTagOrDate) {
    PackedRoot site;
    ASSERT_TRUE(site.files) << site.error;
    const StaticFile first = FindWith(*site.files, "/ricochet.js", "gzip");
    ASSERT_EQ(first.status, 200);
    ASSERT_FALSE(first.etag.empty());
    ASSERT_FALSE(first.lastModified.empty());
    const std::string tag = first.etag, date = first.lastModified;
    // If-None-Match may hold a weak tag, a list or "*", and one match is enough. A date that
    // cannot be read, such as "yesterday", is passed over and the file is sent in full.
    const struct {
        std::string ifNoneMatch, ifModifiedSince, accept;
        int status;
    } cases[] = {
        {tag, "", "gzip", 304},
        {"W/" + tag, "", "gzip", 304},
        {"\"other\", " + tag, "", "gzip", 304},
        {"*", "", "gzip", 304},
        {"\"other\"", "", "gzip", 200},
        {tag, "", "", 200},  // the tag of the gzip copy does not stand for the file itself
        {"", date, "gzip", 304},
        {"", "Sat, 01 Jan 2000 00:00:00 GMT", "gzip", 200},
        {"", "yesterday", "gzip", 200},
        {"\"other\"", date, "gzip", 200},  // the tag decides when there is one
    };
    for (const auto& c : cases) {
        const StaticFile file =
            FindWith(*site.files, "/ricochet.js", c.accept, c.ifNoneMatch, c.ifModifiedSince);
        EXPECT_EQ(file.status, c.status) << c.ifNoneMatch << " | " << c.ifModifiedSince;
        // A 304 sends no content, so nothing is open and the size is 0, but it repeats the tag
        // that the browser's copy goes by.
        if (file.status == 304) {
            EXPECT_LT(file.Fd(), 0);
            EXPECT_EQ(file.size, 0u);
            EXPECT_EQ(Header(file, "ETag"), tag);
            EXPECT_EQ(Header(file, "Content-Type"), "(none)");
        }
    }
    // A new build: the old tag no longer matches.
    Write(site.web.root / "ricochet.js", "var Module = {changed: true};");
    // Written after the script, so the copy is again not older than its file and is the one that
    // gets sent.
    Write(site.web.root / "ricochet.js.gz", "\x1f\x8b packed again");
    const StaticFile changed = FindWith(*site.files, "/ricochet.js", "gzip", tag);
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.etag, tag);
}

// The program with --web-root, over HTTPS: the page and the GM calls on one origin.
class GmServerWebRoot : public ::testing::Test {
protected:
    // The server reads the folder that `web` has filled. The client trusts the certificate
    // authority the server's own files name, so verification stays on as it would in a browser.
    GmServerWebRoot() : server("", {"--web-root", web.root.string()}) {
        client.set_ca_cert_path(server.Certificates().caFile.string());
        client.enable_server_certificate_verification(true);
        client.set_url_encode(false);  // the paths go out exactly as written
        client.set_keep_alive(true);
    }

    // The order of these members matters: `server` takes its folder from `web`, and `client` takes
    // its port from `server`.
    WebRoot web;
    GmServerProcess server;
    httplib::SSLClient client{"127.0.0.1", server.Port()};
};

TEST_F(GmServerWebRoot, ServesThePageBesideTheService) {
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    const auto wasm = client.Get("/ricochet.wasm");
    ASSERT_TRUE(wasm) << httplib::to_string(wasm.error());
    EXPECT_EQ(wasm->status, 200);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    // no-cache lets a browser keep the file but makes it ask again before each use, which is where
    // the tags and the 304 answers come in.
    EXPECT_EQ(wasm->get_header_value("Cache-Control"), "no-cache");
    EXPECT_TRUE(wasm->body == web.wasm) << wasm->body.size() << " bytes";

    const auto index = client.Get("/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 200);
    EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(index->body, "<!doctype html><title>page</title>");

    // HEAD must announce the same length as GET, here 5242880, and send no body.
    const auto head = client.Head("/ricochet.wasm");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(web.wasm.size()));
    EXPECT_EQ(head->get_header_value("Content-Type"), "application/wasm");
    EXPECT_TRUE(head->body.empty());

    const auto missing = client.Get("/nothing.js");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // The client does not follow redirects unless told to, so the 301 itself can be checked.
    const auto folder = client.Get("/sub");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->status, 301);
    EXPECT_EQ(folder->get_header_value("Location"), "/sub/");
    // The page's files can only be read: another method gets 405 with the permitted ones listed in
    // Allow.
    const auto posted = client.Post("/index.html", "a=b", "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405);
    EXPECT_EQ(posted->get_header_value("Allow"), "GET, HEAD");

    // The service keeps /gm, whose calls now come from the page's own origin.
    const auto init = server.Post("/gm/initialize", [&] {
        auto common = server.CommonFields();
        common.emplace_back("deviceId", "d1");
        return common;
    }());
    EXPECT_EQ(init.statusCode, 200) << init.error;
    std::string error;
    const auto reply = Engine::StrictJson::Read(init.body, "reply", error);
    ASSERT_TRUE(reply) << error;
    // The reply has a return code of its own beside the HTTP status, and both are checked.
    EXPECT_EQ(reply->Find("ServerReturnCode")->AsInt(), 0) << init.body;
    // One stored entry shows that the call got through to the service and was recorded once.
    EXPECT_EQ(server.Stored("initialize").size(), 1u);
}

TEST_F(GmServerWebRoot, SendsTheGzipCopyWithValidatorsAndA304ToARevisit) {
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    const std::string packed = "\x1f\x8b packed script";
    // The server is running already, so this also shows that copies are looked up when a request
    // comes, not just at the start.
    Write(web.root / "ricochet.js.gz", packed);
    // These bytes are no real gzip data, so a client that tried to unpack them could not give them
    // back for the comparison.
    client.set_decompress(false);  // the bytes as they come
    const httplib::Headers gzip = {{"Accept-Encoding", "gzip, deflate, br"}};
    const auto first = client.Get("/ricochet.js", gzip);
    ASSERT_TRUE(first) << httplib::to_string(first.error());
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(first->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_EQ(first->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(first->body, packed);
    const std::string tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    EXPECT_FALSE(first->get_header_value("Last-Modified").empty());

    // The tag goes back exactly as it came, quotes included, as a browser sends it on a revisit.
    const auto again =
        client.Get("/ricochet.js", {{"Accept-Encoding", "gzip"}, {"If-None-Match", tag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(again->get_header_value("ETag"), tag);

    // The gzip copy is still there, but a request that does not ask for gzip gets the script
    // itself, with no Content-Encoding.
    const auto plain = client.Get("/ricochet.js");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 200);
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    EXPECT_EQ(plain->body, "var Module = {};");
}

TEST_F(GmServerWebRoot, RefusesTraversalOverTheWire) {
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    for (const std::string& path : TraversalAttempts(web.dir.path())) {
        // None of the shared attempts holds a raw zero byte ("%00" is three plain characters), so
        // c_str() passes them whole. The two with a raw one are tried in the direct test.
        const auto r = client.Get(path.c_str());
        // A refusal must come as an HTTP answer: a dropped connection fails the test as well.
        ASSERT_TRUE(r) << path << ": " << httplib::to_string(r.error());
        EXPECT_TRUE(r->status == 400 || r->status == 404) << path << ": " << r->status;
        // The text of an error reply is searched too, so content from outside cannot slip through
        // behind a correct status.
        EXPECT_EQ(r->body.find(Secret), std::string::npos) << path;
    }
    // Still serving after all of them.
    const auto index = client.Get("/index.html");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 200);
}

// A wrong folder is found at the start, not at the first request: the program ends by itself with
// exit status 2 and says why on its error output.
TEST(GmServerProgram, AWebRootThatIsNoFolderStopsTheStart) {
    TestSupport::TempDir dir;
    GmServerProcess server("", {"--web-root", (dir.path() / "none").string()});
    EXPECT_FALSE(server.IsRunning());
    EXPECT_EQ(server.Stop(), 2);
    EXPECT_NE(server.ErrorOutput().find("the web root is not a folder"), std::string::npos)
        << server.ErrorOutput();
}

}  // namespace
