/*
 * Checks pose scoring on two levels: the static scoring functions receive poses directly, while
 * the scene tests drive a live component through its tracking event. References are derived from
 * the same T-pose that plays the candidate, so expected scores follow from geometry. Detected
 * pixels have y down and references are built with y up, so a test that wants a full match first
 * flips the reference's y back. In the scene tests a score needs both a stage and a pose in the
 * player's slot, and time advances through RunFrames.
 */
#include "buildingblocks/posecompare/ContinuousPoseMatchDetector.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Fizzmoor::Common {
namespace {

// A T-pose in pixels, chest at (300, 200).
Lumo::Pose TPose(int leftWristY = 200) {
    // Entries are in node index order: 1 is the chest, 4 and 7 are the wrists, 10 and 13 the
    // ankles. Because y points down, a leftWristY of 100 lifts the left wrist 100 pixels above the
    // default.
    const int pixels[18][2] = {{300, 150}, {300, 200}, {260, 200}, {220, 200}, {180, 200}, {340, 200},
                               {380, 200}, {420, leftWristY}, {280, 300}, {280, 360}, {280, 420}, {320, 300},
                               {320, 360}, {320, 420}, {290, 140}, {310, 140}, {280, 145}, {320, 145}};
    Lumo::Pose pose;
    for (size_t i = 0; i < 18; ++i) {
        pose.nodes[i]->x = pixels[i][0];
        pose.nodes[i]->y = pixels[i][1];
        pose.nodes[i]->confidence = 1.0f;
        pose.nodes[i]->isDetected = true;
    }
    return pose;
}

// The reference of a pose: nodes relative to the chest, y up; standard weights.
CoachPoseConfig CoachOf(const Lumo::Pose& pose) {
    CoachPoseConfig coach;
    coach.weights.fill(1.0f);
    // The chest is the origin of the offsets, so its own offset is (0, 0) and has no direction to
    // compare.
    coach.weights[1] = 0.0f;
    for (size_t i = 0; i < 18; ++i) {
        // Subtracting the chest removes the player's place in the picture, and the minus sign
        // turns y upwards: the nose at (300, 150) becomes (0, 50) and node 8 at (280, 300) becomes
        // (-20, -100).
        coach.matchingNodePositions[i] = {static_cast<float>(pose.nodes[i]->x - pose.Chest().x),
                                          -static_cast<float>(pose.nodes[i]->y - pose.Chest().y)};
    }
    return coach;
}

TEST(ContinuousPoseMatchDetectorTest, RoundsHalvesToEven) {
    struct Case {
        double overall;
        int32_t rounded;
    };
    // Ties go to the even neighbour: 70.5 drops to 70 while 71.5 rises to 72. Rounding halves up
    // would fail on 70.5 and 0.5.
    const Case cases[] = {{70.5, 70}, {71.5, 72}, {64.0, 64}, {64.49, 64}, {99.5, 100}, {0.5, 0}, {100.0, 100}};
    for (const Case& c : cases) EXPECT_EQ(ContinuousPoseMatchDetector::RoundScore(c.overall), c.rounded) << c.overall;
    // A score that is not a number maps to -1, outside the 0 to 100 range, so it can't be mistaken
    // for a real result.
    EXPECT_EQ(ContinuousPoseMatchDetector::RoundScore(std::numeric_limits<double>::quiet_NaN()), -1);
}

TEST(ContinuousPoseMatchDetectorTest, JudgesTheBestReferencePose) {
    const Lumo::Pose pose = TPose();
    CopyCatRoundConfig empty;
    EXPECT_EQ(ContinuousPoseMatchDetector::JudgePlayerPose(pose, empty), 0) << "a round without poses";

    // The pose compared the way the comparison sees pixels (y down) against its own y-up reference:
    // the arms and legs differ; the mirror reference (y negated twice) is the pose itself.
    CoachPoseConfig same = CoachOf(pose);
    for (glm::vec2& p : same.matchingNodePositions) p.y = -p.y;
    CopyCatRoundConfig round;
    // The poorer reference comes first, so 100 shows that the best one counts and not simply the
    // first.
    round.poseConfigs = {CoachOf(pose), same};
    EXPECT_EQ(ContinuousPoseMatchDetector::JudgePlayerPose(pose, round), 100);
    round.poseConfigs = {CoachOf(pose)};
    const int32_t upsideDown = ContinuousPoseMatchDetector::JudgePlayerPose(pose, round);
    EXPECT_LT(upsideDown, 100);
    EXPECT_GE(upsideDown, 0);

    CoachPoseConfig broken = same;
    broken.weights[4] = -1.0f;  // not a number once rooted: no score from this reference
    round.poseConfigs = {broken};
    // The judgement falls back to 0, as for an empty round; the -1 of the rounding must not come
    // out here.
    EXPECT_EQ(ContinuousPoseMatchDetector::JudgePlayerPose(pose, round), 0);
}

// Undetected nodes are filled in by the comparison's rule instead of failing the pose: a wrist
// continues the line from the chest through the shoulder, so a T-pose that loses a wrist for a
// frame still matches fully; a lost ankle continues the chest-to-hip line and costs a little.
TEST(ContinuousPoseMatchDetectorTest, MissingNodesAreFilledInNotCountedAsAFailedPose) {
    CoachPoseConfig reference = CoachOf(TPose());
    for (glm::vec2& p : reference.matchingNodePositions) p.y = -p.y;
    CopyCatRoundConfig round;
    round.poseConfigs = {reference};
    struct Case {
        const char* name;
        std::vector<size_t> undetected;
        std::vector<size_t> absent;  // no node object at all
        int32_t least, most;
    };
    std::vector<size_t> all(18);
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    // The bounds are inclusive. For the ankle, chest (300, 200) to left hip (320, 300) runs along
    // (20, 100), which is atan(20 / 100) or about 11.3 degrees away from a leg that drops straight
    // down. The wrists need no allowance, because chest, shoulder and wrist share y = 200.
    const Case cases[] = {
        {"every node seen", {}, {}, 100, 100},
        {"a missing wrist", {Lumo::Pose::kLeftWristNodeIndex}, {}, 100, 100},
        {"a wrist without a node", {}, {Lumo::Pose::kRightWristNodeIndex}, 100, 100},
        // Filled in, the ankle is about 11 degrees off; compared as a zero offset it would cost a
        // whole leg's half (91).
        {"a missing ankle", {Lumo::Pose::kLeftAnkleNodeIndex}, {}, 96, 99},
        {"everything missing", all, {}, 0, 0},
        {"no node objects at all", {}, all, 0, 0},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because the next two loops damage its nodes.
        Lumo::Pose pose = TPose();
        for (size_t i : c.undetected) pose.nodes[i]->isDetected = false;
        // This leaves a null pointer in the slot, whereas the loop before keeps the node and
        // clears its flag. Scoring has to cope with both.
        for (size_t i : c.absent) pose.nodes[i].reset();
        const int32_t score = ContinuousPoseMatchDetector::JudgePlayerPose(pose, round);
        EXPECT_GE(score, c.least) << c.name;
        EXPECT_LE(score, c.most) << c.name;
    }
}

// Runs the detector in a scene as player two and records the scores it publishes. The raw pointers
// refer to components created in the scene; the fixture never deletes them.
class ContinuousPoseMatchDetectorSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
            tracking.SetActive(false);  // never starts a camera; the test raises its events
            manager = &tracking.AddComponent<Lumo::CvDetectionManager>();
            engine::GameObject& object = scene.CreateGameObject("matcher");
            detector = &object.AddComponent<ContinuousPoseMatchDetector>();
            detector->cvDetectionManager = manager;
            detector->player = Agent::PlayerTwo;
            engine::GameObject& labelObject = scene.CreateGameObject("label");
            label = &labelObject.AddComponent<engine::ui::Text>();
            detector->debugScoreLabel = label;
        });
        detector->comparisonScore.Add([this](int32_t score) { scores.push_back(score); });
        // The references were assigned while the scene loaded, so they are in place before this
        // first frame and before a test raises a pose.
        test.RunFrames(1);
    }
    void Raise(std::shared_ptr<Lumo::Pose> slotTwo) {
        auto detection = std::make_shared<Lumo::PoseDetection>();
        detection->frameSize = {640, 480};
        // Slot one holds a T-pose with the left wrist raised to y = 100, about 51 degrees off as
        // seen from the shoulder. Reading the wrong slot would therefore lower the score. A null
        // in slot two stands for an absent player.
        detection->playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{
            std::make_shared<Lumo::PlayerPose>(std::make_shared<Lumo::Pose>(TPose(100)), 0.0, 0),
            slotTwo ? std::make_shared<Lumo::PlayerPose>(slotTwo, 0.0, 1) : nullptr};
        manager->capturePoseDetection.Invoke(detection);
    }
    std::shared_ptr<const CopyCatRoundConfig> Round() {
        auto round = std::make_shared<CopyCatRoundConfig>();
        CoachPoseConfig coach = CoachOf(TPose());
        // Undoes the y flip of CoachOf, so that the plain T-pose scores 100.
        for (glm::vec2& p : coach.matchingNodePositions) p.y = -p.y;
        round->poseConfigs = {coach};
        return round;
    }

    engine::testing::TestEngine test;
    Lumo::CvDetectionManager* manager = nullptr;
    ContinuousPoseMatchDetector* detector = nullptr;
    engine::ui::Text* label = nullptr;
    std::vector<int32_t> scores;
};

TEST_F(ContinuousPoseMatchDetectorSceneTest, WithoutAStageNothingIsScored) {
    Raise(std::make_shared<Lumo::Pose>(TPose()));
    test.RunFrames(120);
    EXPECT_TRUE(scores.empty());
}

TEST_F(ContinuousPoseMatchDetectorSceneTest, ScoresItsPlayerTwiceASecondUntilTheStageEnds) {
    detector->SetStage(Round());
    Raise(std::make_shared<Lumo::Pose>(TPose()));
    test.RunFrames(1, 0.1);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0], 100) << "slot two holds the copied pose, slot one does not";
    EXPECT_EQ(label->text(), "100");
    // Four more frames make 0.4 s since the first score, still short of the half second; the fifth
    // completes it. No new pose is raised, so the detector scores the one it holds.
    test.RunFrames(4, 0.1);
    EXPECT_EQ(scores.size(), 1u);
    test.RunFrames(1, 0.1);
    EXPECT_EQ(scores.size(), 2u) << "the same pose again after 0.5 s";

    // Ending the stage clears the label at once, before another frame runs. The 2 s that follow
    // would have room for four more scores.
    detector->SetStage(nullptr);
    EXPECT_EQ(label->text(), "");
    test.RunFrames(20, 0.1);
    EXPECT_EQ(scores.size(), 2u);
}

TEST_F(ContinuousPoseMatchDetectorSceneTest, AWristDroppedForAFrameKeepsTheFullScore) {
    detector->SetStage(Round());
    Raise(std::make_shared<Lumo::Pose>(TPose()));
    // Scores fall on frames 1, 6 and 11. The dropped wrist is raised after frame 5 and replaced
    // after frame 10, so the second score is the one that sees it.
    test.RunFrames(5, 0.1);
    auto dropped = std::make_shared<Lumo::Pose>(TPose());
    dropped->nodes[Lumo::Pose::kRightWristNodeIndex]->isDetected = false;
    Raise(dropped);
    test.RunFrames(5, 0.1);
    Raise(std::make_shared<Lumo::Pose>(TPose()));
    test.RunFrames(5, 0.1);
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores, (std::vector<int32_t>{100, 100, 100}));
}

TEST_F(ContinuousPoseMatchDetectorSceneTest, APlayerWhoLeftIsNotScored) {
    detector->SetStage(Round());
    Raise(std::make_shared<Lumo::Pose>(TPose()));
    test.RunFrames(1, 0.1);
    ASSERT_EQ(scores.size(), 1u);
    // The empty slot must also discard the held pose, or the 2 s that follow would go on scoring
    // it. On return a single frame is enough, since the half second has long passed.
    Raise(nullptr);
    test.RunFrames(20, 0.1);
    EXPECT_EQ(scores.size(), 1u);
    Raise(std::make_shared<Lumo::Pose>(TPose()));
    test.RunFrames(1, 0.1);
    EXPECT_EQ(scores.size(), 2u) << "back in front of the camera";
}

}  // namespace
}  // namespace Fizzmoor::Common
