/*
 * Checks how a camera picture becomes the frame given to detection: cut to the target's shape,
 * resized, turned and flipped. A picture with four differently coloured quadrants makes each turn
 * or flip readable from the colours at four sample points. The crop arithmetic is tested alone
 * first, then the whole edit, then loading from a texture with reused images. The last test covers
 * the cycle of preset frame sizes.
 */
#include "bodytracking/frames/FrameLoader.h"
#include "bodytracking/frames/FrameProviderConfig.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace Lumo {
namespace {

const cv::Vec4b kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// Quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
cv::Mat Quadrants(int width, int height) {
    cv::Mat image(height, width, CV_8UC4);
    image(cv::Rect(0, 0, width / 2, height / 2)).setTo(cv::Scalar(kRed));
    // The right and bottom parts take the remainder, so an odd size is fully covered: a width of 5
    // splits into 2 and 3.
    image(cv::Rect(width / 2, 0, width - width / 2, height / 2)).setTo(cv::Scalar(kGreen));
    image(cv::Rect(0, height / 2, width / 2, height - height / 2)).setTo(cv::Scalar(kBlue));
    image(cv::Rect(width / 2, height / 2, width - width / 2, height - height / 2)).setTo(cv::Scalar(kWhite));
    return image;
}

// The colours at the centres of the four quadrants: TL, TR, BL, BR.
std::vector<cv::Vec4b> Corners(const cv::Mat& image) {
    // In a 640x360 image the samples lie at x = 160 and 480, y = 90 and 270. That is far from the
    // seams, where resizing may blend two colours.
    const int x0 = image.cols / 4, x1 = image.cols * 3 / 4, y0 = image.rows / 4, y1 = image.rows * 3 / 4;
    return {image.at<cv::Vec4b>(y0, x0), image.at<cv::Vec4b>(y0, x1), image.at<cv::Vec4b>(y1, x0),
            image.at<cv::Vec4b>(y1, x1)};
}

TEST(FrameLoaderTest, AspectFillRoiIsTheCentredCropOfTheTargetRatio) {
    struct Case {
        const char* name;
        double ratio;
        cv::Size input;
        cv::Rect expected;
    };
    // The ratio is height over width. For 360 / 270 the full 1080 rows allow 1080 x 270 / 360 =
    // 810 columns, starting at (1920 - 810) / 2 = 555. For 640 / 360 the 607.5 columns are rounded
    // to 608, starting at 656.
    const std::vector<Case> cases = {
        {"same ratio", 360.0 / 640.0, {1920, 1080}, {0, 0, 1920, 1080}},
        {"portrait target", 360.0 / 270.0, {1920, 1080}, {555, 0, 810, 1080}},
        {"rotated landscape target", 640.0 / 360.0, {1920, 1080}, {656, 0, 608, 1080}},
        {"landscape target on portrait", 360.0 / 640.0, {1080, 1920}, {0, 656, 1080, 608}},
        {"square", 1.0, {1920, 1080}, {420, 0, 1080, 1080}},
    };
    for (const auto& c : cases) EXPECT_EQ(FrameLoader::AspectFillRoi(c.ratio, c.input), c.expected) << c.name;
    // The size is a floating-point one, before the rounding that the rectangle needs.
    const cv::Size2d fill = FrameLoader::AspectFillSize(360.0 / 270.0, {1920, 1080});
    EXPECT_DOUBLE_EQ(fill.width, 810.0);
    EXPECT_DOUBLE_EQ(fill.height, 1080.0);
}

TEST(FrameLoaderTest, EditProcessFrameCropsResizesRotatesAndFlips) {
    struct Case {
        const char* name;
        cv::Size target;
        bool mirror, upsideDown;
        int angle;
        std::vector<cv::Vec4b> corners;  // TL, TR, BL, BR of the result
    };
    // The turn comes before the flips. A quarter clockwise gives blue, red, white, green, and
    // mirroring that swaps the columns into red, blue, green, white; mirroring first would give
    // white, green, blue, red. Angles wrap around 360, so -90 acts as 270 and 450 as 90.
    const std::vector<Case> cases = {
        {"plain", {640, 360}, false, false, 0, {kRed, kGreen, kBlue, kWhite}},
        {"portrait crop", {270, 360}, false, false, 0, {kRed, kGreen, kBlue, kWhite}},
        {"quarter clockwise", {640, 360}, false, false, 90, {kBlue, kRed, kWhite, kGreen}},
        {"quarter counter-clockwise", {640, 360}, false, false, 270, {kGreen, kWhite, kRed, kBlue}},
        {"-90 is 270", {640, 360}, false, false, -90, {kGreen, kWhite, kRed, kBlue}},
        {"450 is 90", {640, 360}, false, false, 450, {kBlue, kRed, kWhite, kGreen}},
        {"half turn", {640, 360}, false, false, 180, {kWhite, kBlue, kGreen, kRed}},
        {"half turn mirrored", {640, 360}, true, false, 180, {kBlue, kWhite, kRed, kGreen}},
        {"mirrored", {640, 360}, true, false, 0, {kGreen, kRed, kWhite, kBlue}},
        {"upside down", {640, 360}, false, true, 0, {kBlue, kWhite, kRed, kGreen}},
        {"both flips", {640, 360}, true, true, 0, {kWhite, kBlue, kGreen, kRed}},
        {"quarter then mirrored", {640, 360}, true, false, 90, {kRed, kBlue, kGreen, kWhite}},
    };
    const cv::Mat raw = Quadrants(1920, 1080);
    for (const auto& c : cases) {
        cv::Mat out;
        cv::Mat& result = FrameLoader::EditProcessFrame(raw, out, c.target, c.mirror, c.upsideDown, c.angle);
        // The result is the caller's own image, returned by reference and not a new one.
        EXPECT_EQ(&result, &out) << c.name;
        // Holds for quarter turns too: the crop is then taken in the turned shape, 608x1080 here,
        // so that it fits the target once rotated.
        EXPECT_EQ(out.size(), c.target) << c.name;
        EXPECT_EQ(Corners(out), c.corners) << c.name;
    }
}

TEST(FrameLoaderTest, APortraitCropKeepsTheMiddleOfThePicture) {
    // 810 of 1920 columns from x = 555: the left 405 are left of the middle.
    cv::Mat raw(1080, 1920, CV_8UC4, cv::Scalar(kRed));
    raw.colRange(0, 555).setTo(cv::Scalar(kBlue));
    // The crop ends at 555 + 810 = 1365, so blue covers exactly what must disappear.
    raw.colRange(1365, 1920).setTo(cv::Scalar(kBlue));
    cv::Mat out;
    FrameLoader::EditProcessFrame(raw, out, {270, 360}, false, false, 0);
    // One output column stands for 810 / 270 = 3 source columns. Column 1 therefore comes from
    // around x = 559, just inside the crop, and a crop shifted left by a few columns would show
    // blue.
    EXPECT_EQ(out.at<cv::Vec4b>(180, 1), kRed) << "the sides outside the crop are gone";
    EXPECT_EQ(out.at<cv::Vec4b>(180, 268), kRed);
}

TEST(FrameLoaderTest, LoadProcessFrameReadsTheTextureUprightAndReusesItsImages) {
    FrameLoader loader(64, 36, nullptr, false, false);
    EXPECT_EQ(loader.LoadProcessFrame(nullptr), nullptr);
    engine::Texture texture(128, 72);
    const cv::Mat picture = Quadrants(128, 72);
    // Only a data pointer is passed, without a row stride, so the picture must be continuous in
    // memory, as a newly created cv::Mat is.
    texture.SetPixels(0, 0, 128, 72, picture.data);
    const cv::Mat* frame = loader.LoadProcessFrame(&texture);
    ASSERT_EQ(frame, &loader.outputFrame);
    EXPECT_EQ(frame->size(), cv::Size(64, 36));
    EXPECT_EQ(Corners(*frame), (std::vector<cv::Vec4b>{kRed, kGreen, kBlue, kWhite}));
    // Equal addresses after the second load show that nothing was reallocated. It also means that
    // a returned frame is overwritten by the next load; a caller that needs it longer has to clone
    // it.
    const uchar* data = loader.outputFrame.data;
    const uchar* raw = loader.reusableRawFrame.data;
    loader.LoadProcessFrame(&texture);
    EXPECT_EQ(loader.outputFrame.data, data) << "one output image for every frame";
    EXPECT_EQ(loader.reusableRawFrame.data, raw);

    auto rotation = std::make_shared<ConfigurableInt>();
    rotation->value = 90;
    FrameLoader rotated(64, 36, rotation, false, false);
    EXPECT_EQ(rotated.ExtraRotationValue(), 90);
    EXPECT_EQ(rotated.LoadProcessFrame(&texture)->size(), cv::Size(64, 36));
    EXPECT_EQ(loader.ExtraRotationValue(), 0) << "no asset, no rotation";
}

TEST(FrameProviderConfigTest, SetProcessFrameSizeToNextCyclesThePresets) {
    FrameProviderConfig config;
    EXPECT_EQ(config.frameSize, glm::vec2(640, 360));
    std::vector<glm::vec2> seen;
    // The cycle starts from the default 640x360 and is back there after three steps.
    for (int i = 0; i < 3; ++i) {
        config.SetProcessFrameSizeToNext();
        seen.push_back(config.frameSize);
    }
    EXPECT_EQ(seen, (std::vector<glm::vec2>{{270, 360}, {360, 360}, {640, 360}}));
    // An unlisted size leads to 640x360, the first preset, and not to 270x360, which follows it.
    config.frameSize = {100, 100};
    config.SetProcessFrameSizeToNext();
    EXPECT_EQ(config.frameSize, glm::vec2(640, 360)) << "a size not in the list starts the list";
}

}  // namespace
}  // namespace Lumo
