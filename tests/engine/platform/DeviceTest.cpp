#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "engine/platform/DataPaths.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "tests/support/TempDir.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    EXPECT_TRUE(std::regex_match(
        first, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << first;
    EXPECT_EQ(Device::UniqueId(), first);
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

    std::ofstream(b.path() / Device::IdFileName) << "not an id";
    const std::string fresh = IdIn(b.path());
    EXPECT_EQ(fresh.size(), 36u);
    EXPECT_EQ(ReadText(b.path() / Device::IdFileName), fresh + "\n");
    EXPECT_TRUE(log.Contains(LogChannel::Warning, (b.path() / Device::IdFileName).string()));
}

TEST_F(DeviceIdTest, StaysTheSameWhenItCannotBeStored) {
    const fs::path blocker = a.path() / "file";
    std::ofstream(blocker) << "x";
    const std::string id = IdIn(blocker / "data");
    EXPECT_EQ(id.size(), 36u);
    EXPECT_TRUE(log.Contains(LogChannel::Warning, (blocker / "data").string()));
    EXPECT_EQ(Device::UniqueId(), id);
    EXPECT_EQ(ReadText(blocker), "x");
}

}  // namespace
}  // namespace Engine
