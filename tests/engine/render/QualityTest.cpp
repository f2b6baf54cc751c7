/*
 * Checks how a quality level is turned into render choices and how the default level depends on
 * the kind of renderer. Both are plain function calls, so no window or graphics context is needed.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/detail/Quality.h"

namespace {

using namespace Engine;
using namespace Engine::RenderDetail;

TEST(RenderQuality, NoLowerLevelSpendsMoreAndTheEndsAreTheFullLookAndNoShadows) {
    RenderChoices top = ChoicesFor(Screen::HighestQuality);
    EXPECT_EQ(top.samples, 4);
    EXPECT_EQ(top.shadowMapSize, 2048);
    EXPECT_EQ(top.shadowRadius, 1);
    EXPECT_EQ(top.particleStride, 1);
    EXPECT_EQ(ChoicesFor(Screen::LowestQuality).shadowMapSize, 0);
    // Comparing each level with its neighbour is enough to order the whole scale. The loop ends
    // above the lowest level, which has nothing beneath it. Stride runs the other way: it is 1 at
    // the top and may only grow going down.
    for (int level = Screen::HighestQuality; level > Screen::LowestQuality; --level) {
        RenderChoices above = ChoicesFor(level), below = ChoicesFor(level - 1);
        EXPECT_LE(below.samples, above.samples) << level - 1;
        EXPECT_LE(below.shadowMapSize, above.shadowMapSize) << level - 1;
        EXPECT_LE(below.shadowRadius, above.shadowRadius) << level - 1;
        EXPECT_GE(below.particleStride, above.particleStride) << level - 1;
    }
}

TEST(RenderQuality, SoftwareRasterizersAreToldFromGpusByTheirRendererString) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // Mesa names both its software rasterizers and its hardware drivers, so "Mesa" alone must not
    // count as software, as the Intel case shows.
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                          Case{"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)))", true},
                          Case{"Microsoft Basic Render Driver (Software)", true},
                          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          Case{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false}, Case{"Apple M1", false},
                          Case{"", false}}) {
        EXPECT_EQ(IsSoftwareRasterizer(c.renderer), c.software) << c.renderer;
    }
    EXPECT_EQ(DefaultQualityLevel(false), Screen::HighestQuality);
    EXPECT_LT(DefaultQualityLevel(true), Screen::HighestQuality);
}

}  // namespace
