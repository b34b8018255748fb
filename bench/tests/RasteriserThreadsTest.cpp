/*
 * Checks how many rasteriser threads run with LP_NUM_THREADS at 0 and after it has been removed.
 * Both tests set the variable before probing, because it must be in place before the first context
 * exists.
 */
#include "bench/RasteriserThreads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace jhbench {
namespace {

bool MesaStartsThreads(const std::string& renderer) {
    return renderer.find("llvmpipe") != std::string::npos && std::thread::hardware_concurrency() > 1;
}

// Each test runs in a process of its own: Mesa settles its threads at the first context.
TEST(RasteriserThreadsTest, ABenchDrawsOnTheRasterisersThreadsAfterTheTestRunsSetting) {
    setenv("LP_NUM_THREADS", "0", 1);
    EXPECT_EQ(RasteriserThreads::UseTheGamesSetting(), "0");
    EXPECT_EQ(std::getenv("LP_NUM_THREADS"), nullptr);
    // The first call returned the old value and unset the variable, so a second one finds nothing
    // to return.
    EXPECT_EQ(RasteriserThreads::UseTheGamesSetting(), "");
    const auto [renderer, running] = RasteriserThreads::Probe();
    if (MesaStartsThreads(renderer)) {
        EXPECT_GT(running, 0) << renderer;
    } else {
        // Another renderer, or a single processor, is expected to add no threads.
        EXPECT_EQ(running, 0) << renderer;
    }
}

TEST(RasteriserThreadsTest, TheTestRunsSettingDrawsOnTheCallingThread) {
    setenv("LP_NUM_THREADS", "0", 1);
    EXPECT_EQ(RasteriserThreads::Running(), 0);
    const auto [renderer, running] = RasteriserThreads::Probe();
    EXPECT_EQ(running, 0) << renderer;
}

}  // namespace
}  // namespace jhbench
