/*
 * Tests that device values fall back to something non-empty and that the environment overrides
 * them.
 */
#include "platform/device/DeviceInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform {
namespace {

TEST(DeviceInfoTest, EnvironmentPinsTheValuesAndDefaultsAreNeverEmpty) {
    // Removed first, so that values from the developer's own shell cannot hide the defaults.
    unsetenv("JH_DEVICE_ID");
    unsetenv("JH_DEVICE_MODEL");
    EXPECT_FALSE(DeviceInfo::deviceUniqueIdentifier().empty());
    EXPECT_FALSE(DeviceInfo::deviceModel().empty());
    setenv("JH_DEVICE_ID", "dev-42", 1);
    setenv("JH_DEVICE_MODEL", "Pixel 6", 1);
    EXPECT_EQ(DeviceInfo::deviceUniqueIdentifier(), "dev-42");
    EXPECT_EQ(DeviceInfo::deviceModel(), "Pixel 6");
    // The environment is shared by the whole process, so later tests must not see these values.
    unsetenv("JH_DEVICE_ID");
    unsetenv("JH_DEVICE_MODEL");
}

}  // namespace
}  // namespace platform
