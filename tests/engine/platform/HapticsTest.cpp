/*
 * Checks that vibration requests reach the installed device with their strength clamped, and that
 * Vibrate returns false when there is no device or no duration.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/platform/Haptics.h"

namespace {

using Engine::Haptics::SetDevice;
using Engine::Haptics::Vibrate;

class Recording : public Engine::HapticDevice {
public:
    explicit Recording(std::vector<std::pair<float, int>>& asked) : _asked(asked) {}
    bool Vibrate(float strength, int milliseconds) override {
        _asked.emplace_back(strength, milliseconds);
        return true;
    }

private:
    // Refers to the test's own list, so the requests can still be read after SetDevice(nullptr)
    // has dropped the device.
    std::vector<std::pair<float, int>>& _asked;
};

// Without a device nothing vibrates; a device gets the strength held to 0..1 and no request
// of no length.
TEST(Haptics, ADeviceGetsStrengthsFrom0To1AndNothingWithoutOne) {
    EXPECT_FALSE(Vibrate(1, 50));
    std::vector<std::pair<float, int>> asked;
    SetDevice(std::make_unique<Recording>(asked));
    EXPECT_TRUE(Vibrate(0.5f, 20));
    EXPECT_TRUE(Vibrate(3, 30));
    EXPECT_TRUE(Vibrate(-1, 40));
    // Refused before the device sees it, so the list below has three entries.
    EXPECT_FALSE(Vibrate(1, 0));
    SetDevice(nullptr);
    EXPECT_FALSE(Vibrate(1, 50));
    EXPECT_EQ((std::vector<std::pair<float, int>>{{0.5f, 20}, {1.0f, 30}, {0.0f, 40}}), asked);
}

}  // namespace
