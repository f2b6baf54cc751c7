// Damaged copies of the shipped level and prefab files: whatever a mutation does, loading
// the file either works or is refused with one message naming it, without crashing, hanging
// or letting an exception out, and the loader then loads the mended file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/platform/Log.h"
#include "tests/game/support/GameTest.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Engine;
namespace fs = std::filesystem;

// The text is read once, before the first mutation, and stays undamaged. Each mutation starts from
// it and the file is mended from it, so damage does not add up from one round to the next.
struct ContentFile {
    std::string resource;  // "Prefabs/Bullet"
    fs::path file;
    std::string text;
};

// Binary mode keeps line endings and odd bytes as they are on disk, so writing the text back
// restores the file exactly. A file that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that is destroyed at the end of the statement, which flushes and
// closes the file before the loader opens it.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Makes one random edit per call on its own copy of the text. The choices come from a seeded
// generator, so a failing round number can be reproduced by running the same sequence again with
// the same standard library.
class Mutator {
public:
    explicit Mutator(unsigned seed) : _rng(seed) {}

    std::string Mutate(std::string text) {
        // Pick(8) gives 0 to 7, and 7 lands in the default branch. A branch that finds nothing to
        // edit breaks out and the text comes back unchanged, which the test accepts as a file that
        // loads.
        switch (Pick(8)) {
            case 0: {  // a number replaced by one no field expects
                static const char* numbers[] = {
                    "1e400", "-1e400", "1e300", "-1e39", "99999999999999999999", "2147483648", "-1",
                    "0",     "1e-400", "-0.0",  "3.5"};
                // The hit can fall inside a number or inside a string. In 12.5, a hit on the 2
                // replaces "2.5" and keeps the 1, so "-1" turns the number into 1-1, which is a
                // syntax error and not merely an odd value.
                const std::size_t at = Find(text, "0123456789");
                if (at == std::string::npos) break;
                std::size_t end = at;
                while (end < text.size() &&
                       std::string_view("0123456789.-e+").find(text[end]) != std::string_view::npos)
                    ++end;
                text.replace(at, end - at, numbers[Pick(std::size(numbers))]);
                break;
            }
            case 1:  // a span cut out
                // The empty check matters because Pick(0) has no valid result. The length is 1 to
                // 40, and erase stops at the end of the text when fewer characters remain.
                if (!text.empty()) text.erase(Pick(text.size()), 1 + Pick(40));
                break;
            case 2: {  // a span copied elsewhere
                if (text.empty()) break;
                const std::size_t from = Pick(text.size());
                const std::string span = text.substr(from, 1 + Pick(400));
                // The + 1 lets the span also land after the last character. It was copied into its
                // own string first, so inserting it cannot disturb its source.
                text.insert(Pick(text.size() + 1), span);
                break;
            }
            case 3: {  // a token or a member put in
                // These mix bare JSON tokens with well-formed members that are wrong in meaning.
                // The first template piece, put into the Bullet prefab's own file, makes that file
                // name itself; others name a level, or a path with a step upwards.
                static const char* pieces[] = {"{",
                                               "}",
                                               "[",
                                               "]",
                                               ",",
                                               ":",
                                               "\"",
                                               "null",
                                               "true",
                                               "\"x\"",
                                               R"("template": "Prefabs/Bullet",)",
                                               R"("template": "Levels/Level_Aim",)",
                                               R"("template": "Prefabs/../levels/Level_Aim",)",
                                               R"("children": [{}],)",
                                               R"({"template": "Prefabs/Player"},)",
                                               R"("settings": {"Nope": {}},)",
                                               R"("layer": 99,)",
                                               R"("components": [{"type": "BoxCollider"}],)"};
                text.insert(Pick(text.size() + 1), pieces[Pick(std::size(pieces))]);
                break;
            }
            case 4: {  // a string swapped for another of the file's strings
                const std::size_t a = Find(text, "\"");
                const std::size_t b = Find(text, "\"");
                if (a == std::string::npos || b == std::string::npos) break;
                // Each span runs from one quote up to, but not including, the next, so the closing
                // quote stays in place. With a at the key and b at the value, "tag": "Wall"
                // becomes "Wall": "Wall". A hit on a closing quote takes the punctuation between
                // two strings instead.
                const std::size_t aEnd = text.find('"', a + 1);
                const std::size_t bEnd = text.find('"', b + 1);
                if (aEnd == std::string::npos || bEnd == std::string::npos) break;
                text.replace(a, aEnd - a, text.substr(b, bEnd - b));
                break;
            }
            case 5: {  // a value nested far deeper than any author would
                // The depth is 100 to 60,099, enough to exhaust the stack of a reader that
                // recurses without a limit. The brackets balance, so depth is the point of this
                // case and not a missing bracket.
                const std::size_t depth = 100 + Pick(60'000);
                text.insert(Pick(text.size() + 1),
                            std::string(depth, '[') + std::string(depth, ']'));
                break;
            }
            case 6: {  // children nested deep
                const std::size_t at = text.find("\"children\": [");
                if (at == std::string::npos) break;
                std::string open;
                std::string close;
                // The depth is 30 to 3,029. This nesting is made of proper objects, so it can get
                // past the JSON syntax and test the code that builds nested template nodes.
                for (std::size_t depth = 30 + Pick(3'000); depth > 0; --depth) {
                    open += R"({"name": "n", "children": [)";
                    close += "]}";
                }
                // The searched text is 13 characters long, so this inserts right behind the
                // opening bracket of the file's first children list. The comma separates the new
                // child from the one that was first; in an empty list it is left trailing.
                text.insert(at + 13, open + close + ",");
                break;
            }
            default:  // one byte changed
                // Any of the 256 byte values can be written, including control characters and
                // bytes that are not valid UTF-8. It may also equal the old byte and change
                // nothing.
                if (!text.empty()) text[Pick(text.size())] = static_cast<char>(Pick(256));
                break;
        }
        return text;
    }

private:
    // Gives 0 to n - 1. n must not be zero: n - 1 would wrap around to the largest size and the
    // result would lie far outside the text. Callers check for empty text first or pass the size
    // plus one.
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(_rng);
    }
    // A random position of one of the characters, or npos.
    std::size_t Find(const std::string& text, std::string_view chars) {
        if (text.empty()) return std::string::npos;
        // Searches forward from a random start and, if nothing follows, takes the first match in
        // the text. In "ab7c" a start at 3 finds no digit and wraps to index 2. Matches behind
        // long gaps are therefore picked more often.
        const std::size_t at = text.find_first_of(chars, Pick(text.size()));
        return at == std::string::npos ? text.find_first_of(chars) : at;
    }

    // One generator serves all the choices, so an extra draw anywhere changes each mutation after
    // it.
    std::mt19937 _rng;
};

class ContentMutation : public GameTestSupport::GameTest {};

TEST_F(ContentMutation, DamagedCopiesOfTheShippedFilesAreLoadedOrRefusedCleanly) {
    expectNoErrors = false;
    TestSupport::TempDir content;
    fs::copy(TestSupport::SourceDir() / "content", content.path(), fs::copy_options::recursive);
    // The loader is pointed at the temporary copy, because the loop overwrites the files it loads.
    Resources::SetContentDir(content.path());

    std::vector<ContentFile> files;
    for (const auto& [folder, prefix] : {std::pair{"levels", "Levels/"}, {"prefabs", "Prefabs/"}}) {
        for (const auto& entry : fs::directory_iterator(content.path() / folder)) {
            if (entry.path().extension() != ".json") continue;
            // The resource name is the prefix plus the file name without its extension, so
            // levels/Level_Aim.json becomes Levels/Level_Aim.
            files.push_back(
                {prefix + entry.path().stem().string(), entry.path(), ReadText(entry.path())});
        }
    }
    // Besides proving that the content was found, this stops the test before the modulo below
    // could divide by zero.
    ASSERT_GT(files.size(), 10u);

    Mutator mutator(8);
    int refused = 0;
    for (int i = 0; i < 200; ++i) {
        const ContentFile& f = files[static_cast<std::size_t>(i) % files.size()];
        const std::string mutated = mutator.Mutate(f.text);
        WriteText(f.file, mutated);
        // Without an empty cache the loader could hand back the template from an earlier load and
        // not read the damaged file. The log is cleared too, so that the messages counted below
        // belong to this load.
        Resources::ClearCache();
        log.Clear();
        const std::size_t objects = scene().ObjectCount();
        const Template* loaded = Resources::Load(f.resource);
        const auto errors = log.Texts(LogChannel::Error);
        // Loading only builds a template, so neither success nor refusal may leave objects in the
        // scene.
        EXPECT_EQ(objects, scene().ObjectCount()) << f.resource << " #" << i;
        EXPECT_TRUE(log.Texts(LogChannel::Exception).empty()) << f.resource << " #" << i;
        if (!loaded) {
            ++refused;
            // This has to be an ASSERT because the next check reads errors[0].
            ASSERT_EQ(errors.size(), 1u) << f.resource << " #" << i;
            EXPECT_TRUE(errors[0].starts_with(f.file.string()))
                << f.resource << " #" << i << ": " << errors[0];
        }

        // The file is mended before the next round, since other files may use it as a template and
        // would otherwise fail for damage that is not theirs.
        WriteText(f.file, f.text);
        Resources::ClearCache();
        EXPECT_NE(nullptr, Resources::Load(f.resource))
            << f.resource << " after mutation #" << i << ": "
            << (log.Texts(LogChannel::Error).empty() ? "" : log.Texts(LogChannel::Error).back());
    }
    // Most mutations break the file; the refusals are what this test is about.
    EXPECT_GT(refused, 100);
}

}  // namespace
