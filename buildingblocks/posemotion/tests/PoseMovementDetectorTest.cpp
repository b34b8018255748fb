/*
 * Feeds hand-built poses to PoseMovementDetector and checks the signals, the height estimate and
 * the reference it keeps. In the fixture tests Make builds an RBEvent and a detector from it,
 * Wrist and Feed turn pixel positions into one detection per call, and the handler subscribed in
 * Make counts into `signals`. The first usable pose is spent on the height, so the movement tests
 * feed one frame before the one that becomes the reference. Thresholds are fractions of that
 * height, and kPpi turns them into pixels. The tests without the fixture cover the direction
 * helpers, the height formula and the subscription to a detection manager.
 */
#include "buildingblocks/posemotion/MeasurementDirectionExtensions.h"
#include "buildingblocks/posemotion/PoseMovementDetector.h"
#include "buildingblocks/posemotion/tests/MovementFixtures.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

using testing::DetectionWith;
using testing::NodePixels;
using testing::PoseWith;
using Key = CustomLabel::Key;
using Dir = MeasurementDirection;

constexpr int kNose = Lumo::Pose::kNoseNodeIndex;
constexpr int kChest = Lumo::Pose::kChestNodeIndex;
constexpr int kLeftWrist = Lumo::Pose::kLeftWristNodeIndex;
constexpr int kLeftKnee = Lumo::Pose::kLeftKneeNodeIndex;
constexpr int kRightKnee = Lumo::Pose::kRightKneeNodeIndex;
constexpr double kPpi = 5.0;  // 5 pixels per inch; the frame (480 high) allows up to 13.3

// The detector of one record, fed frame by frame; counts its signals.
class PoseMovementDetectorTest : public ::testing::Test {
protected:
    // `horizontal` and `vertical` are fractions of the player's height, `window` is in seconds. A
    // second call replaces the detector, but `signals` and `log` carry on from the first.
    void Make(std::vector<Key> target, Dir direction, float horizontal, float vertical,
              std::vector<Key> relativeTo = {}, float window = 0.3f) {
        auto event = std::make_shared<RBEvent>("move");
        event->type = TriggerType::MovementDistance;
        event->targetPoseLabels = std::move(target);
        event->relativeToPoseLabels = std::move(relativeTo);
        event->measurementDirection = direction;
        event->horizontalDistance = horizontal;
        event->verticalDistance = vertical;
        event->timeWindow = window;
        // The event must be complete here: the constructor already reads the labels and direction,
        // and tests look at the calculators and logged errors before any frame is fed.
        detector = std::make_unique<PoseMovementDetector>(event);
        detector->emitEvent.Subscribe([this](const PoseMovementDetector::Unit&) { ++signals; });
    }
    // A standing pose whose nose-chest distance gives `heightInInch`, with the wrist at `wrist`.
    static NodePixels Body(float heightInInch, std::pair<int, int> wrist, int noseX = 100) {
        // Nose to chest counts as a tenth of the height: 50 in gives 5 in, 25 px at kPpi, so the
        // chest is at y 125. Rounded because nodes sit on whole pixels.
        const int chestY = 100 + static_cast<int>(std::lround(heightInInch * 0.1 * kPpi));
        return {{kNose, {noseX, 100}}, {kChest, {noseX, chestY}}, {kLeftWrist, wrist}};
    }
    // `ppi` changes only the scale stored in the pose; Body still lays out its pixels with kPpi.
    void Feed(const NodePixels& nodes, double time, int slot = 0, double ppi = kPpi) {
        detector->HandlePoseDetection(DetectionWith(PoseWith(nodes, ppi), time, slot));
    }
    // Wrist at (x, y) of a 50-inch player (player one).
    void Wrist(int x, int y, double time) { Feed(Body(50, {x, y}), time); }

    // Declared before the detector, so it exists before one is constructed and is destroyed after
    // it.
    engine::testing::LogCapture log;
    std::unique_ptr<PoseMovementDetector> detector;
    int signals = 0;
};

// Image y grows downwards, so Down and Right are the positive directions. The two-way directions
// count as not positive; they have to be broken down first.
TEST(MeasurementDirectionExtensionsTest, BreaksDownAndClassifiesEveryDirection) {
    struct Case {
        Dir direction;
        std::vector<Dir> singles;
        bool horizontal;
        bool positive;
    };
    // The lists are compared as vectors, so their order matters too: left before right, up before
    // down.
    const Case cases[] = {
        {Dir::UpOnly, {Dir::UpOnly}, false, false},
        {Dir::DownOnly, {Dir::DownOnly}, false, true},
        {Dir::LeftOnly, {Dir::LeftOnly}, true, false},
        {Dir::RightOnly, {Dir::RightOnly}, true, true},
        {Dir::Horizontal, {Dir::LeftOnly, Dir::RightOnly}, true, false},
        {Dir::Vertical, {Dir::UpOnly, Dir::DownOnly}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        EXPECT_EQ(MeasurementDirectionExtensions::BrokenDownDirections(c.direction), c.singles);
        EXPECT_EQ(MeasurementDirectionExtensions::IsHorizontal(c.direction), c.horizontal);
        EXPECT_EQ(MeasurementDirectionExtensions::IsPositiveDirection(c.direction), c.positive);
    }
    // A value without a mapping must throw instead of giving an empty list.
    EXPECT_THROW(MeasurementDirectionExtensions::BrokenDownDirections(static_cast<Dir>(9)), std::out_of_range);
}

// The 25 px from nose to chest are 5 in at 5 px per inch, and ten times that is 50 in. The same
// frame must not also become the movement reference, hence the empty history.
TEST_F(PoseMovementDetectorTest, HeightIsEstimatedFromTheFirstUsablePoseAndMovementCountsFromTheNext) {
    Make({Key::Player1, Key::LeftWrist}, Dir::DownOnly, 0, 0.2f);
    Wrist(200, 200, 1.0);
    EXPECT_FLOAT_EQ(detector->estimatedHeightInInch, 50.0f);
    EXPECT_FALSE(detector->estimatedHeightWithKnee);
    EXPECT_TRUE(detector->calculators[0]->poseHistory.items.empty()) << "the estimating frame measures nothing";
    EXPECT_TRUE(log.Contains("Estimated height (nose-chest) = 50"));
}

// One long movement must count once, however far it goes on; only going back up past the reference
// arms the detector again.
TEST_F(PoseMovementDetectorTest, ADropSignalsOnceItsContinuationIsSuppressedAndANewDropSignalsAgain) {
    Make({Key::Player1, Key::LeftWrist}, Dir::DownOnly, 0, 0.2f);  // 50 in x 0.2 = 10 in = 50 px
    Wrist(200, 150, 0.9);                                          // height
    Wrist(200, 200, 1.0);                                          // reference
    Wrist(200, 225, 1.1);
    EXPECT_EQ(signals, 0) << "5 in is below the threshold";
    Wrist(200, 250, 1.2);
    EXPECT_EQ(signals, 1) << "10 in within 0.2 s";
    // 285 and 325 are 35 and 75 px below the 250 that signalled. The second is over the 50 px
    // threshold, yet must stay silent.
    Wrist(200, 285, 1.3);
    Wrist(200, 325, 1.4);
    EXPECT_EQ(signals, 1) << "15 in further within the window continues the same movement";
    Wrist(200, 240, 1.45);  // raised above the reference of 1.2: the new reference
    // From the new reference of 240, this is 25 px and the next frame 50 px, reached 0.2 s after
    // it and so inside the 0.3 s window.
    Wrist(200, 265, 1.55);
    Wrist(200, 290, 1.65);
    EXPECT_EQ(signals, 2) << "a new 10 in drop after raising";
}

// Guards against tracking glitches: an implausibly fast node must neither signal nor disturb the
// history.
TEST_F(PoseMovementDetectorTest, AJumpFasterThanOneAndAHalfHeightsPerSecondIsIgnoredAndKeepsTheReference) {
    Make({Key::Player1, Key::LeftWrist}, Dir::DownOnly, 0, 0.2f);
    Wrist(200, 150, 0.9);
    Wrist(200, 200, 1.0);
    Wrist(200, 350, 1.2);  // 30 in in 0.2 s > 50 x 1.5 x 0.2 = 15 in
    EXPECT_EQ(signals, 0);
    ASSERT_EQ(detector->calculators[0]->poseHistory.items.size(), 1u);
    EXPECT_EQ(detector->calculators[0]->poseHistory.items.front().item.y, 200) << "not the new reference";
    // 50 px below 200 after 0.25 s, within both the window and the speed limit of 18.75 in. Had
    // 350 become the reference, this frame would be a rise and give no signal.
    Wrist(200, 250, 1.25);
    EXPECT_EQ(signals, 1) << "10 in from the kept reference";
}

// 1.4 is 0.4 s after the reference, beyond the 0.3 s window, so the 50 px drop between them does
// not count. The next 50 px take 0.2 s from the new reference and do.
TEST_F(PoseMovementDetectorTest, AReferenceOlderThanTheWindowExpires) {
    Make({Key::Player1, Key::LeftWrist}, Dir::DownOnly, 0, 0.2f);
    Wrist(200, 150, 0.9);
    Wrist(200, 200, 1.0);
    Wrist(200, 250, 1.4);  // the reference of 1.0 is gone: this frame becomes the reference
    EXPECT_EQ(signals, 0);
    Wrist(200, 300, 1.6);
    EXPECT_EQ(signals, 1);
}

// Horizontal is split into a left and a right calculator, each with its own history, and both
// report through the one emitEvent.
TEST_F(PoseMovementDetectorTest, AHorizontalDetectorSignalsBothWays) {
    Make({Key::Player1, Key::LeftWrist}, Dir::Horizontal, 0.2f, 0);
    ASSERT_EQ(detector->calculators.size(), 2u);
    Wrist(200, 200, 0.9);
    Wrist(200, 200, 1.0);
    Wrist(150, 200, 1.2);
    EXPECT_EQ(signals, 1) << "10 in to the left";
    // The pause of 0.4 s outlasts the window, so the way back is measured from x 150 and not from
    // anything seen during the move to the left.
    Wrist(150, 200, 1.6);  // both references expired: a new start
    Wrist(150, 200, 1.7);
    Wrist(200, 200, 1.9);
    EXPECT_EQ(signals, 2) << "10 in to the right";
}

TEST_F(PoseMovementDetectorTest, ASquatOfTheWholeBodyIsSeenOnTheNose) {
    // Scripted squat: the nose drops 12 in over 0.25 s and comes back up.
    Make({Key::Player1, Key::Nose}, Dir::DownOnly, 0, 0.2f);
    Wrist(200, 300, 0.9);  // height 50 in
    // 60 px down in four steps. 145 is 45 px (9 in) below the start and too little; 160 is 60 px
    // (12 in) after 0.25 s and signals. The way up is no movement for DownOnly.
    const int noseY[] = {100, 115, 130, 145, 160, 145, 130, 115, 100};
    double time = 1.0;
    for (int y : noseY) {
        NodePixels body = Body(50, {200, 300});
        body[kNose] = {100, y};
        // The chest follows the nose at 25 px, so an estimate from any of these frames is still 50
        // in.
        body[kChest] = {100, y + 25};
        Feed(body, time);
        // A sixteenth is exact in binary, so the added-up times carry no rounding error into the
        // window comparison.
        time += 1.0 / 16;
    }
    EXPECT_EQ(signals, 1);
}

TEST_F(PoseMovementDetectorTest, AJumpIsSeenOnTheNoseGoingUp) {
    Make({Key::Player1, Key::Nose}, Dir::UpOnly, 0, 0.2f);
    Wrist(200, 300, 0.9);
    // Rising means a falling y. 55 is 45 px (9 in) up and not enough, 45 is 55 px (11 in) up and
    // signals; the landing goes the other way and adds nothing.
    const int noseY[] = {100, 100, 80, 55, 45, 60, 90, 100};
    double time = 1.0;
    for (int y : noseY) {
        NodePixels body = Body(50, {200, 300});
        body[kNose] = {100, y};
        body[kChest] = {100, y + 25};
        Feed(body, time);
        time += 1.0 / 16;
    }
    EXPECT_EQ(signals, 1);
}

// Player two owns the right half, from x 320 of 640. The nose at 400 is on it but the wrist at 300
// is not, and the tracked node decides.
TEST_F(PoseMovementDetectorTest, APlayerTwoDetectorIgnoresANodeOnTheLeftHalf) {
    Make({Key::Player2, Key::LeftWrist}, Dir::DownOnly, 0, 0.2f);
    EXPECT_EQ(detector->playerAgent, Agent::PlayerTwo);
    for (int i = 0; i < 10; ++i) Feed(Body(50, {300, 200 + 40 * i}, 400), 1.0 + 0.1 * i, 1);
    EXPECT_EQ(signals, 0);
    EXPECT_EQ(detector->estimatedHeightInInch, 0.0f) << "not even the height is taken";
    // Only the wrist's x has changed sides, to 330, which shows that its position alone held the
    // height back.
    Feed(Body(50, {330, 200}, 400), 2.0, 1);
    EXPECT_FLOAT_EQ(detector->estimatedHeightInInch, 50.0f) << "on its own half the node counts";
}

// With a relative label the detector uses one range check in place of the direction calculators.
// Being inside arms it, leaving signals once, and it must be inside again before the next signal.
TEST_F(PoseMovementDetectorTest, ARelativeDetectorSignalsOnLeavingTheRangeAfterBeingInside) {
    // Height 60 in, 0.3 of it = 18 in = 90 px from the chest at x 100.
    Make({Key::Player1, Key::LeftWrist}, Dir::Horizontal, 0.3f, 0, {Key::Chest});
    ASSERT_TRUE(detector->hasRelativePoseNode);
    ASSERT_NE(detector->relativeDistanceCalculator, nullptr);
    EXPECT_TRUE(detector->calculators.empty());
    // Puts the wrist `inches` to the right of the chest: 20 gives x 200. It also hangs 70 px (14
    // in) below the chest, which must not count: at 17 the straight distance would be about 22 in,
    // outside the range, yet that frame has to arm the detector again.
    auto at = [&](int inches, double time) { Feed(Body(60, {100 + inches * 5, 200}), time); };
    at(10, 0.9);  // height
    at(25, 1.0);
    EXPECT_EQ(detector->relativeDistanceCalculator->state, RelativePoseDistanceCalculator::DistanceState::NotReady)
        << "starting outside the range never signals";
    at(10, 1.1);
    at(20, 1.2);
    EXPECT_EQ(signals, 1);
    at(19, 1.3);
    at(25, 1.4);
    EXPECT_EQ(signals, 1) << "not back inside 18 in yet";
    at(17, 1.5);
    at(20, 1.6);
    EXPECT_EQ(signals, 2);
}

// At 13.5 px per inch the 480 px frame shows only about 35.6 in, less than the 36 in needed. Such
// a frame is dropped before the height and the reference are touched.
TEST_F(PoseMovementDetectorTest, APlayerTooCloseToTheCameraChangesNothing) {
    Make({Key::Player1, Key::LeftWrist}, Dir::DownOnly, 0, 0.2f);
    for (int i = 0; i < 5; ++i) Feed(Body(50, {200, 200 + 60 * i}), 1.0 + 0.1 * i, 0, 13.5);  // > 480 / 36
    EXPECT_EQ(detector->estimatedHeightInInch, 0.0f);
    EXPECT_TRUE(detector->calculators[0]->poseHistory.items.empty());
    EXPECT_EQ(signals, 0);
}

// The first record names a body point but no player, the second two players but no body point.
// Each logs its own error once, when constructed.
TEST_F(PoseMovementDetectorTest, RecordsWithoutAPlayerOrABodyPointStayInertAndSayWhy) {
    Make({Key::LeftWrist}, Dir::DownOnly, 0, 0.2f);
    EXPECT_FALSE(detector->poseLabelInfoFetched);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, PoseMovementDetector::kPlayerLabelNotSet), 1);
    Make({Key::Player1, Key::Player2}, Dir::DownOnly, 0, 0.2f);
    EXPECT_FALSE(detector->poseLabelInfoFetched);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, PoseMovementDetector::kPoseNodeLabelNotSet), 1);
    // These frames reach only the second detector, as Make has replaced the first. Without its
    // label information it must not even estimate a height.
    for (int i = 0; i < 6; ++i) Wrist(200, 150 + 50 * i, 1.0 + 0.1 * i);
    EXPECT_EQ(signals, 0);
    EXPECT_EQ(detector->estimatedHeightInInch, 0.0f);
}

// All the frames go to one detector, and the height is checked after them: still 0 means that none
// was taken as usable.
TEST_F(PoseMovementDetectorTest, BadFramesGiveNoSignalAndNoCrash) {
    Make({Key::Player1, Key::LeftWrist}, Dir::DownOnly, 0, 0.2f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    detector->HandlePoseDetection(Lumo::PoseDetection{});                    // no slot list
    detector->HandlePoseDetection(DetectionWith(nullptr, 1.0));               // player left
    detector->HandlePoseDetection(DetectionWith(PoseWith({}, kPpi), 1.0));    // nothing detected
    // NaN fails every ordered comparison, so a check written as `ppi <= 0` alone would let it
    // through.
    Feed(Body(50, {200, 200}), 1.0, 0, nan);
    Feed(Body(50, {200, 200}), 1.0, 0, 0.0);
    Feed(Body(50, {200, 200}), 1.0, 0, -3.0);
    // The pose is good here; the empty frame size is the only reason to reject it.
    detector->HandlePoseDetection(DetectionWith(PoseWith(Body(50, {200, 200}), kPpi), 1.0, 0, {0.0f, 0.0f}));
    EXPECT_EQ(detector->estimatedHeightInInch, 0.0f);
    // A zero-length body (nose on the chest) gives height 0, which is out of range: still unknown.
    Feed({{kNose, {100, 100}}, {kChest, {100, 100}}, {kLeftWrist, {200, 200}}}, 1.1);
    EXPECT_EQ(detector->estimatedHeightInInch, 0.0f);
    EXPECT_EQ(signals, 0);
}

// The height and the knee flag go in and come out by reference, so the start values stand for what
// earlier frames found. A result of 0 means still unknown.
TEST(PoseMovementHeightTest, EstimatesFromChestAndKnees) {
    struct Case {
        const char* name;
        NodePixels nodes;
        float startHeight;
        bool startKnee;
        float height;
        bool knee;
    };
    // ppi 5: 50 in = 25 px nose-chest, 50 in = 162.5 px nose-knee (0.65).
    const Case cases[] = {
        {"chest only", {{kNose, {100, 100}}, {kChest, {100, 125}}}, 0, false, 50, false},
        {"knees win over the chest",
         {{kNose, {100, 100}}, {kChest, {100, 125}}, {kLeftKnee, {90, 295}}, {kRightKnee, {110, 295}}}, 0, false, 60, true},
        {"an undetected chest at (0, 0) fails the gap test", {{kNose, {100, 100}}, {kLeftKnee, {90, 295}}, {kRightKnee, {110, 295}}},
         0, false, 0, false},
        {"one knee is not enough", {{kNose, {100, 100}}, {kLeftKnee, {90, 295}}}, 0, false, 0, false},
        {"chest too short (30 in)", {{kNose, {100, 100}}, {kChest, {100, 115}}}, 0, false, 0, false},
        {"chest too tall (90 in)", {{kNose, {100, 100}}, {kChest, {100, 145}}}, 0, false, 0, false},
        {"nose and chest 16 px apart", {{kNose, {100, 100}}, {kChest, {116, 125}}}, 0, false, 0, false},
        {"an undetected chest far aside stops too", {{kNose, {100, 100}}}, 0, false, 0, false},
        {"an undetected chest in line lets the knees count", {{kNose, {100, 100}}}, 0, false, 60, true},
        {"no nose", {{kChest, {100, 125}}}, 0, false, 0, false},
        {"nose on the other half", {{kNose, {400, 100}}, {kChest, {400, 125}}}, 0, false, 0, false},
        {"a knee estimate is final", {{kNose, {100, 100}}, {kChest, {100, 125}}}, 70, true, 70, true},
        {"a chest estimate is refined", {{kNose, {100, 100}}, {kChest, {100, 125}}}, 70, false, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pose = PoseWith(c.nodes, kPpi);
        const std::string name = c.name;
        // rfind with position 0 is a starts-with test. The case names select this extra setup, so
        // renaming such a case changes what it tests. The (0, 0) case is excluded because it needs
        // the chest left at its default place.
        if (name.rfind("an undetected chest ", 0) == 0 && name != "an undetected chest at (0, 0) fails the gap test") {
            // With the nose at x 100 the gap is 200 px or 5 px. Both cases get the same knees, so
            // this gap alone decides between no height and 60 in.
            pose->Chest().x = name == "an undetected chest far aside stops too" ? 300 : 105;  // tested for the gap anyway
            pose->Chest().y = 125;
            pose->Chest().isDetected = false;
            // Copies the whole node out of a temporary pose, so that position, confidence and
            // detected flag are set together.
            pose->LeftKnee() = *PoseWith({{kLeftKnee, {90, 295}}}, kPpi)->nodes[kLeftKnee];
            pose->RightKnee() = *PoseWith({{kRightKnee, {110, 295}}}, kPpi)->nodes[kRightKnee];
        }
        float height = c.startHeight;
        bool knee = c.startKnee;
        PoseMovementDetector::CalculateEstimateHeightForPlayer(*pose, {640, 480}, Agent::PlayerOne, height, knee);
        // The knee estimate divides by 0.65, which has no exact binary form, hence the tolerance.
        EXPECT_NEAR(height, c.height, 1e-3f);
        EXPECT_EQ(knee, c.knee);
    }
}

// The subscription has two ways to end, the owner's token and the detector's destruction, and
// either must be enough.
TEST(PoseMovementSubscriptionTest, ListensToTheRecordsDetectionManagerUntilTheOwnerEnds) {
    engine::testing::TestEngine test;
    Lumo::CvDetectionManager* manager = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
        tracking.SetActive(false);  // never starts a camera; the test raises its events
        manager = &tracking.AddComponent<Lumo::CvDetectionManager>();
    });
    auto event = std::make_shared<RBEvent>("move");
    event->detectionManager = manager;
    event->targetPoseLabels = {Key::Player1, Key::LeftWrist};
    event->measurementDirection = Dir::DownOnly;
    event->verticalDistance = 0.2f;
    engine::CancellationSource owner;
    PoseMovementDetector detector(event, owner.Token());
    ASSERT_TRUE(manager->capturePoseDetection.HasHandlers());
    auto detection = std::make_shared<Lumo::PoseDetection>(
        DetectionWith(PoseWith({{kNose, {100, 100}}, {kChest, {100, 125}}, {kLeftWrist, {200, 200}}}, kPpi), 1.0));
    manager->capturePoseDetection.Invoke(detection);
    // A null detection must be ignored: the height from the frame before is still there
    // afterwards.
    manager->capturePoseDetection.Invoke(nullptr);
    EXPECT_FLOAT_EQ(detector.estimatedHeightInInch, 50.0f);
    owner.Cancel();
    // The detector is still alive here, so it was the token that removed the handler.
    EXPECT_FALSE(manager->capturePoseDetection.HasHandlers());

    {
        // Built without a token, so only its destructor can end the subscription. The cancelled
        // detector above no longer listens and cannot disturb the check.
        PoseMovementDetector shortLived(event);
        EXPECT_TRUE(manager->capturePoseDetection.HasHandlers());
    }
    EXPECT_FALSE(manager->capturePoseDetection.HasHandlers()) << "a destroyed detector is never called";
}

}  // namespace
}  // namespace Fizzmoor::Common
