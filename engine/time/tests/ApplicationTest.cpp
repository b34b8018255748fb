/*
 * Checks that the target rate and its frame time agree, including 0 and -5, which both read back
 * as -1 and give 1/60 s.
 */
#include "engine/time/Application.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ApplicationTest, TargetFrameRateAndItsFrameTime) {
    struct Case {
        int set;
        int rate;
        double seconds;
    };
    const Case cases[] = {{30, 30, 1.0 / 30}, {15, 15, 1.0 / 15}, {0, -1, 1.0 / 60}, {144, 144, 1.0 / 144}, {-5, -1, 1.0 / 60}};
    for (const Case& c : cases) {
        Application::SetTargetFrameRate(c.set);
        EXPECT_EQ(Application::targetFrameRate(), c.rate) << c.set;
        EXPECT_DOUBLE_EQ(Application::TargetFrameSeconds(), c.seconds) << c.set;
    }
    // The target is global to the process, so the default is put back for later tests.
    Application::SetTargetFrameRate(-1);
}

}  // namespace
}  // namespace engine
