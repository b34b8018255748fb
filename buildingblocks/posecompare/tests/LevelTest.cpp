/*
 * Checks how rounds are ordered for play and how a reference pose is derived from raw points.
 * Rounds carry a pose index as their identity, which lets the ordering test follow them through
 * the shuffle.
 */
#include "buildingblocks/posecompare/Level.h"

#include "buildingblocks/posecompare/CoachPoseConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace Fizzmoor::Common {
namespace {

std::shared_ptr<const CopyCatRoundConfig> Round(int32_t index) {
    auto round = std::make_shared<CopyCatRoundConfig>();
    CoachPoseConfig coach;
    coach.poseIndex = index;
    round->poseConfigs.push_back(coach);
    return round;
}

// Needs a round with at least one pose, which the Round helper provides.
int32_t IndexOf(const std::shared_ptr<const CopyCatRoundConfig>& round) { return round->poseConfigs[0].poseIndex; }

TEST(LevelTest, LevelsPlayInOrderAndEachLevelIsShuffledInPlace) {
    std::vector<Level> levels{{{Round(1), Round(2), Round(3)}}, {{Round(4)}}, {{Round(5), Round(6)}}};
    std::set<std::vector<int32_t>> firstLevelOrders;
    // The same levels are passed in each time, so a run starts from the order the last one left.
    // With three rounds there are six orders, so 60 fair shuffles that all agree are practically
    // impossible.
    for (int run = 0; run < 60; ++run) {
        const auto ordered = Level::GenerateOrderedPoses(levels);
        ASSERT_EQ(ordered.size(), 6u);
        std::vector<int32_t> indexes;
        for (const auto& round : ordered) indexes.push_back(IndexOf(round));
        std::vector<int32_t> first(indexes.begin(), indexes.begin() + 3);
        // Sets ignore order, so these checks pin which positions belong to a level without fixing
        // the shuffle within it.
        EXPECT_EQ(std::set<int32_t>(first.begin(), first.end()), (std::set<int32_t>{1, 2, 3}));
        EXPECT_EQ(indexes[3], 4);
        EXPECT_EQ(std::set<int32_t>(indexes.begin() + 4, indexes.end()), (std::set<int32_t>{5, 6}));
        // The level's own list keeps the order it was shuffled into.
        std::vector<int32_t> kept;
        for (const auto& round : levels[0].configs) kept.push_back(IndexOf(round));
        EXPECT_EQ(kept, first);
        firstLevelOrders.insert(first);
    }
    EXPECT_GT(firstLevelOrders.size(), 1u) << "the rounds of a level come in more than one order";
    std::vector<Level> none;
    EXPECT_TRUE(Level::GenerateOrderedPoses(none).empty());
}

TEST(LevelTest, ReferenceDerivesChestRelativeTargets) {
    std::array<glm::vec2, 18> points{};
    // The chest, node 1, lands on (11, 52). Node 0 at (10, 50) then gives (-1, 2) and node 17 at
    // (27, 84) gives (16, -32), with y flipped upwards. These small whole numbers are exact as
    // floats, so plain equality works.
    for (size_t i = 0; i < 18; ++i) points[i] = {10.0f + static_cast<float>(i), 50.0f + 2.0f * static_cast<float>(i)};
    std::array<float, 18> weights{};
    weights.fill(1.0f);
    weights[Lumo::Pose::kLeftAnkleNodeIndex] = 0.0f;
    const CoachPoseConfig coach = CoachPoseConfig::FromNodePositions(7, points, weights);
    EXPECT_EQ(coach.poseIndex, 7);
    EXPECT_EQ(coach.matchingNodePositions[1], glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(coach.matchingNodePositions[0], glm::vec2(-1.0f, 2.0f));
    EXPECT_EQ(coach.matchingNodePositions[17], glm::vec2(16.0f, -32.0f));
}

}  // namespace
}  // namespace Fizzmoor::Common
