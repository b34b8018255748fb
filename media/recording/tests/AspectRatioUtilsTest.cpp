/*
 * Checks the picture sizes computed for an aspect ratio against a table of worked results, then
 * the label and collage size of each quality. Both tests also cast a number to the enumeration and
 * expect std::logic_error instead of some default size.
 */
#include "media/recording/AspectRatioUtils.h"
#include "media/recording/SceneRecorderQualityExtensions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

using AR = AspectRatioUtils::AspectRatio;

TEST(AspectRatioUtilsTest, SizesOfTheSizingTable) {
    struct Case {
        const char* name;
        int units;
        AR ratio;
        int multiple;
        int screenWidth, screenHeight;
        int width, height;
    };
    // Rows with a fixed ratio pass 0 for the screen. Fitting 2400x1080 keeps the width 1280 and
    // gives 1280 * 1080 / 2400 = 576. The tall screen gives 720 * 1080 / 1920 = 405, which
    // multiple 2 turns into 406. With multiple 1, 426.67 is expected as 427 for the plain ratio
    // but as 426 for the screen fit.
    const Case cases[] = {
        {"720 16:9", 720, AR::SixteenToNine, 2, 0, 0, 1280, 720},
        {"360 16:9", 360, AR::SixteenToNine, 2, 0, 0, 640, 360},
        {"240 16:9 by 1", 240, AR::SixteenToNine, 1, 0, 0, 427, 240},
        {"720 fit wide screen", 720, AR::FitScreenInSixteenToNine, 2, 2400, 1080, 1280, 576},
        {"360 fit wide screen", 360, AR::FitScreenInSixteenToNine, 2, 2400, 1080, 640, 288},
        {"720 fit tall screen", 720, AR::FitScreenInSixteenToNine, 2, 1080, 1920, 406, 720},
        {"240 fit 16:9 screen by 1", 240, AR::FitScreenInSixteenToNine, 1, 1920, 1080, 426, 240},
        {"360 square", 360, AR::OneToOne, 2, 0, 0, 360, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [w, h] = AspectRatioUtils::ComputeWidthAndHeight(c.units, c.ratio, c.multiple, c.screenWidth, c.screenHeight);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    EXPECT_THROW(AspectRatioUtils::ComputeWidthAndHeight(720, static_cast<AR>(9), 2, 0, 0), std::logic_error);
}

TEST(SceneRecorderQualityExtensionsTest, DescriptionsAndCollageSizes) {
    EXPECT_EQ(SceneRecorderQualityExtensions::Description(SceneRecorder::Quality::P720), "720p");
    EXPECT_EQ(SceneRecorderQualityExtensions::Description(SceneRecorder::Quality::P360), "360p");
    EXPECT_EQ(SceneRecorderQualityExtensions::Dimensions(SceneRecorder::Quality::P720), std::make_pair(1080, 720));
    EXPECT_EQ(SceneRecorderQualityExtensions::Dimensions(SceneRecorder::Quality::P360), std::make_pair(540, 360));
    // 2 is the first value past P360 = 1.
    EXPECT_THROW(SceneRecorderQualityExtensions::Description(static_cast<SceneRecorder::Quality>(2)), std::logic_error);
    EXPECT_THROW(SceneRecorderQualityExtensions::Dimensions(static_cast<SceneRecorder::Quality>(2)), std::logic_error);
}

}  // namespace
}  // namespace Fizzmoor::Common
