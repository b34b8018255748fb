/*
 * Drives a target with pose events and game time and watches its reports, its reminders and its
 * removal. Build creates the scene and starts the target, Pose delivers one frame directly to the
 * handlers, and Advance moves the clock between poses. Hits return through targetHitObserver into
 * reports, while waiting times are read from the target's own fields. The last test uses the pose
 * event of a core object instead of ListenTo.
 */
#include "gameruntime/bodyareas/BodyAreaTarget.h"
#include "gameruntime/bodyareas/tests/BodyAreaFixtures.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"

#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Fizzmoor::Common {
namespace {

using testing::Body;
using testing::Frame;
using Posture = BodyAreaHitDetector::Config::TargetBodyPosture;

struct Report {
    bool hasHit;
    bool perfectHeight;
    float seconds;
};

class BodyAreaTargetTest : public ::testing::Test {
protected:
    // Must come before Pose and before checks on the target, which is null until then.
    void Build(Posture posture) {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& picture = scene.CreateGameObject("VideoInput");
            picture.transform().SetPosition({0.0f, 5.4f, 0.0f});
            engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(picture);
            rect.SetSizeDelta({19.2f, 10.8f});
            engine::GameObject& object = scene.CreateGameObject("Target");
            target = &object.AddComponent<BodyAreaTarget>();
            hint = &scene.CreateGameObject("hint");
            hint->SetActive(false);
            // One object serves as the hint for both postures, so tests can check a reminder
            // whatever the posture.
            target->jumpHintGO = hint;
            target->squatHintGO = hint;
            const cv::Rect2d area = posture == Posture::Jump ? cv::Rect2d(-1, 1, 2, 1) : cv::Rect2d(-1, 2, 2, 1);
            target->SetDetectorConfig(BodyAreaHitDetector::Config(&rect, posture, area, 0.3f, 0.3f, 0.3f, false, true));
            target->ListenTo(didCapturePose);
            target->targetHitObserver = [this](engine::GameObject&, std::optional<BodyAreaHitDetector::HitResult> hit,
                                               float seconds) {
                reports.push_back({hit.has_value(), hit && hit->perfectHeight, seconds});
            };
        });
        test.RunFrames(1, 0.05);  // started at game time 0.05
    }
    void Pose(const Body& body) { didCapturePose.Invoke(Frame(body)); }
    // Game time moves on in frames of 0.05 s (long frames are capped by the engine).
    void Advance(double seconds) {
        // Rounded, because the division can land just under a whole number and truncating would
        // lose a frame; 0.5 s makes 10 frames.
        const int frames = static_cast<int>(std::lround(seconds / 0.05));
        test.RunFrames(frames, 0.05);
    }
    static Body Away() {
        Body body;
        body.chestX = 5.0f;
        return body;
    }

    engine::testing::TestEngine test;
    engine::Event<std::shared_ptr<Lumo::PoseDetection>> didCapturePose;
    BodyAreaTarget* target = nullptr;
    engine::GameObject* hint = nullptr;
    std::vector<Report> reports;
};

TEST_F(BodyAreaTargetTest, JumpsCountAtAnyHeightGradeSquatsOnlyAtPerfect) {
    Build(Posture::Jump);
    Body body;
    // 0.8 is inside the band from 0.7 to 1, but with no earlier frame there is no rise to see, so
    // the first pose reports nothing.
    body.leftAnkleY = body.rightAnkleY = 0.8f;
    Pose(body);
    Advance(0.5);
    body.leftAnkleY = body.rightAnkleY = 0.9f;  // rising in the near-miss band
    Pose(body);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].perfectHeight);
    EXPECT_NEAR(reports[0].seconds, 0.5f, 1e-4f);
    // A hit does not end the target: the next pose above the edge at 1 is reported again, now as
    // perfect.
    body.leftAnkleY = body.rightAnkleY = 1.2f;
    Pose(body);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].perfectHeight);
}

TEST_F(BodyAreaTargetTest, SquatsCountOnlyAtPerfectHeight) {
    Build(Posture::Squat);
    Body squat;
    squat.kneeY = 1.0f;
    squat.noseY = 3.2f;
    squat.chestY = 2.0f;
    Pose(squat);
    EXPECT_TRUE(reports.empty()) << "above the area";
    squat.noseY = 2.9f;
    Pose(squat);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].perfectHeight);
}

TEST_F(BodyAreaTargetTest, RemindsToMoveAfterThreeSecondsThenEverySix) {
    Build(Posture::Jump);
    auto at = [&](double seconds) {
        Advance(seconds - engine::Time::time());
        Pose(Away());
    };
    at(3.0);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_NEAR(*target->expectingAlignmentSince, 0.05f, 1e-4f);
    // By 3.0 the wait is 2.95 s, still too short; at 3.1 it is 3.05 s. The reminder then sets the
    // start to 3.1 + 3 = 6.1, in the future, so that the same 3 s limit gives 6 s between
    // reminders.
    at(3.1);
    EXPECT_NEAR(*target->expectingAlignmentSince, 6.1f, 1e-4f) << "reminded, then quiet for 3 s more";
    EXPECT_TRUE(hint->activeSelf()) << "the posture hint comes with the first reminder";
    at(9.0);
    EXPECT_NEAR(*target->expectingAlignmentSince, 6.1f, 1e-4f);
    // The result is 9.2 + 3 and not 9.15 + 3, although the frame at 9.15 was already past the
    // limit: the check runs when a pose arrives, not in each frame.
    at(9.2);
    EXPECT_NEAR(*target->expectingAlignmentSince, 12.2f, 1e-4f) << "6 s after the first";
    EXPECT_TRUE(reports.empty());
}

TEST_F(BodyAreaTargetTest, AnAlignedPlayerIsRemindedOfThePostureAndTinted) {
    Build(Posture::Jump);
    Body standing;
    // Feet this low give no hit, so the target stays aligned and waits for the posture, with its
    // own timer in place of the alignment one.
    standing.leftAnkleY = standing.rightAnkleY = 0.1f;
    Advance(1.0);
    Pose(standing);
    EXPECT_TRUE(target->aligned);
    EXPECT_TRUE(target->showingAlignedColor);
    EXPECT_FALSE(target->expectingAlignmentSince);
    const float alignedAt = *target->expectingHitSince;
    Advance(3.1);
    Pose(standing);
    EXPECT_NEAR(*target->expectingHitSince, alignedAt + 3.1f + 3.0f, 1e-3f);
    EXPECT_TRUE(hint->activeSelf());
    Pose(Away());
    EXPECT_FALSE(target->aligned);
    EXPECT_FALSE(target->showingAlignedColor);
    EXPECT_FALSE(target->expectingHitSince);
}

TEST_F(BodyAreaTargetTest, PointerPressesCountOnlyWhenAllowedAndRemovalEndsTheReports) {
    Build(Posture::Jump);
    target->OnPointerPressed();
    EXPECT_TRUE(reports.empty());
    target->allowMouseClick = true;
    target->OnPointerPressed();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].hasHit);

    // The pose handler goes at once while the object lives on for the dismissal; the final look-up
    // goes through the engine rather than the old pointer.
    target->RemoveTarget(true);
    EXPECT_FALSE(didCapturePose.HasHandlers());
    test.RunFrames(1, 0.2);
    EXPECT_TRUE(target->IsAlive()) << "dismissing";
    test.RunFrames(3, 0.1);
    EXPECT_EQ(engine::FindObjectOfType<BodyAreaTarget>(true), nullptr) << "gone after 0.3 s";
}

TEST_F(BodyAreaTargetTest, APlayerWhoLeftOrABrokenPoseGivesNoHit) {
    Build(Posture::Jump);
    auto empty = std::make_shared<Lumo::PoseDetection>();
    // A detection with no players, then no detection at all; the body after that has its feet high
    // enough for a hit but no chest to align by.
    didCapturePose.Invoke(empty);
    didCapturePose.Invoke(nullptr);
    Body broken;
    broken.chestX = std::nullopt;
    broken.leftAnkleY = broken.rightAnkleY = 3.0f;
    Pose(broken);
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace Fizzmoor::Common

#include "gameruntime/core/ARGameCore.h"

namespace Fizzmoor::Common {
namespace {

TEST(BodyAreaTargetCoreTest, TakesThePosesOfTheSinglePlayerCoreNamedARGameCore) {
    engine::testing::TestEngine test;
    ARGameCore* core = nullptr;
    BodyAreaTarget* target = nullptr;
    int hits = 0;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& coreObject = scene.CreateGameObject(ARGameCore::kObjectName);
        coreObject.SetActive(false);  // only its pose event is used here
        core = &coreObject.AddComponent<ARGameCore>();
        engine::GameObject& picture = scene.CreateGameObject("VideoInput");
        picture.transform().SetPosition({0.0f, 5.4f, 0.0f});
        engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(picture);
        rect.SetSizeDelta({19.2f, 10.8f});
        target = &scene.CreateGameObject("Target").AddComponent<BodyAreaTarget>();
        target->SetDetectorConfig(
            BodyAreaHitDetector::Config(&rect, Posture::Jump, cv::Rect2d(-1, 1, 2, 1), 0.3f, 0.3f, 0.3f, false, true));
        target->targetHitObserver = [&](engine::GameObject&, std::optional<BodyAreaHitDetector::HitResult>, float) { ++hits; };
    });
    // The target links itself to the core by the end of this frame, although the core's object is
    // inactive; no ListenTo call is made.
    test.RunFrames(1);
    EXPECT_EQ(target->arGameCore.get(), core);
    Body jump;
    jump.leftAnkleY = jump.rightAnkleY = 1.2f;
    core->didCapturePose.Invoke(Frame(jump));
    EXPECT_EQ(hits, 1);
    target->RemoveTarget(false);
    EXPECT_FALSE(core->didCapturePose.HasHandlers());
}

}  // namespace
}  // namespace Fizzmoor::Common
