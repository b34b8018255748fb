/*
 * Pins down which capture mode is chosen from a device's list, and that the scripted service
 * follows the same choice. A table of offered modes is run through CameraMode::Choose for
 * 1280x720, the 16:9 test is checked at its edges, and the scripted service is started and stopped
 * with different lists.
 */
#include "platform/camera/CameraMode.h"
#include "platform/camera/ScriptedCameraService.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace platform {
namespace {

TEST(CameraModeTest, AsksFor16By9FirstAndOtherwiseTheNearestReadableMode) {
    struct Case {
        const char* name;
        std::vector<CameraMode> offered;
        std::optional<CameraMode> expected;
    };
    // In the unread-format case 1600x1200 is off by 320 and 480, 320x240 by 960 and 480. By pixel
    // count the smaller one would be nearer, so the case rules out that measure.
    const std::vector<Case> cases = {
        {"only 640x480", {{640, 480, "YUYV"}, {640, 480, "MJPG"}}, CameraMode{640, 480, "MJPG"}},
        {"only 1280x720 Motion-JPEG", {{1280, 720, "MJPG"}}, CameraMode{1280, 720, "MJPG"}},
        {"only YUYV 800x600", {{800, 600, "YUYV"}}, CameraMode{800, 600, "YUYV"}},
        {"a 16:9 mode beats a nearer 4:3 one", {{1280, 960, "MJPG"}, {640, 360, "YUYV"}}, CameraMode{640, 360, "YUYV"}},
        {"the larger 16:9 size before the format", {{640, 360, "MJPG"}, {1280, 720, "YUYV"}, {960, 540, "MJPG"}},
         CameraMode{1280, 720, "YUYV"}},
        {"848x480 counts as 16:9", {{640, 480, "MJPG"}, {848, 480, "YUYV"}}, CameraMode{848, 480, "YUYV"}},
        {"16:9 only in an unread format", {{1280, 720, "H264"}, {320, 240, "YUYV"}, {1600, 1200, "YUYV"}},
         CameraMode{1600, 1200, "YUYV"}},
        {"nothing readable", {{1280, 720, "H264"}}, std::nullopt},
        {"nothing offered", {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CameraMode::Choose(c.offered, 1280, 720), c.expected) << c.name;
}

// For 768 rows exact 16:9 is 1365.3 columns, so 1366 passes. Portrait sizes count too, and 0x0
// must not pass as a ratio that holds trivially.
TEST(CameraModeTest, SixteenByNineWithinAPixel) {
    EXPECT_TRUE((CameraMode{1280, 720, "MJPG"}).IsSixteenByNine());
    EXPECT_TRUE((CameraMode{720, 1280, "MJPG"}).IsSixteenByNine());
    EXPECT_TRUE((CameraMode{1366, 768, "MJPG"}).IsSixteenByNine());
    EXPECT_FALSE((CameraMode{848, 480, "MJPG"}).IsSixteenByNine()) << "5 pixels short of 853";
    EXPECT_FALSE((CameraMode{640, 480, "MJPG"}).IsSixteenByNine());
    EXPECT_FALSE((CameraMode{0, 0, "MJPG"}).IsSixteenByNine());
}

TEST(ScriptedCameraServiceTest, OpensTheModeTheV4l2ServiceWouldChoose) {
    ScriptedCameraService service;
    service.cameras = {{"cam", true, 0, 0}};
    service.modes["cam"] = {{640, 480, "YUYV"}, {800, 600, "YUYV"}};
    service.SetPreviewResolution("cam", 1280, 720);
    ASSERT_TRUE(service.Start("cam", [](const uint8_t*, int32_t, int32_t, int64_t) {}));
    // 800x600 misses the asked size by 480 and 120, 640x480 by 640 and 240.
    EXPECT_EQ(service.runningMode(), (CameraMode{800, 600, "YUYV"})) << "nearest to the asked 1280x720";
    service.Stop("cam");
    EXPECT_EQ(service.runningMode(), std::nullopt);
    // Replaced while stopped, so the next Start has to choose from the new list.
    service.modes["cam"] = {{1920, 1080, "H264"}};
    EXPECT_FALSE(service.Start("cam", [](const uint8_t*, int32_t, int32_t, int64_t) {})) << "no mode it could read";
}

}  // namespace
}  // namespace platform
