/*
 * Exercises the assignment of detected poses to player slots, from single scores up to tracking
 * over several frames. Poses are synthetic: a detected chest, a scale and a uniform colour feature
 * are enough to drive the scores. The tracking cases feed frames with rising times into the same
 * flows, because each flow's stored history decides what the next frame may match. The last test
 * covers the generic one-to-one matcher on plain integers.
 */
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "bodytracking/pose/PlayerTrackingUtils.h"
#include "bodytracking/records/BasicUtils.h"

using namespace Lumo;

namespace {

const glm::vec2 kFrame{256, 144};

// A person whose chest is at (x, y) and whose scale is ppi pixels per inch.
std::shared_ptr<Pose> PoseAt(int x, int y, double ppi, std::uint8_t colour = 0) {
    // Only the chest is marked detected. Filling the whole feature with one value makes poses of
    // equal colour identical in appearance and poses of different colour clearly distinct.
    auto pose = std::make_shared<Pose>();
    pose->Chest().x = x;
    pose->Chest().y = y;
    pose->Chest().isDetected = true;
    pose->pixelsPerInch = ppi;
    for (auto& b : pose->visualFeature->data) b = colour;
    return pose;
}

// Half-body ideal scale on a 144-row frame.
constexpr double kHalfBodyPpi = 144.0 / 44;

}  // namespace

TEST(PlayerTrackingTest, BaseScoresByStrategy) {
    // A default slot expects its player at the frame centre: 128/256 and 72/144 are both 0.5. With
    // the half-body ideal scale of 144/44, about 3.27 pixels per inch, each term is at its
    // maximum.
    PlayerInfo centre;
    PlayerTrackingConfig config;
    const auto pose = PoseAt(128, 72, kHalfBodyPpi);
    EXPECT_NEAR(PlayerTrackingUtils::MatchScoreBetweenPoseAndPlayerInfo(centre, *pose, kFrame, config), 1.0, 1e-9);

    struct Case {
        PlayerTrackingStrategy strategy;
        double expected;
    };
    // Position weighs 0.7 and scale 0.3, so strategies that ignore position stop at 0.3 even for a
    // perfect scale. The full-body ideal is 144/67, about 2.15 pixels per inch, which this pose
    // exceeds.
    const Case cases[] = {
        {PlayerTrackingStrategy::PositionAndIdealFullBodyScale, 0.7 + 0.3},  // larger than full-body ideal: capped at 1
        {PlayerTrackingStrategy::IdealHalfBodyScale, 0.3},
        {PlayerTrackingStrategy::IdealFullBodyScale, 0.3},
        {PlayerTrackingStrategy::AlwaysLargest, 1 - BasicUtils::Gaussian(kHalfBodyPpi, 144.0 / 67)},
    };
    for (const auto& c : cases) {
        config.strategy = c.strategy;
        EXPECT_NEAR(PlayerTrackingUtils::MatchScoreBetweenPoseAndPlayerInfo(centre, *pose, kFrame, config), c.expected, 1e-6)
            << static_cast<int>(c.strategy);
    }
    // A value outside the enum must throw and not fall back to some strategy.
    config.strategy = static_cast<PlayerTrackingStrategy>(9);
    EXPECT_THROW(PlayerTrackingUtils::MatchScoreBetweenPoseAndPlayerInfo(centre, *pose, kFrame, config), std::out_of_range);

    // Half the ideal scale: G(0.5, 0.2); off-centre by 0.2 of the width: G(0.2, 0.2).
    config.strategy = PlayerTrackingStrategy::PositionAndIdealHalfBodyScale;
    // The chest lands at x 179, so the offset is 51/256, about 0.2, while y stays on target and
    // scores 1.
    const auto small = PoseAt(128 + 51, 72, kHalfBodyPpi / 2);
    const auto [px, py] = PlayerTrackingUtils::CalculatePositionScore(centre, *small, kFrame);
    EXPECT_NEAR(px, BasicUtils::Gaussian(51.0 / 256, 0.2), 1e-9);
    EXPECT_NEAR(py, 1, 1e-9);
    EXPECT_NEAR(PlayerTrackingUtils::CalculateScaleScore(*small, kFrame, 44), BasicUtils::Gaussian(0.5, 0.2), 1e-9);
    // A pose without a measured scale scores 0 instead of being compared with the ideal.
    EXPECT_EQ(PlayerTrackingUtils::CalculateScaleScore(*PoseAt(0, 0, 0), kFrame, 44), 0);
}

TEST(PlayerTrackingTest, SpeedAndSuddenMoveChecks) {
    // At 2 pixels per inch, 30 px in 0.05 s is 15 inches, or 0.381 m, hence 7.62 m/s and over the
    // limit of 7. The sudden-move rule looks at distance instead: 32 px reaches 16 inches and
    // counts as sudden within one second, though its speed is under 0.5 m/s. The 31 px case, 15.5
    // inches, shows that the distance limit itself is inclusive.
    const auto a = PoseAt(100, 70, 2);
    struct Case {
        const char* name;
        int dx;
        double gap;
        bool realistic;
        bool sudden;
    };
    // ppi 2: 32 px is 16 inches (0.4064 m).
    const Case cases[] = {
        {"small step", 10, 0.1, true, false},
        {"16 inches within a second", 32, 0.9, true, true},
        {"16 inches after a second and a half", 32, 1.5, true, false},
        {"just under 16 inches", 31, 0.5, true, false},
        {"faster than 7 m/s", 30, 0.05, false, false},
    };
    for (const auto& c : cases) {
        const auto b = PoseAt(100 + c.dx, 70, 2);
        EXPECT_EQ(PlayerTrackingUtils::IsRealisticMove(*a, *b, c.gap, 2, 7), c.realistic) << c.name;
        EXPECT_EQ(PlayerTrackingUtils::IsInvalidSuddenMove(*a, *b, c.gap, 2, 16, 1), c.sudden) << c.name;
    }
    // 10 px is 5 inches, or 0.127 m, which over half a second gives 0.254 m/s.
    EXPECT_NEAR(PlayerTrackingUtils::MoveSpeedInMeterPerSecond(*a, *PoseAt(110, 70, 2), 0.5, 2), 5 * 0.0254 / 0.5, 1e-9);
    // An undetected chest never blocks the pair.
    auto lost = PoseAt(200, 70, 2);
    lost->Chest().isDetected = false;
    EXPECT_TRUE(PlayerTrackingUtils::IsRealisticMove(*a, *lost, 0.01, 2, 7));
    EXPECT_FALSE(PlayerTrackingUtils::IsInvalidSuddenMove(*a, *lost, 0.01, 2, 16, 1));
}

TEST(PlayerTrackingTest, TwoPlayersAndABystander) {
    // Without configured positions, slot i of n is centred at (i + 0.5) / n, here 0.25 and 0.75,
    // or x 64 and 192.
    auto flows = PlayerTrackingUtils::CreatePlayerPoseFlows(2, std::nullopt);
    EXPECT_DOUBLE_EQ(flows[0].playerInfo.normalizedXPosition, 0.25);
    EXPECT_DOUBLE_EQ(flows[1].playerInfo.normalizedXPosition, 0.75);
    PlayerTrackingConfig config;
    const auto left = PoseAt(64, 72, kHalfBodyPpi);
    const auto right = PoseAt(192, 72, kHalfBodyPpi);
    const auto bystander = PoseAt(128, 72, kHalfBodyPpi * 0.6);
    // It stands 4 px from the first slot's centre, so its position cannot be the reason to drop
    // it; its scale of about 0.56 pixels per inch is.
    const auto tiny = PoseAt(60, 72, 144 * 0.0039);
    // The input order is mixed on purpose: results must follow slot order. The bystander passes
    // this filter and loses only in the matching, being 64 px from either slot and smaller than
    // both players.
    const auto valid = PlayerTrackingUtils::SelectValidPoses({bystander, right, tiny, left}, kFrame);
    ASSERT_EQ(valid.size(), 3u);
    const auto out = PlayerTrackingUtils::TrackPosesAndUpdateFlows(flows, valid, kFrame, 1.0, config);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->pose, left);
    EXPECT_EQ(out[0]->playerIndex, 0);
    EXPECT_EQ(out[1]->pose, right);
    EXPECT_DOUBLE_EQ(out[1]->frameTime, 1.0);
    EXPECT_EQ(flows[0].poseFlow.items.size(), 1u);
}

TEST(PlayerTrackingTest, ConfiguredSlotPositionsWin) {
    // One position for three slots: the first takes it, the others fall back to the even spread,
    // so slot 2 gets 2.5/3.
    auto flows = PlayerTrackingUtils::CreatePlayerPoseFlows(3, std::vector<glm::vec2>{{0.1f, 0.2f}});
    // The expected values are float literals because the stored double is a widened float, and
    // 0.1f differs from 0.1.
    EXPECT_DOUBLE_EQ(flows[0].playerInfo.normalizedXPosition, 0.1f);
    EXPECT_DOUBLE_EQ(flows[0].playerInfo.normalizedYPosition, 0.2f);
    EXPECT_DOUBLE_EQ(flows[2].playerInfo.normalizedXPosition, 2.5 / 3);
}

TEST(PlayerTrackingTest, AJumpAfterLeavingIsRefusedUntilTheTrackAgesOut) {
    auto flows = PlayerTrackingUtils::CreatePlayerPoseFlows(1, std::nullopt);
    PlayerTrackingConfig config;
    PlayerTrackingUtils::TrackPosesAndUpdateFlows(flows, {PoseAt(128, 72, 2)}, kFrame, 1.0, config);
    // The player leaves for a frame; the slot is empty.
    auto out = PlayerTrackingUtils::TrackPosesAndUpdateFlows(flows, {}, kFrame, 1.1, config);
    EXPECT_EQ(out[0], nullptr);
    // Someone 20 inches away 0.5 s later: a sudden move.
    out = PlayerTrackingUtils::TrackPosesAndUpdateFlows(flows, {PoseAt(168, 72, 2)}, kFrame, 1.5, config);
    EXPECT_EQ(out[0], nullptr);
    // After the 3-second track has aged out, only the base score counts.
    PlayerTrackingUtils::TrackPosesAndUpdateFlows(flows, {}, kFrame, 4.1, config);
    EXPECT_TRUE(flows[0].poseFlow.items.empty());
    out = PlayerTrackingUtils::TrackPosesAndUpdateFlows(flows, {PoseAt(168, 72, 2)}, kFrame, 4.2, config);
    ASSERT_NE(out[0], nullptr);
}

TEST(PlayerTrackingTest, ContinuityKeepsCrossingPlayersInTheirSlots) {
    auto flows = PlayerTrackingUtils::CreatePlayerPoseFlows(2, std::nullopt);
    PlayerTrackingConfig config;
    // The slot centres are x 64 and 192, so red starts 46 px from slot 0 and blue 82 px.
    const auto red = PoseAt(110, 72, kHalfBodyPpi, 200);
    const auto blue = PoseAt(146, 72, kHalfBodyPpi, 20);
    auto out = PlayerTrackingUtils::TrackPosesAndUpdateFlows(flows, {red, blue}, kFrame, 1.0, config);
    ASSERT_EQ(out[0]->pose, red);
    // Each moves 12 px towards the other side of the centre: position alone now favours the
    // swap, colour and continuity keep them.
    const auto redNext = PoseAt(134, 72, kHalfBodyPpi, 200);
    const auto blueNext = PoseAt(122, 72, kHalfBodyPpi, 20);
    // Scored before the next tracking call, since that call appends to the flow and would change
    // the history being compared.
    const double redInSlot0 = PlayerTrackingUtils::MatchPoseToPlayerPoseFlow(flows[0], *redNext, kFrame, 1.1, config).matchScore;
    const double blueInSlot0 = PlayerTrackingUtils::MatchPoseToPlayerPoseFlow(flows[0], *blueNext, kFrame, 1.1, config).matchScore;
    EXPECT_GT(redInSlot0, blueInSlot0);
    out = PlayerTrackingUtils::TrackPosesAndUpdateFlows(flows, {blueNext, redNext}, kFrame, 1.1, config);
    EXPECT_EQ(out[0]->pose, redNext);
    EXPECT_EQ(out[1]->pose, blueNext);
    // Without consistency the position term alone decides.
    config.enableConsistency = false;
    // Blue at 122 is 58 px from slot 0's centre and red at 134 is 70 px, so by position alone blue
    // takes slot 0.
    out = PlayerTrackingUtils::TrackPosesAndUpdateFlows(flows, {blueNext, redNext}, kFrame, 1.2, config);
    EXPECT_EQ(out[0]->pose, blueNext);
}

TEST(PlayerTrackingTest, ScalePositionSimilarityUsesTheFrameWidth) {
    const auto a = PoseAt(100, 50, 2);
    const auto b = PoseAt(125, 75, 4);
    // The 0.1 tolerances are fractions of the frame width, 25.6 px, for y as well as x. The scales
    // 2 and 4 differ by half of the larger, and the three terms are averaged.
    const double expected = (BasicUtils::Gaussian(25, 25.6) + BasicUtils::Gaussian(25, 25.6) + BasicUtils::Gaussian(0.5, 0.1)) / 3;
    EXPECT_NEAR(PlayerTrackingUtils::CalculatePoseScalePositionSimilarityScore(*a, *b, kFrame, 0.1, 0.1, 0.1), expected, 1e-9);
    const auto noScale = PoseAt(100, 50, 0);
    // An unknown scale adds 0 but still counts in the average: (1 + 1 + 0) / 3.
    EXPECT_NEAR(PlayerTrackingUtils::CalculatePoseScalePositionSimilarityScore(*a, *noScale, kFrame, 0.1, 0.1, 0.1), 2.0 / 3, 1e-9);
}

TEST(TrackingUtilsTest, GetMatchIsBestFirstAndOneToOne) {
    // Slot 1 and item 1 differ by 1 and score 99, so they pair first; slot 0 then takes item 0
    // with 98. Item 2 is at least 30 away from both slots, fails the limit of 20 and stays
    // unmatched.
    const std::map<int, int> slots = {{0, 10}, {1, 20}};
    const std::map<int, int> items = {{0, 12}, {1, 19}, {2, 50}};
    const auto match = TrackingUtils::GetMatch<int, int>(slots, items, [](const int& a, const int& b) {
        return MatchResult{std::abs(a - b) < 20, 100.0 - std::abs(a - b)};
    });
    EXPECT_EQ(match, (std::map<int, int>{{0, 0}, {1, 1}}));
    // Links are slot, item, score. The 0.95 link claims slot 1 and item 0, which rules out the 0.9
    // and 0.1 links and leaves slot 0 with item 1, although that is not its best score.
    const auto greedy = TrackingUtils::GetMatchFromLinks({{0, 0, 0.9}, {1, 0, 0.95}, {0, 1, 0.5}, {1, 1, 0.1}});
    EXPECT_EQ(greedy, (std::map<int, int>{{0, 1}, {1, 0}}));
}
