/*
 * Feeds synthetic frames to a detector and checks which become hits, how they are graded and when
 * the player counts as aligned sideways. The detector remembers the previous frame, so tests of
 * rising, drifting or arriving send several frames in order, and independent cases get a fresh
 * detector from Make. Heights and positions are world units, converted to pixels by the fixture
 * and back by the detector through the picture.
 */
#include "gameruntime/bodyareas/BodyAreaHitDetector.h"
#include "gameruntime/bodyareas/tests/BodyAreaFixtures.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

using testing::Body;
using testing::Frame;
using Posture = BodyAreaHitDetector::Config::TargetBodyPosture;
using Quality = BodyAreaHitDetector::AlignmentQuality;

// Jump area: x -1..1, lower edge y 1 (margin 0.3); squat area: x -1..1, y 2..3 (upper edge 3).
class BodyAreaHitDetectorTest : public ::testing::Test {
protected:
    // The picture matches the mapping used by Frame: 19.2 wide for 192 pixels, with its lower edge
    // at y 0 (5.4 - 10.8 / 2). Other values here would shift the measured heights.
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& picture = scene.CreateGameObject("VideoInput");
            picture.transform().SetPosition({0.0f, 5.4f, 0.0f});
            rect = &engine::ui::RectTransform::Of(picture);
            rect->SetSizeDelta({19.2f, 10.8f});
        });
    }
    // In these rectangles y is the lower edge, since world y points up: the squat area starts at 2
    // and its upper edge is 2 + 1 = 3.
    BodyAreaHitDetector::Detector Make(Posture posture, float squatMargin = 0.3f) {
        const cv::Rect2d area = posture == Posture::Jump ? cv::Rect2d(-1, 1, 2, 1) : cv::Rect2d(-1, 2, 2, 1);
        return BodyAreaHitDetector::Detector(
            BodyAreaHitDetector::Config(rect, posture, area, 0.3f, squatMargin, squatMargin, false, true));
    }
    // One ankle is 0.3 higher than the other, so a detector that took the higher or the mean
    // height would fail.
    static Body Jumping(float ankleY) {
        Body body;
        body.leftAnkleY = ankleY;
        body.rightAnkleY = ankleY + 0.3f;
        return body;
    }
    // The knees stay at 1, below the area, because knees above it would prevent the alignment a
    // hit needs.
    static Body Squatting(float noseY) {
        Body body;
        body.noseY = noseY;
        body.chestY = noseY - 1.0f;
        body.kneeY = 1.0f;
        return body;
    }

    engine::testing::TestEngine test;
    engine::ui::RectTransform* rect = nullptr;
};

TEST_F(BodyAreaHitDetectorTest, MarginsFollowTheAreaWidth) {
    BodyAreaHitDetector::Detector detector = Make(Posture::Jump);
    // A quarter of the area's width of 2 to become aligned, half of it to stay aligned.
    EXPECT_DOUBLE_EQ(detector.config.LateralMargin(), 0.5);
    EXPECT_DOUBLE_EQ(detector.config.LateralMarginDebounced(), 1.0);
    detector.config.posture = static_cast<Posture>(7);
    EXPECT_THROW(detector.config.LateralMargin(), std::invalid_argument);
    EXPECT_THROW(detector.Update(*Frame(Body{})), std::invalid_argument);
}

TEST_F(BodyAreaHitDetectorTest, HeightIsGradedPerfectOrGood) {
    struct Case {
        const char* name;
        Posture posture;
        std::optional<float> previous;
        float current;
        std::optional<bool> perfectHeight;  // none: no hit
        float squatMargin = 0.3f;
    };
    // The jump band runs from 1 - 0.3 = 0.7 to the edge at 1; a height in it counts only when the
    // frame before was also in the band and lower. With no earlier frame, the edge itself is no
    // hit for a jump but a perfect one for a squat. In the last case the line is 3 + 0.3 = 3.3, so
    // 3.1 counts as good.
    const Case cases[] = {
        {"jump: the lowest ankle on the lower edge", Posture::Jump, std::nullopt, 1.0f, std::nullopt},
        {"jump: just above it", Posture::Jump, std::nullopt, 1.1f, true},
        {"jump: rising inside the near-miss band", Posture::Jump, 0.8f, 0.9f, false},
        {"jump: falling inside the band", Posture::Jump, 0.95f, 0.9f, std::nullopt},
        {"jump: rising from below the band", Posture::Jump, 0.6f, 0.9f, std::nullopt},
        {"squat: the nose on the upper edge", Posture::Squat, std::nullopt, 3.0f, true},
        {"squat: the nose just above it", Posture::Squat, 3.4f, 3.1f, std::nullopt},
        {"push-up: the nose inside the area", Posture::Pushup, std::nullopt, 2.5f, true},
        {"squat: near miss only below line - margin (a negative margin)", Posture::Squat, 3.2f, 3.1f, false, -0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BodyAreaHitDetector::Detector detector = Make(c.posture, c.squatMargin);
        const bool jump = c.posture == Posture::Jump;
        if (c.previous) detector.Update(*Frame(jump ? Jumping(*c.previous) : Squatting(*c.previous)));
        detector.Update(*Frame(jump ? Jumping(c.current) : Squatting(c.current)));
        const std::optional<BodyAreaHitDetector::HitResult> hit = detector.LatestHitResult();
        ASSERT_EQ(hit.has_value(), c.perfectHeight.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->perfectHeight, *c.perfectHeight);
        EXPECT_FLOAT_EQ(hit->point.x, 0.0f) << "the area's centre";
        EXPECT_NEAR(hit->point.y, c.current, 1e-5f) << "the measured height";
    }
}

TEST_F(BodyAreaHitDetectorTest, LateralAlignmentIsPerfectOnlyWithTheHipsInside) {
    struct Case {
        const char* name;
        std::optional<float> leftHip, rightHip;
        bool perfect;
    };
    const Case cases[] = {{"both hips inside", -0.3f, 0.3f, true},
                          {"one hip seen, inside", std::nullopt, 0.3f, true},
                          {"a hip outside", -1.2f, 0.3f, false},
                          {"no hip seen", std::nullopt, std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BodyAreaHitDetector::Detector detector = Make(Posture::Jump);
        // Ankles at 1.2 clear the edge at 1, so each case is a hit and only the hips can change
        // the grade.
        Body body = Jumping(1.2f);
        body.leftHipX = c.leftHip;
        body.rightHipX = c.rightHip;
        detector.Update(*Frame(body));
        ASSERT_TRUE(detector.HasLateralAlignmentQuality());
        EXPECT_EQ(detector.lastDetection->alignmentQuality == Quality::Perfect, c.perfect);
        ASSERT_TRUE(detector.LatestHitResult());
        EXPECT_EQ(detector.LatestHitResult()->perfectLateralAlignment, c.perfect);
    }
}

TEST_F(BodyAreaHitDetectorTest, AlignmentHoldsUntilHalfTheWidthButStartsWithinAQuarter) {
    BodyAreaHitDetector::Detector detector = Make(Posture::Jump);
    auto at = [&](float chestX) {
        Body body;
        body.chestX = chestX;
        body.leftHipX = body.rightHipX = std::nullopt;
        detector.Update(*Frame(body));
        return detector.HasLateralAlignmentQuality();
    };
    EXPECT_TRUE(at(0.4f)) << "0.2 widths";
    EXPECT_TRUE(at(0.8f)) << "drifted to 0.4 widths: still aligned";
    // 1.1 is past the holding margin of 1.0, which ends the alignment; coming back to 0.8 is not
    // enough, as a new start has to be within 0.5.
    EXPECT_FALSE(at(1.1f));
    EXPECT_FALSE(at(0.8f)) << "arriving from outside";
    EXPECT_TRUE(at(0.4f));
    Body noChest;
    noChest.chestX = std::nullopt;
    detector.Update(*Frame(noChest));
    EXPECT_FALSE(detector.HasLateralAlignmentQuality()) << "a frame without a chest clears the last detection";
    EXPECT_FALSE(at(0.8f)) << "so nothing to hold on to";
}

TEST_F(BodyAreaHitDetectorTest, ThePerfectDirectionIsComingIntoPlaceFirst) {
    BodyAreaHitDetector::Detector detector = Make(Posture::Jump);
    // Ankles at 0.2 are below the band, so the player is aligned without a hit first, and the jump
    // that follows gets the perfect direction.
    detector.Update(*Frame(Jumping(0.2f)));
    EXPECT_TRUE(detector.hasAlignedLaterallyWithoutHit);
    detector.Update(*Frame(Jumping(1.2f)));
    ASSERT_TRUE(detector.LatestHitResult());
    EXPECT_TRUE(detector.LatestHitResult()->perfectDirection);

    BodyAreaHitDetector::Detector arriving = Make(Posture::Jump);
    Body away = Jumping(1.2f);
    // 4 is far outside both margins, so the next frame is the first aligned one and already a hit.
    away.chestX = 4.0f;
    arriving.Update(*Frame(away));
    EXPECT_FALSE(arriving.HasLateralAlignmentQuality());
    arriving.Update(*Frame(Jumping(1.2f)));
    ASSERT_TRUE(arriving.LatestHitResult());
    EXPECT_FALSE(arriving.LatestHitResult()->perfectDirection) << "arrived already in the air";
}

TEST_F(BodyAreaHitDetectorTest, ASquatWithTheKneesAboveTheAreaIsNotAligned) {
    BodyAreaHitDetector::Detector detector = Make(Posture::Squat);
    Body body = Squatting(2.8f);
    // 3.2 is above the upper edge at 3, although the nose at 2.8 alone would be low enough.
    body.kneeY = 3.2f;
    detector.Update(*Frame(body));
    EXPECT_FALSE(detector.HasLateralAlignmentQuality());
    body.kneeY = std::nullopt;
    detector.Update(*Frame(body));
    EXPECT_FALSE(detector.HasLateralAlignmentQuality()) << "no knees seen";
    body.kneeY = 1.0f;
    detector.Update(*Frame(body));
    EXPECT_TRUE(detector.HasLateralAlignmentQuality());
}

}  // namespace
}  // namespace Fizzmoor::Common
