/*
 * Compares DeviceUtility's answers with the engine's Device functions and checks that the unique
 * id has 36 characters, repeats on a second call and leaves an id file behind. The fixture points
 * the shared user data directory at a temporary folder first, so the file is looked for there.
 */
#include <gtest/gtest.h>

#include "engine/platform/DataPaths.h"
#include "engine/platform/Device.h"
#include "foundation/device/DeviceUtility.h"
#include "tests/support/TempDir.h"

using KorvexUtils::DeviceUtility;

namespace {

// The installation's files go to a fresh folder for each test.
class DeviceUtilityTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::DataPaths::SetUserDataDir(dataDir.path()); }
    // The directory setting outlives the fixture, so it is cleared to keep this folder's path out
    // of later tests.
    void TearDown() override { Engine::DataPaths::SetUserDataDir({}); }

    TestSupport::TempDir dataDir;
};

}  // namespace

TEST_F(DeviceUtilityTest, AnswersWithThePlatformsFacts) {
    EXPECT_EQ(Engine::Device::OperatingSystem(), DeviceUtility::GetDeviceOs());
    EXPECT_EQ(Engine::Device::Model(), DeviceUtility::GetDeviceModel());
    EXPECT_FALSE(DeviceUtility::GetDeviceOs().empty());
}

TEST_F(DeviceUtilityTest, UniqueIdIsTheInstallationsIdAndStaysTheSame) {
    const std::string id = DeviceUtility::GetDeviceUniqueId();
    EXPECT_EQ(36u, id.size());
    EXPECT_EQ(id, DeviceUtility::GetDeviceUniqueId());
    EXPECT_TRUE(std::filesystem::exists(dataDir.path() / Engine::Device::IdFileName));
}
