/*
 * Checks what Device reports about the machine: its model, its operating system and an id that is
 * kept in a file. The model and id tests write small files into temporary folders, ask Device, and
 * compare the answer and, for the id, the file left behind. The user data folder is a process-wide
 * setting that decides where the id lives, so the fixture redirects it and resets it after each
 * test.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/DataPaths.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "tests/support/TempDir.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Keeps the final newline, which the id tests compare too. A file that cannot be opened gives an
// empty string.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A random UUID: 8-4-4-4-12 lower-case hex digits, version 4, variant 10xx.
bool IsRandomUuid(const std::string& id) {
    // The length is tested first, because the fixed positions read afterwards exist only in a long
    // enough string. Variant bits 10xx leave 8, 9, a or b as the digit at index 19.
    if (id.size() != 36 || id[14] != '4' || std::string("89ab").find(id[19]) == std::string::npos)
        return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // A dash must stand at exactly these four places, so a missing one and an extra one both
        // fail. The casts are needed because the character functions are undefined for negative
        // char values.
        if (dash != (id[i] == '-') ||
            (!dash && !std::isxdigit(static_cast<unsigned char>(id[i]))) ||
            std::isupper(static_cast<unsigned char>(id[i])))
            return false;
    }
    return true;
}

TEST(DeviceTest, ModelIsTheProductNameUnlessThereIsNone) {
    TestSupport::TempDir dir;
    const struct {
        const char* content;
        const char* model;
    } cases[] = {
        {"ThinkPad X1 Carbon Gen 9\n", "ThinkPad X1 Carbon Gen 9"},
        {"  Standard PC (Q35 + ICH9, 2009)  \n", "Standard PC (Q35 + ICH9, 2009)"},
        {"To Be Filled By O.E.M.\n", "PC"},
        {"System Product Name\n", "PC"},
        {"\n", "PC"},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before ModelFrom reads it. Opening it also clears the previous row's text.
        std::ofstream(dir.path() / "product_name") << c.content;
        EXPECT_EQ(Device::ModelFrom(dir.path() / "product_name"), c.model) << c.content;
    }
    EXPECT_EQ(Device::ModelFrom(dir.path() / "missing"), "PC");
    EXPECT_FALSE(Device::Model().empty());
}

TEST(DeviceTest, OperatingSystemNamesKernelAndMachine) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(Device::OperatingSystem(),
              std::string(names.sysname) + " " + names.release + " " + names.machine);
}

class DeviceIdTest : public ::testing::Test {
protected:
    // Runs before the temporary folders are destroyed, so the setting does not outlast them.
    void TearDown() override { DataPaths::SetUserDataDir({}); }

    std::string IdIn(const fs::path& folder) {
        DataPaths::SetUserDataDir(folder);
        return Device::UniqueId();
    }

    TestSupport::TempDir a, b;
    LogCapture log;
};

TEST_F(DeviceIdTest, IsMadeOnceAndKeptInTheDataFolder) {
    const std::string first = IdIn(a.path());
    EXPECT_TRUE(IsRandomUuid(first)) << first;
    EXPECT_EQ(Device::UniqueId(), first);
    // The file holds the id and one newline, the same form the next test writes by hand.
    EXPECT_EQ(ReadText(a.path() / Device::IdFileName), first + "\n");

    const std::string other = IdIn(b.path());
    EXPECT_NE(other, first);
    // Back in the first folder the stored id is read again, as a later run would.
    EXPECT_EQ(IdIn(a.path()), first);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DeviceIdTest, UsesAStoredIdAndReplacesAMalformedOne) {
    const std::string stored = "0f1e2d3c-4b5a-4987-a654-3210fedcba98";
    std::ofstream(a.path() / Device::IdFileName) << stored << "\n";
    EXPECT_EQ(IdIn(a.path()), stored);

    // A malformed file is overwritten with a new id, and the warning names the file concerned.
    std::ofstream(b.path() / Device::IdFileName) << "not an id";
    const std::string fresh = IdIn(b.path());
    EXPECT_TRUE(IsRandomUuid(fresh)) << fresh;
    EXPECT_EQ(ReadText(b.path() / Device::IdFileName), fresh + "\n");
    EXPECT_TRUE(log.Contains(LogChannel::Warning, (b.path() / Device::IdFileName).string()));
}

TEST_F(DeviceIdTest, StaysTheSameWhenItCannotBeStored) {
    // A regular file where a parent folder is needed makes creating the data folder fail, even for
    // a user whom permissions would not stop.
    const fs::path blocker = a.path() / "file";
    std::ofstream(blocker) << "x";
    const std::string id = IdIn(blocker / "data");
    EXPECT_TRUE(IsRandomUuid(id)) << id;
    EXPECT_TRUE(log.Contains(LogChannel::Warning, (blocker / "data").string()));
    // With nothing on disk, a repeated call can return the same id only if it was kept in memory.
    EXPECT_EQ(Device::UniqueId(), id);
    EXPECT_EQ(ReadText(blocker), "x");
}

}  // namespace
}  // namespace Engine
