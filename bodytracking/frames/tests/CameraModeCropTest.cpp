/*
 * Checks how the camera frame provider treats pictures that are not 16:9, and which time it
 * attaches to a frame. A scripted camera service offers chosen modes and delivers painted
 * pictures, and the fixture records the previews and process frames that the provider announces.
 * The pictures are black in the part that should survive and white outside it, so a single bright
 * value in an announced picture betrays a wrong cut. The crop arithmetic is also checked directly,
 * without a camera.
 */
#include "bodytracking/frames/tests/CameraTestSupport.h"
#include "platform/camera/CameraMode.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace Lumo::testing {
namespace {

// A width x height RGBA picture, bottom row first: black inside the centred `inner` rows, white in
// the rows above and below them.
std::vector<uint8_t> FramedPicture(int width, int height, int inner) {
    // Zero in all four channels, alpha included. The preview check takes the largest of all bytes,
    // so an alpha of 255 in the black rows would make it fail.
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 4, 0);
    // For 480 rows with 360 inside, the margin is 60: rows 60 to 419 stay black and the rest turn
    // white. When inner equals height the margin is 0 and no row is white.
    const int margin = (height - inner) / 2;
    for (int row = 0; row < height; ++row) {
        if (row >= margin && row < margin + inner) continue;
        std::fill_n(&picture[static_cast<size_t>(row) * width * 4], static_cast<size_t>(width) * 4, uint8_t{255});
    }
    return picture;
}

// Looks at the three colour channels and leaves out alpha, so an opaque black frame still counts
// as 0.
double Brightest(const cv::Mat& rgba) {
    std::vector<cv::Mat> channels;
    cv::split(rgba, channels);
    double brightest = 0;
    for (int c = 0; c < 3; ++c) {
        double low = 0, high = 0;
        cv::minMaxLoc(channels[c], &low, &high);
        brightest = std::max(brightest, high);
    }
    return brightest;
}

class CameraModeCropTest : public CameraProviderFixture {};

// The camera is asked for 16:9 first; a camera without a 16:9 mode has its picture's centre shown
// and detected, said once in the log and in the source status.
TEST_F(CameraModeCropTest, CamerasWithout16By9AreCutToTheirCentre) {
    struct Case {
        const char* name;
        std::vector<platform::CameraMode> modes;
        platform::CameraMode opened;
        int innerRows;  // the rows of the 16:9 part
        std::string status;
    };
    // The inner rows are width x 9 / 16: 640 gives 360, 1280 gives 720 and 800 gives 450. The
    // first case also expects Motion-JPEG to win over YUYV at the same size.
    const std::vector<Case> cases = {
        {"only 640x480", {{640, 480, "MJPG"}, {640, 480, "YUYV"}}, {640, 480, "MJPG"}, 360, "CameraService 640x480 cut to 640x360"},
        {"only 1280x720 Motion-JPEG", {{1280, 720, "MJPG"}}, {1280, 720, "MJPG"}, 720, "CameraService"},
        {"only YUYV 800x600", {{800, 600, "YUYV"}}, {800, 600, "YUYV"}, 450, "CameraService 800x600 cut to 800x450"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service, its modes and the emptied announcements must be ready before MakeProvider,
        // which hands the service to the new provider and subscribes the recorder.
        service = std::make_shared<platform::ScriptedCameraService>();
        service->cameras = {{"cam", true, 0, 0}};
        service->modes["cam"] = c.modes;
        announced = {};
        MakeProvider(false);
        // The provider starts at its first engine frame; until then no mode is running.
        test->RunFrames(1);
        ASSERT_EQ(service->runningMode(), c.opened);
        const int width = c.opened.width, height = c.opened.height;
        const auto picture = FramedPicture(width, height, c.innerRows);
        // Three pictures rather than one, so that a log line repeated per frame would be noticed.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(service->DeliverFrame(picture.data(), width, height));
        ASSERT_EQ(announced.frames.size(), 3u);
        EXPECT_EQ(announced.frames[0].size(), cv::Size(256, 144)) << "the pose engine takes only 16:9 frames";
        EXPECT_EQ(Brightest(announced.frames[0]), 0.0) << "nothing of the rows outside the 16:9 centre";
        ASSERT_EQ(announced.previews.size(), 3u);
        const auto& preview = announced.previews.back();
        EXPECT_EQ(preview.width, width);
        EXPECT_EQ(preview.height, c.innerRows) << "the picture shown is the part detected, so followers stay on the players";
        const std::vector<uint8_t>& pixels = preview.texture->pixels();
        EXPECT_EQ(*std::max_element(pixels.begin(), pixels.end()), 0) << "nothing of the rows outside the 16:9 centre shown";
        // Without a cut the provider's own texture is announced; with a cut it has to be a
        // different one.
        EXPECT_EQ(preview.texture == provider->previewTexture, c.innerRows == height) << "a 16:9 picture is shown as it came";
        const bool cut = c.innerRows != height;
        EXPECT_EQ(test->log().Count(engine::LogLevel::Info, "not 16:9; its centre"), cut ? 1 : 0) << "said once";
        if (cut) {
            const std::string w = std::to_string(width), h = std::to_string(height), inner = std::to_string(c.innerRows);
            EXPECT_TRUE(test->log().Contains("the camera gives " + w + "x" + h + ", not 16:9; its centre " + w + "x" + inner +
                                             " is shown and detected"));
        }
        EXPECT_EQ(provider->sourceStatus, c.status);
    }
}

TEST_F(CameraModeCropTest, EngineAspectRectCutsOnlyWhatIsNot16By9) {
    struct Case {
        int width, height;
        cv::Rect expected;
    };
    // 640x480 keeps 360 rows from y = (480 - 360) / 2 = 60. 848x480 keeps 477 rows, and the offset
    // of 1.5 becomes 2. 1920x800 is too wide and keeps 1422 columns from x = 249. 1366x768 is
    // close enough to 16:9 to stay whole, upright pictures are measured against 9:16, and an empty
    // size gives an empty rectangle.
    const std::vector<Case> cases = {
        {1280, 720, {0, 0, 1280, 720}},   {1366, 768, {0, 0, 1366, 768}}, {720, 1280, {0, 0, 720, 1280}},
        {640, 480, {0, 60, 640, 360}},    {800, 600, {0, 75, 800, 450}},  {848, 480, {0, 2, 848, 477}},
        {480, 640, {60, 0, 360, 640}},    {1920, 800, {249, 0, 1422, 800}}, {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraFrameProvider::EngineAspectRect(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST_F(CameraModeCropTest, EveryProcessFrameCarriesWhenTheCameraDeliveredIt) {
    service->cameras = {{"cam", true, 0, 0}};
    MakeProvider(false);
    test->RunFrames(1);
    std::vector<double> arrivals;
    // Read inside the callback, while the frame that the time belongs to is being announced.
    provider->captureProcessFrame.Add([&](const cv::Mat&) { arrivals.push_back(provider->processFrameArrivalMs); });
    const auto picture = FramedPicture(1280, 720, 720);
    ASSERT_TRUE(service->DeliverFrame(picture.data(), 1280, 720, 5'000'000'000));
    // The handler runs inside DeliverFrame, so two readings of the provider's own clock around the
    // call must enclose the arrival time.
    const double before = FrameProvider::SteadyNowMs();
    ASSERT_TRUE(service->DeliverFrame(picture.data(), 1280, 720));
    const double after = FrameProvider::SteadyNowMs();
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_DOUBLE_EQ(arrivals[0], 5000.0) << "the camera's own stamp, nanoseconds to milliseconds";
    EXPECT_GE(arrivals[1], before) << "unstamped: the time the picture reached the provider";
    EXPECT_LE(arrivals[1], after);
}

}  // namespace
}  // namespace Lumo::testing
