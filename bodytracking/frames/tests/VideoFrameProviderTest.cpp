/*
 * Plays small generated clips through a video frame provider inside a test engine and checks which
 * pictures it announces and when. Build puts a player and a provider on one object and attaches
 * the listener while the scene loads, before any frame runs. Each test then advances the engine by
 * a fixed number of frames and looks at the recorded announcements. Four coloured quadrants make a
 * crop, a turn or a flip visible from four pixels.
 */
#include "bodytracking/frames/VideoFrameProvider.h"
#include "bodytracking/frames/tests/CameraTestSupport.h"
#include "bodytracking/frames/tests/TestClip.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace Lumo::testing {
namespace {

enum Colour { Red, Green, Blue, White };
// Indexed by Colour, so the order must match the enum; the channels are RGBA.
const cv::Vec4b kColours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

// Quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
cv::Mat Quadrants(int width, int height) {
    // The pixels start uninitialised and the four rectangles cover them fully only for even sizes,
    // so width and height must be even.
    cv::Mat image(height, width, CV_8UC4);
    image(cv::Rect(0, 0, width / 2, height / 2)).setTo(cv::Scalar(kColours[Red]));
    image(cv::Rect(width / 2, 0, width / 2, height / 2)).setTo(cv::Scalar(kColours[Green]));
    image(cv::Rect(0, height / 2, width / 2, height / 2)).setTo(cv::Scalar(kColours[Blue]));
    image(cv::Rect(width / 2, height / 2, width / 2, height / 2)).setTo(cv::Scalar(kColours[White]));
    return image;
}

// The four colours differ by 255 in at least one channel, so a tolerance of 8 forgives small
// conversion differences without confusing two of them.
bool Near(const cv::Vec4b& pixel, Colour colour) {
    for (int c = 0; c < 4; ++c)
        if (std::abs(pixel[c] - kColours[colour][c]) > 8) return false;
    return true;
}

// TL, TR, BL, BR quadrant centres match.
void ExpectCorners(const cv::Mat& image, std::vector<Colour> corners, const std::string& name) {
    // The sampled points lie far from the seams, where scaling blends colours: a 640x360 frame is
    // read at x 160 and 480 and y 90 and 270.
    const int x0 = image.cols / 4, x1 = image.cols * 3 / 4, y0 = image.rows / 4, y1 = image.rows * 3 / 4;
    const cv::Vec4b got[] = {image.at<cv::Vec4b>(y0, x0), image.at<cv::Vec4b>(y0, x1), image.at<cv::Vec4b>(y1, x0),
                             image.at<cv::Vec4b>(y1, x1)};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(got[i], corners[i])) << name << " corner " << i << ": " << got[i];
}

class VideoFrameProviderTest : public ::testing::Test {
protected:
    // The scene owns the components, so player and provider are plain pointers that each call sets
    // to the newly built ones. Without a player the pointer keeps its earlier value, which is null
    // in a fresh fixture.
    void Build(const std::string& url, glm::vec2 frameSize = {640, 360}, int rotation = 0, bool withPlayer = true) {
        test.LoadScene([&](engine::Scene& scene) {
            auto& object = scene.CreateGameObject("video");
            if (withPlayer) {
                player = &object.AddComponent<engine::VideoPlayer>();
                player->SetUrl(url);
                player->SetLooping(true);
            }
            provider = &object.AddComponent<VideoFrameProvider>();
            provider->videoPlayer = player;
            provider->frameProviderConfig = std::make_shared<FrameProviderConfig>();
            provider->frameProviderConfig->frameSize = frameSize;
            // A rotation of 0 leaves the setting null, so the unrotated cases also cover a
            // provider without one.
            if (rotation != 0) {
                provider->frameLoaderExtraRotation = std::make_shared<ConfigurableInt>();
                provider->frameLoaderExtraRotation->value = rotation;
            }
            announced.Listen(*provider);
        });
    }

    engine::testing::TestEngine test;
    engine::VideoPlayer* player = nullptr;
    VideoFrameProvider* provider = nullptr;
    Announcements announced;
};

TEST_F(VideoFrameProviderTest, EveryPlayingFrameAnnouncesThePictureAndItsCroppedRotatedProcessFrame) {
    // The pictures are identical, so the result doesn't depend on which of them the player has
    // reached.
    const std::string clip = WriteClip("quadrants", {Quadrants(192, 108), Quadrants(192, 108), Quadrants(192, 108)});
    ASSERT_FALSE(clip.empty());
    struct Case {
        const char* name;
        glm::vec2 frameSize;
        int rotation;
        cv::Size size;
        std::vector<Colour> corners;
        // The picture shown: the part the process frame is cut from (whole for a quarter turn).
        cv::Size shown;
    };
    // The portrait case needs a ratio of 270 / 360 = 0.75, so 108 x 0.75 = 81 of the 192 columns
    // are shown, and all four colours remain because the cut spans the middle. The quarter turn is
    // clockwise: the blue bottom-left corner arrives at the top left.
    const std::vector<Case> cases = {
        {"same ratio", {640, 360}, 0, {640, 360}, {Red, Green, Blue, White}, {192, 108}},
        {"portrait crop", {270, 360}, 0, {270, 360}, {Red, Green, Blue, White}, {81, 108}},
        {"quarter turn", {640, 360}, 90, {640, 360}, {Blue, Red, White, Green}, {192, 108}},
        {"half turn", {640, 360}, 180, {640, 360}, {White, Blue, Green, Red}, {192, 108}},
    };
    for (const auto& c : cases) {
        // Drops what the previous case recorded, so that the count of three belongs to this case
        // alone.
        announced = {};
        Build(clip, c.frameSize, c.rotation);
        test.RunFrames(3, 0.1);
        ASSERT_EQ(announced.frames.size(), 3u) << c.name << ": one per engine frame while playing";
        ASSERT_EQ(announced.previews.size(), 3u) << c.name;
        const auto& preview = announced.previews.back();
        EXPECT_FALSE(preview.mirrored) << c.name;
        EXPECT_EQ(preview.width, c.shown.width) << c.name;
        EXPECT_EQ(preview.height, c.shown.height) << c.name;
        EXPECT_EQ(preview.texture, provider->displayTexture());
        const cv::Mat& frame = announced.frames.back();
        EXPECT_EQ(frame.size(), c.size) << c.name;
        ExpectCorners(frame, c.corners, c.name);
    }
}

TEST_F(VideoFrameProviderTest, AVideoThatCannotBeOpenedIsLoggedAndTheGameGoesOn) {
    // Nothing creates this file, so opening fails after the provider has been set up normally.
    Build((std::filesystem::temp_directory_path() / "jh-frames-no-such-video.mkv").string());
    // Having a video means a player is set, not that its file can be opened.
    EXPECT_TRUE(provider->HasVideo());
    test.RunFrames(10);
    // Ten frames and one message: the failure is not reported again on every frame.
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "VideoFrameProvider: the video"), 1);
    EXPECT_TRUE(announced.frames.empty());
    EXPECT_TRUE(announced.previews.empty());
    // The failed opening is handled by the provider and doesn't end up as an error nobody awaited.
    EXPECT_EQ(test.unobservedFailures(), 0);
}

TEST_F(VideoFrameProviderTest, WithoutAPlayerThereIsNoVideoAndNoFrame) {
    Build("", {640, 360}, 0, false);
    EXPECT_FALSE(provider->HasVideo());
    test.RunFrames(3);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "no video player is set"), 1);
    EXPECT_NE(provider->frameLoader, nullptr) << "made at start all the same";
    EXPECT_TRUE(announced.frames.empty());
}

TEST_F(VideoFrameProviderTest, StopEndsTheFramesAndAStartByTheOwnerPlaysAgain) {
    const std::string clip = WriteClip("stop", {Quadrants(64, 36), Quadrants(64, 36)});
    ASSERT_FALSE(clip.empty());
    Build(clip);
    // This is early enough because the provider reads the flag when the first frame starts it, not
    // while it is being added.
    provider->autoStart = false;
    test.RunFrames(2, 0.1);
    EXPECT_TRUE(announced.frames.empty()) << "no start, no frames";
    EXPECT_FALSE(player->isPlaying());
    provider->StartRunning();
    test.RunFrames(2, 0.1);
    EXPECT_EQ(announced.frames.size(), 2u);
    provider->StopRunning();
    test.RunFrames(2, 0.1);
    // The count stays at the two frames from before the stop, though the engine ran on.
    EXPECT_EQ(announced.frames.size(), 2u);
    // Stopping gives up the prepared video instead of pausing it.
    EXPECT_FALSE(player->isPrepared());
}

}  // namespace
}  // namespace Lumo::testing
