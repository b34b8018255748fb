/*
 * Pins down the numeric behaviour of the pose comparison: component tables, rotation allowance,
 * confidence, filling of missing nodes and score limits. A target is registered first and a
 * candidate pose set after it; the comparison then yields one similarity per body component and a
 * weighted overall score. Candidates are made by turning or editing one standing figure, so the
 * angle between the two poses is known. Two tests depart from this: one leaves out the target, and
 * one also calls the underlying utility functions directly.
 */
#include "buildingblocks/posecompare/PoseComparison.h"
#include "buildingblocks/posecompare/PoseComparisonUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace Fizzmoor::Common {
namespace {

using Positions = PoseComparison::NodePositions;
constexpr double kPi = 3.14159265358979323846;
// Indexes the component tables, the similarities and the input snapshots alike, so the order must
// match PoseComparison::components().
enum Component { kTrunk, kHead, kLeftArm, kRightArm, kLeftLeg, kRightLeg };

// A standing figure in pixels (y down), chest at (1000, 800), large so integer pixels turn finely.
Positions Figure() {
    Positions p;
    p[0] = {1000, 600};   // nose
    p[1] = {1000, 800};   // chest
    p[2] = {800, 800};    // right shoulder
    p[3] = {700, 1000};   // right elbow
    p[4] = {650, 1200};   // right wrist
    p[5] = {1200, 800};   // left shoulder
    p[6] = {1300, 1000};  // left elbow
    p[7] = {1350, 1200};  // left wrist
    p[8] = {900, 1300};   // right hip
    p[9] = {880, 1600};   // right knee
    p[10] = {870, 1900};  // right ankle
    p[11] = {1100, 1300}; // left hip
    p[12] = {1120, 1600}; // left knee
    p[13] = {1130, 1900}; // left ankle
    p[14] = {960, 560};   // right eye
    p[15] = {1040, 560};  // left eye
    p[16] = {920, 580};   // right ear
    p[17] = {1080, 580};  // left ear
    return p;
}

// Each component of `p` turned by `degrees` about its own origin (so every component's offsets
// turn alike), rebuilt in table order from the chest.
Positions TurnComponents(const Positions& p, double degrees, double scale = 1.0) {
    // The scale is folded into the cosine and sine, so one multiplication both turns and
    // stretches. With y down, a positive angle turns clockwise on screen.
    const double c = std::cos(degrees * kPi / 180.0) * scale;
    const double s = std::sin(degrees * kPi / 180.0) * scale;
    Positions out = p;
    for (const PoseComparison::BodyComponent& component : PoseComparison::components()) {
        const glm::vec2 origin = p[static_cast<size_t>(component.originNodeIndex)];
        // The old origin gives the offset, while the new one is read from the output because an
        // earlier component may already have moved it. At scale 2 the trunk moves the left
        // shoulder from (1200, 800) to (1400, 800); the elbow's offset (100, 200) doubles to (200,
        // 400), which puts the elbow at (1600, 1200).
        const glm::vec2 newOrigin = out[static_cast<size_t>(component.originNodeIndex)];
        for (int node : component.nodeIndices) {
            const glm::vec2 d = p[static_cast<size_t>(node)] - origin;
            out[static_cast<size_t>(node)] = newOrigin + glm::vec2(static_cast<float>(c * d.x - s * d.y),
                                                                   static_cast<float>(s * d.x + c * d.y));
        }
    }
    return out;
}

// A pose with every node detected at the rounded positions, confidence 1 unless listed as 0.
Lumo::Pose PoseAt(const Positions& positions, std::vector<int> zeroConfidence = {}, std::vector<int> undetected = {}) {
    Lumo::Pose pose;
    for (size_t i = 0; i < positions.size(); ++i) {
        Lumo::PoseNode& node = *pose.nodes[i];
        // Node coordinates are integers, so a position can move by up to half a pixel. The input
        // must be finite, which is why the not-a-number case further down is used as a target and
        // not passed through here.
        node.x = static_cast<int>(std::lround(positions[i].x));
        node.y = static_cast<int>(std::lround(positions[i].y));
        node.confidence = 1.0f;
        node.isDetected = true;
    }
    // The two lists mean different things: a node with zero confidence keeps its position but
    // widens the turn allowed to its component, while an undetected one has its position replaced
    // by the filling rule.
    for (int i : zeroConfidence) pose.nodes[static_cast<size_t>(i)]->confidence = 0.0f;
    for (int i : undetected) pose.nodes[static_cast<size_t>(i)]->isDetected = false;
    return pose;
}

void ExpectAll(const std::vector<double>& similarities, double expected, double tolerance) {
    for (size_t i = 0; i < similarities.size(); ++i) EXPECT_NEAR(similarities[i], expected, tolerance) << "component " << i;
}

TEST(PoseComparisonTest, ComponentTablesAndWeights) {
    // Stops the test here on a wrong count, because the lines below index into the table.
    ASSERT_EQ(PoseComparison::components().size(), 6u);
    EXPECT_EQ(PoseComparison::components()[kTrunk].nodeIndices, (std::vector<int32_t>{0, 5, 2, 11, 8}));
    EXPECT_EQ(PoseComparison::components()[kRightLeg].originNodeIndex, 8);
    PoseComparison comparison;
    EXPECT_EQ(comparison.weights()[1], 0.0f);
    EXPECT_EQ(comparison.weights()[0], 1.0f);
    // The values agree with ((1 + summed node weights) / node count) squared. The trunk has five
    // nodes of weight 1, giving (6 / 5) squared = 1.44; four nodes give 1.5625 and two give 2.25.
    const double expected[] = {1.44, 1.5625, 2.25, 2.25, 2.25, 2.25};
    for (size_t c = 0; c < 6; ++c) EXPECT_NEAR(comparison.inputSnapshots[c].weight(), expected[c], 1e-12);
}

TEST(PoseComparisonTest, WithoutATargetEveryComponentScoresAHundred) {
    PoseComparison comparison;
    // No target was registered, so there is nothing to differ from and full marks are expected.
    comparison.SetCandidate(PoseAt(Figure()));
    ExpectAll(comparison.componentSimilarities(), 100.0, 1e-9);
}

TEST(PoseComparisonTest, TheTargetItselfScoresAHundredAndIsRebuiltAroundTheChest) {
    PoseComparison comparison;
    comparison.RegisterTarget(Figure()).SetCandidate(PoseAt(Figure()));
    ExpectAll(comparison.componentSimilarities(), 100.0, 1e-9);
    EXPECT_NEAR(comparison.overallScore(), 100.0, 1e-9);
    const Positions rebuilt = comparison.matchingNodePositions();
    for (size_t i = 0; i < rebuilt.size(); ++i) {
        // The rebuilt positions are relative to the chest but keep y down: the nose at (1000, 600)
        // comes back as (0, -200).
        EXPECT_NEAR(rebuilt[i].x, Figure()[i].x - 1000.0f, 1e-3f) << i;
        EXPECT_NEAR(rebuilt[i].y, Figure()[i].y - 800.0f, 1e-3f) << i;
    }
}

TEST(PoseComparisonTest, TurnsAndScalesWithinTheGraceLimit) {
    struct Case {
        const char* name;
        double degrees;
        double scale;
        std::vector<int> zeroConfidence;
        double confident;     // a fully confident component
        double withOneZero;   // the left arm when its wrist has confidence 0
    };
    // A turn of 30 degrees less the 10 degree allowance leaves 20. Two unit vectors 20 degrees
    // apart are 2 x sin(10 degrees) = 0.3473 apart, and the similarity is 100 x (1 - 0.3473) =
    // 65.27.
    const double twentyDegrees = 100.0 * (1.0 - 2.0 * std::sin(10.0 * kPi / 180.0));  // 65.27
    const Case cases[] = {
        {"8 degrees", 8, 1, {}, 100, 100},
        {"30 degrees", 30, 1, {7}, twentyDegrees, 100},
        {"scaled by 2", 0, 2, {}, 100, 100},
        {"scaled by 1.5 and turned -5", -5, 1.5, {}, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PoseComparison comparison;
        comparison.RegisterTarget(Figure()).SetCandidate(PoseAt(TurnComponents(Figure(), c.degrees, c.scale), c.zeroConfidence));
        const std::vector<double> similarities = comparison.componentSimilarities();
        EXPECT_NEAR(similarities[kRightArm], c.confident, 0.3);  // integer pixels turn a little off
        EXPECT_NEAR(similarities[kTrunk], c.confident, 0.3);
        // The zero-confidence wrist widens the arm's allowance beyond 30 degrees, so the arm is
        // turned back fully while the trunk and right arm lose points.
        EXPECT_NEAR(similarities[kLeftArm], c.zeroConfidence.empty() ? c.confident : c.withOneZero, 0.3);
    }
}

TEST(PoseComparisonTest, TheQuarterTurnArmIsTurnedAsFarAsItsZeroConfidenceMembersAllow) {
    struct Case {
        double grace;
        double distance;
        double similarity;
    };
    // The limbs are 90 degrees apart and the expected distances fit 10 degrees of turning per unit
    // of grace. Grace 1 leaves 80 degrees, a distance of 2 x sin(40 degrees) = 1.2856, whose
    // negative percentage is held at 0. Grace 7 leaves 20 degrees, and 13 covers the whole quarter
    // turn.
    const Case cases[] = {{1, 1.2856, 0.0}, {7, 0.3473, 65.27}, {13, 0.0, 100.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grace);
        const std::vector<float> weights{1, 1};
        std::vector<glm::vec2> input{{1, 0}, {2, 0}};
        const std::vector<glm::vec2> target{{0, 1}, {0, 2}};
        // Rewrites the input in place, so it has to run before the two measurements, which would
        // otherwise see the full quarter turn.
        PoseComparisonUtils::FixRotationAndScale(weights, input, target, c.grace);
        EXPECT_NEAR(PoseComparisonUtils::WeightedConfidenceMatching(weights, input, target), c.distance, 1e-4);
        EXPECT_NEAR(PoseComparisonUtils::PoseDistanceToPercentage(weights, input, target), c.similarity, 0.01);
    }

    // The same through a whole comparison: chest (1000, 800), left shoulder (1200, 800).
    Positions target = Figure();
    // The target arm hangs straight down from the shoulder and the candidate's points sideways,
    // the same quarter turn as above at 100 times the size.
    target[6] = {1200, 900};
    target[7] = {1200, 1000};
    Positions candidate = Figure();
    candidate[6] = {1300, 800};
    candidate[7] = {1400, 800};
    // None, one or two zero-confidence nodes match the results for grace 1, 7 and 13 above, so
    // each such node in a two-node arm adds 6.
    const std::vector<std::vector<int>> zeros{{}, {6}, {6, 7}};
    const double expected[] = {0.0, 65.27, 100.0};
    for (size_t i = 0; i < zeros.size(); ++i) {
        PoseComparison comparison;
        comparison.RegisterTarget(target).SetCandidate(PoseAt(candidate, zeros[i]));
        EXPECT_NEAR(comparison.componentSimilarities()[kLeftArm], expected[i], 0.01) << i;
    }
}

TEST(PoseComparisonTest, AComponentWithoutWeightScoresZeroButStillCounts) {
    std::vector<float> weights = PoseComparison::standardWeights();
    weights[6] = 0.0f;
    weights[7] = 0.0f;
    PoseComparison comparison(weights);
    comparison.RegisterTarget(Figure()).SetCandidate(PoseAt(Figure()));
    EXPECT_EQ(comparison.componentSimilarities()[kLeftArm], 0.0);
    // With both node weights at 0, the rule for component weights still gives (1 / 2) squared =
    // 0.25. The arm therefore stays in the average with a score of 0 and pulls the total down to
    // about 97.5.
    EXPECT_NEAR(comparison.inputSnapshots[kLeftArm].weight(), 0.25, 1e-12);
    EXPECT_NEAR(comparison.overallScore(), 100.0 * (1.44 + 1.5625 + 3 * 2.25) / (1.44 + 1.5625 + 3 * 2.25 + 0.25), 1e-9);
}

TEST(PoseComparisonTest, MissingNodesAreFilledByTheFixedRule) {
    // A straight left arm: chest (1000, 800), shoulder (1200, 800), elbow (1300, 800), wrist (1400, 800).
    Positions target = Figure();
    target[6] = {1300, 800};
    target[7] = {1400, 800};
    {
        PoseComparison comparison;
        // The filling rule puts the wrist where the target has it, so the loss goes unnoticed.
        comparison.RegisterTarget(target).SetCandidate(PoseAt(target, {}, {7}));
        EXPECT_NEAR(comparison.componentSimilarities()[kLeftArm], 100.0, 1e-6)
            << "a missing wrist lies on the line from the chest through the shoulder";
        EXPECT_NEAR(comparison.matchingNodePositions()[7].x, 400.0f, 1e-3f) << "one chest-to-shoulder length beyond";
    }
    {
        PoseComparison comparison;
        // Without a direction the elbow is a full unit away from its target, while the wrist
        // matches. The mean distance (1 + 0) / 2 gives 50.
        comparison.RegisterTarget(target).SetCandidate(PoseAt(target, {}, {6}));
        EXPECT_NEAR(comparison.componentSimilarities()[kLeftArm], 50.0, 1e-6) << "a missing elbow has no direction";
    }
    {
        PoseComparison comparison;
        // These five are exactly the trunk's nodes, so none of its own measurements remain.
        comparison.RegisterTarget(Figure()).SetCandidate(PoseAt(Figure(), {}, {0, 2, 5, 8, 11}));
        EXPECT_EQ(comparison.componentSimilarities()[kTrunk], 0.0) << "a trunk without members";
    }
}

TEST(PoseComparisonTest, BadInputStaysWithinTheScoreRangeAndNeverCrashes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Positions nanTarget = Figure();
    nanTarget[3] = {nan, nan};
    Positions collapsed;
    // Coinciding nodes leave no limb direction to normalise, which would divide by zero if taken
    // at face value.
    collapsed.fill({1000, 800});  // zero-length limbs everywhere
    Lumo::Pose nothing;           // no node detected
    struct Case {
        const char* name;
        Positions target;
        Lumo::Pose candidate;
    };
    const Case cases[] = {
        {"not-a-number target node", nanTarget, PoseAt(Figure())},
        {"collapsed candidate", Figure(), PoseAt(collapsed)},
        {"collapsed target", collapsed, PoseAt(Figure())},
        {"nothing detected", Figure(), nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PoseComparison comparison;
        comparison.RegisterTarget(c.target).SetCandidate(c.candidate);
        for (double similarity : comparison.componentSimilarities()) {
            // A comparison with a not-a-number value is false, so these bounds catch that as well
            // as scores out of range.
            EXPECT_GE(similarity, 0.0);
            EXPECT_LE(similarity, 100.0);
        }
        EXPECT_GE(comparison.overallScore(), 0.0);
        EXPECT_LE(comparison.overallScore(), 100.0);
    }
    PoseComparison comparison;
    comparison.RegisterTarget(Figure()).SetCandidate(nothing);
    EXPECT_EQ(comparison.overallScore(), 0.0) << "nobody there matches nothing";
}

TEST(PoseComparisonTest, RandomPosesScoreWithinRange) {
    // The fixed seed keeps a failing trial repeatable with the same standard library.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0.0f, 400.0f);
    for (int trial = 0; trial < 200; ++trial) {
        Positions target;
        Positions candidate;
        for (size_t i = 0; i < target.size(); ++i) {
            target[i] = {coordinate(random), coordinate(random)};
            candidate[i] = {coordinate(random), coordinate(random)};
        }
        PoseComparison comparison;
        // Cycles the zero confidence through all 18 nodes, so the widened turning limit is
        // exercised in different components.
        comparison.RegisterTarget(target).SetCandidate(PoseAt(candidate, {static_cast<int>(trial % 18)}));
        for (double similarity : comparison.componentSimilarities()) {
            ASSERT_GE(similarity, 0.0);
            ASSERT_LE(similarity, 100.0);
        }
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
