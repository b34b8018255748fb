/*
 * Checks how detected balls are joined into flows over time, how a flow measures its own size and
 * motion, how its newest item is tied to a player, and which part of the frame is searched for a
 * ball. The tracking tests feed one detection list per frame into a map of flows and an id
 * counter; both carry the state between frames, so the same pair must be passed to each call of a
 * sequence. Many times, widths and distances sit just inside or just outside a limit, so a changed
 * limit or comparison makes a case fail.
 */
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bodytracking/ball/BallDetectionUtils.h"
#include "bodytracking/ball/ObjectFlow.h"
#include "bodytracking/ball/ObjectTrackingUtils.h"
#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"

using namespace Lumo;

namespace {

// The box is given by its centre, while cv::Rect2d holds the top left corner: centre 51 with width
// 10 gives rect.x = 51 - 5 = 46, the kind of value the tests compare with.
ObjectDetection ObjectFlowBall(double cx, double cy, double w, double score = 0.9) { return {cv::Rect2d(cx - w / 2, cy - w / 2, w, w), score}; }

ObjectDetectionResult Result(std::vector<ObjectDetection> detections) { return ObjectDetectionResult{std::move(detections)}; }

// Sets the time and the box alone; the y change ratio and the player info keep their defaults
// until the tracking code fills them in.
ObjectFlowItem Item(double t, double cx, double cy, double w) {
    ObjectFlowItem item;
    item.frameTime = t;
    item.detection = ObjectFlowBall(cx, cy, w);
    return item;
}

// Only the listed nodes are marked as detected, which is what makes them count in the distance to
// a ball. An empty list gives a player that no ball can be attached to.
std::shared_ptr<PlayerPose> Player(int index, std::vector<std::pair<int, cv::Point>> nodes) {
    auto pose = std::make_shared<Pose>();
    for (const auto& [node, at] : nodes) {
        pose->nodes[node]->x = at.x;
        pose->nodes[node]->y = at.y;
        pose->nodes[node]->isDetected = true;
    }
    auto player = std::make_shared<PlayerPose>();
    player->pose = pose;
    player->playerIndex = index;
    return player;
}

}  // namespace

// The two widths bracket the limit for a flow 10 wide: 16 / 10 = 1.6 is refused even at distance
// zero, while 14 / 10 = 1.4 is accepted.
TEST(ObjectTrackingTest, WidthRatioAboveOneAndAHalfNeverJoins) {
    std::map<int, ObjectFlow> flows;
    std::int32_t counter = 0;
    ObjectTrackingUtils::UpdateObjectFlow(flows, Result({ObjectFlowBall(50, 50, 10)}), counter, 0.0);
    // Same place, 1.6 times as wide: a second flow.
    ObjectTrackingUtils::UpdateObjectFlow(flows, Result({ObjectFlowBall(50, 50, 16)}), counter, 0.033);
    ASSERT_EQ(flows.size(), 2u);
    EXPECT_EQ(flows.at(0).ItemCount(), 1);
    EXPECT_EQ(flows.at(1).ItemCount(), 1);
    EXPECT_EQ(counter, 2);
    // 1.4 times as wide joins.
    ObjectTrackingUtils::UpdateObjectFlow(flows, Result({ObjectFlowBall(50, 50, 14)}), counter, 0.066);
    EXPECT_FALSE(ObjectTrackingUtils::MatchFlowAndNewDetection(flows.at(0), ObjectFlowBall(50, 50, 16), 0.1).matched);
    // The sum is checked because the third ball fits either flow: 14 / 10 = 1.4 and 16 / 14 = 1.14
    // are both below the limit. Three items in these two flows mean that it joined one of them.
    EXPECT_EQ(flows.at(0).ItemCount() + flows.at(1).ItemCount(), 3);
}

// The flow was last seen at x = 50, so the candidates are 6 px and 1 px away. The flow takes one
// item per frame, and the losing detection starts a flow of its own in the same call instead of
// being dropped.
TEST(ObjectTrackingTest, CompetingDetectionsHigherScoreWinsOtherGetsNextId) {
    std::map<int, ObjectFlow> flows;
    std::int32_t counter = 0;
    ObjectTrackingUtils::UpdateObjectFlow(flows, Result({ObjectFlowBall(50, 50, 10)}), counter, 0.0);
    // The farther one comes first in the list; the nearer one still takes the flow.
    ObjectTrackingUtils::UpdateObjectFlow(flows, Result({ObjectFlowBall(56, 50, 10), ObjectFlowBall(51, 50, 10)}), counter, 0.033);
    ASSERT_EQ(flows.size(), 2u);
    EXPECT_EQ(flows.at(0).ItemCount(), 2);
    // 46 is the left edge of the ball centred on 51; the 51 expected of flow 1 is the left edge of
    // the ball centred on 56.
    EXPECT_DOUBLE_EQ(flows.at(0).LatestItem()->detection.rect.x, 46);
    EXPECT_EQ(flows.at(1).flowId, 1);
    EXPECT_DOUBLE_EQ(flows.at(1).LatestItem()->detection.rect.x, 51);
    EXPECT_EQ(counter, 2);
}

TEST(ObjectTrackingTest, UnseenForHalfASecondDisappearsAndIdsAreNotReused) {
    std::map<int, ObjectFlow> flows;
    std::int32_t counter = 0;
    ObjectTrackingUtils::UpdateObjectFlow(flows, Result({ObjectFlowBall(50, 50, 10)}), counter, 1.0);
    // Both 1.0 and 1.5 are exact in binary, so the gap is exactly 0.5 and rounding cannot tip the
    // comparison.
    ObjectTrackingUtils::UpdateObjectFlow(flows, Result({}), counter, 1.5);
    EXPECT_EQ(flows.count(0), 1u) << "exactly 0.5 s unseen is kept";
    ObjectTrackingUtils::UpdateObjectFlow(flows, Result({}), counter, 1.51);
    EXPECT_TRUE(flows.empty());
    ObjectTrackingUtils::UpdateObjectFlow(flows, Result({ObjectFlowBall(50, 50, 10)}), counter, 1.55);
    ASSERT_EQ(flows.size(), 1u);
    // The map was empty before this call, yet the id is 1: ids come from the counter, not from the
    // size of the map.
    EXPECT_EQ(flows.begin()->first, 1);
    EXPECT_EQ(flows.begin()->second.flowId, 1);
}

TEST(ObjectTrackingTest, SlowFlowScoresByDistanceFastFlowByHorizontalPositionAndGap) {
    ObjectFlow slow;
    slow.AddItem(Item(0.0, 50, 50, 10));
    slow.AddItem(Item(0.1, 50, 50, 10));
    ASSERT_DOUBLE_EQ(slow.RecentAvgMoveRate(), 0);
    // Slow: 2 G(distance, 0.25 mean width).
    EXPECT_NEAR(ObjectTrackingUtils::MatchFlowAndNewDetection(slow, ObjectFlowBall(50, 50, 10), 0.2).matchScore, 2.0, 1e-9);
    // The spread is 0.25 * 10 = 2.5 px, so a ball 2.5 px off lies one spread away and scores 2 *
    // exp(-0.5), about 1.21.
    EXPECT_NEAR(ObjectTrackingUtils::MatchFlowAndNewDetection(slow, ObjectFlowBall(50, 52.5, 10), 0.2).matchScore, 2 * std::exp(-0.5), 1e-6);
    // 30 px are 12 spreads: 2 * exp(-72) is about 1e-31.
    EXPECT_LT(ObjectTrackingUtils::MatchFlowAndNewDetection(slow, ObjectFlowBall(50, 80, 10), 0.2).matchScore, 1e-30);

    // A ball thrown up and down: centres 0, 30, 0, 30 px off, well above 0.3 widths of motion.
    ObjectFlow fast;
    // The mean centre is y = 35, and each item lies 15 px or 1.5 widths from it, which puts the
    // flow on the fast side of 0.3.
    fast.AddItem(Item(0.0, 50, 50, 10));
    fast.AddItem(Item(0.033, 50, 20, 10));
    fast.AddItem(Item(0.066, 50, 50, 10));
    fast.AddItem(Item(0.1, 50, 20, 10));
    ASSERT_GT(fast.RecentAvgMoveRate(), 0.3);
    // 30 px straight down one frame later still scores high; the same sideways does not.
    const double down = ObjectTrackingUtils::MatchFlowAndNewDetection(fast, ObjectFlowBall(50, 50, 10), 0.133).matchScore;
    // The ball is straight below the last item, so only the gap counts: 0.033 s against a spread
    // of 0.15 s gives about 0.98.
    EXPECT_NEAR(down, std::exp(-0.5 * std::pow(0.033 / 0.15, 2)), 1e-6);
    const double sideways = ObjectTrackingUtils::MatchFlowAndNewDetection(fast, ObjectFlowBall(80, 20, 10), 0.133).matchScore;
    // 30 px sideways against a spread of 20 px multiplies the score by exp(-1.125), about 0.32.
    EXPECT_NEAR(sideways, down * std::exp(-0.5 * std::pow(30.0 / 20, 2)), 1e-6);
    // A long gap lowers the score.
    EXPECT_LT(ObjectTrackingUtils::MatchFlowAndNewDetection(fast, ObjectFlowBall(50, 20, 10), 0.6).matchScore, 0.01);

    // The fast flow follows the fall; its items carry the falling ratio.
    std::map<int, ObjectFlow> flows{{0, fast}};
    // The flow was built by hand, so it gets its id here to agree with its map key, and the
    // counter starts at 1 so that a new flow could not take id 0 again.
    flows.at(0).flowId = 0;
    std::int32_t counter = 1;
    ObjectTrackingUtils::UpdateObjectFlow(flows, Result({ObjectFlowBall(50, 50, 10)}), counter, 0.133);
    ASSERT_EQ(flows.size(), 1u);
    EXPECT_EQ(flows.at(0).ItemCount(), 5);
    // The centre goes from y = 20 to y = 50 at width 10: (20 - 50) / 10 = -3, negative because
    // image y grows downwards.
    EXPECT_NEAR(flows.at(0).LatestItem()->yChangeRatio, -3.0, 1e-6);
}

TEST(ObjectTrackingTest, YChangeRatioIsUpwardInWidthsAndZeroAfterAGap) {
    struct Case {
        double dt, prevY, curY, width, expected;
    } cases[] = {
        {0.033, 60, 50, 10, 1.0},   // up 10 px, 10 wide
        {0.033, 50, 60, 20, -0.5},  // down
        {0.34, 60, 50, 10, 1.0},    // just within
        {0.36, 60, 50, 10, 0.0},    // too old
    };
    for (const Case& c : cases) {
        // The current item comes first and the previous one second; swapping them would flip the
        // sign. Starting at 1 s keeps the times away from zero.
        EXPECT_NEAR(ObjectTrackingUtils::ComputeYChangeRatio(Item(1 + c.dt, 50, c.curY, c.width), Item(1, 50, c.prevY, c.width)), c.expected,
                    1e-6)
            << "dt " << c.dt;
    }
}

TEST(ObjectFlowTest, KeepsFourSecondsAndMeasuresRecentItems) {
    ObjectFlow flow;
    EXPECT_EQ(flow.AvgWidth(), 0);
    EXPECT_FALSE(flow.LatestItem());
    EXPECT_EQ(flow.RecentAvgMoveRate(), 0);
    // Widths grow with time, from 10 at 0 s to 20 at 5 s, so each width tells which item it came
    // from.
    for (int i = 0; i <= 10; ++i) flow.AddItem(Item(0.5 * i, 50, 50, 10 + i));  // 0 .. 5 s
    // 5 s of items: only those within 4 s of the newest stay.
    EXPECT_EQ(flow.ItemCount(), 9);
    EXPECT_DOUBLE_EQ(flow.EarliestItem()->frameTime, 1.0);
    EXPECT_DOUBLE_EQ(flow.LatestItem()->frameTime, 5.0);
    // Only the four newest widths enter the average, which is 18.5 here.
    EXPECT_DOUBLE_EQ(flow.AvgWidth(), (20 + 19 + 18 + 17) / 4.0);
    const auto latest = flow.LatestItems(3);
    ASSERT_EQ(latest.size(), 3u);
    // Items come newest first: 5.0, 4.5, 4.0. Asking for more than there are gives what is there.
    EXPECT_DOUBLE_EQ(latest[2].frameTime, 4.0);
    EXPECT_EQ(flow.LatestItems(50).size(), 9u);

    // Seen at one place for 3 s: no motion, however old the first item.
    ObjectFlow still;
    for (int i = 0; i <= 90; ++i) still.AddItem(Item(i / 30.0, 70, 40, 12));
    EXPECT_DOUBLE_EQ(still.RecentAvgMoveRate(), 0);
    // Only the last 2 s count: an old excursion is forgotten.
    ObjectFlow moved;
    moved.AddItem(Item(0, 170, 40, 10));
    // These items run from 0.7 s to 2.5 s. The one at 0 s is then 2.5 s old: still kept by the
    // flow, but outside the 2 s that the move rate looks at.
    for (int i = 1; i <= 10; ++i) moved.AddItem(Item(0.5 + 0.2 * i, 70, 40, 10));
    EXPECT_DOUBLE_EQ(moved.RecentAvgMoveRate(), 0);
    // Two spots 20 px apart, 10 wide: each is 1 width from their mean.
    ObjectFlow twoSpots;
    twoSpots.AddItem(Item(0, 60, 40, 10));
    twoSpots.AddItem(Item(0.1, 80, 40, 10));
    EXPECT_DOUBLE_EQ(twoSpots.RecentAvgMoveRate(), 1.0);
}

// The ball is at (100, 60). Player 1's wrist is 5 px away (4 across, 3 down), player 0's nose 30
// px, so the second slot wins although it comes later.
TEST(ObjectFlowTest, NewestItemGoesToThePlayerWithTheNearestDetectedNode) {
    ObjectFlow flow;
    flow.AddItem(Item(2.0, 100, 60, 10));
    PoseDetection detection;
    detection.playerPoseByPlayerIndex = std::vector<std::shared_ptr<PlayerPose>>{
        Player(0, {{Pose::kNoseNodeIndex, {130, 60}}, {Pose::kChestNodeIndex, {140, 80}}}),
        Player(1, {{Pose::kLeftWristNodeIndex, {104, 63}}}),
    };
    // Not seen this frame: nothing.
    flow.AttachPlayerInfoIfPossible(2.1, &detection);
    EXPECT_FALSE(flow.LatestItem()->playerInfo);
    flow.AttachPlayerInfoIfPossible(2.0, nullptr);
    EXPECT_FALSE(flow.LatestItem()->playerInfo);
    flow.AttachPlayerInfoIfPossible(2.0, &detection);
    ASSERT_TRUE(flow.LatestItem()->playerInfo);
    EXPECT_EQ(flow.LatestItem()->playerInfo->playerPose->playerIndex, 1);

    // Equal distance: the lower slot. Undetected nodes do not count.
    ObjectFlow tie;
    tie.AddItem(Item(1.0, 100, 60, 10));
    PoseDetection tied;
    tied.playerPoseByPlayerIndex = std::vector<std::shared_ptr<PlayerPose>>{
        nullptr, Player(1, {{Pose::kNoseNodeIndex, {110, 60}}}), Player(2, {{Pose::kNoseNodeIndex, {90, 60}}})};
    tied.playerPoseByPlayerIndex->at(2)->pose->nodes[Pose::kChestNodeIndex]->x = 100;  // undetected, on the ball
    tie.AttachPlayerInfoIfPossible(1.0, &tied);
    ASSERT_TRUE(tie.LatestItem()->playerInfo);
    EXPECT_EQ(tie.LatestItem()->playerInfo->playerPose->playerIndex, 1);
    // No detected node anywhere: nothing attached.
    ObjectFlow none;
    none.AddItem(Item(1.0, 100, 60, 10));
    PoseDetection empty;
    // The slot holds a player with a pose, but without a detected node there is no distance to
    // compare.
    empty.playerPoseByPlayerIndex = std::vector<std::shared_ptr<PlayerPose>>{Player(0, {})};
    none.AttachPlayerInfoIfPossible(1.0, &empty);
    EXPECT_FALSE(none.LatestItem()->playerInfo);
}

TEST(BallDetectionRoiTest, SearchesAroundASinglePlayerUnlessTheSquareIsSmall) {
    const cv::Size frame(256, 144);
    EXPECT_EQ(BallDetectionUtils::ComputeBallDetectionRoi(frame, static_cast<const PlayerPose*>(nullptr)), cv::Rect2d(0, 0, 256, 144));
    PlayerPose noPose;
    EXPECT_EQ(BallDetectionUtils::ComputeBallDetectionRoi(frame, &noPose), cv::Rect2d(0, 0, 256, 144));

    Pose pose;
    // Only the centre of this box shows in the expected squares; their side comes from
    // pixelsPerInch, 120.6 px for each unit.
    pose.rawBox = std::make_shared<cv::Rect2d>(100, 20, 40, 100);  // centre (120, 70)
    struct Case {
        double ppi;
        cv::Rect2d expected;
    } cases[] = {
        // 120.6 px square on (120, 70), clipped: (59.7, 9.7, 120.6, 120.6).
        {1.0, cv::Rect2d(59.7, 9.7, 120.6, 120.6)},
        // 2 ppi: 241.2 px, clipped to the frame's height.
        {2.0, cv::Rect2d(0, 0, 240.6, 144)},
        // 0.3 ppi: 36.18 px square, under a tenth of the frame: the whole frame.
        {0.3, cv::Rect2d(0, 0, 256, 144)},
    };
    for (const Case& c : cases) {
        // The frame and the box stay the same, so the scale alone decides between a clipped square
        // and the whole frame.
        pose.pixelsPerInch = c.ppi;
        const cv::Rect2d r = BallDetectionUtils::ComputeBallDetectionRoi(frame, pose);
        EXPECT_NEAR(r.x, c.expected.x, 1e-9) << c.ppi;
        EXPECT_NEAR(r.y, c.expected.y, 1e-9) << c.ppi;
        EXPECT_NEAR(r.width, c.expected.width, 1e-9) << c.ppi;
        EXPECT_NEAR(r.height, c.expected.height, 1e-9) << c.ppi;
    }
}
