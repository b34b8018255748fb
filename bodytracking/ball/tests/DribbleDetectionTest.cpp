#include <cmath>
#include <map>
#include <optional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/ball/DribbleDetectionEngine.h"
#include "bodytracking/ball/DribbleDetectionUtils.h"
#include "bodytracking/ball/ObjectTrackingUtils.h"
#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"

using namespace Lumo;

namespace {

constexpr double kDt = 1.0 / 30;

// A player whose left wrist is at `left` and right wrist at `right` (none: undetected).
std::shared_ptr<PlayerPose> Hands(std::optional<cv::Point> left, std::optional<cv::Point> right, int slot = 0,
                                  std::optional<int> kneeY = std::nullopt) {
    auto player = std::make_shared<PlayerPose>();
    player->pose = std::make_shared<Pose>();
    player->playerIndex = slot;
    auto put = [&](int node, cv::Point at) {
        player->pose->nodes[node]->x = at.x;
        player->pose->nodes[node]->y = at.y;
        player->pose->nodes[node]->isDetected = true;
    };
    if (left) put(Pose::kLeftWristNodeIndex, *left);
    if (right) put(Pose::kRightWristNodeIndex, *right);
    if (kneeY) {
        put(Pose::kLeftKneeNodeIndex, {100, *kneeY});
        put(Pose::kRightKneeNodeIndex, {140, *kneeY});
    }
    return player;
}

// A ball flow fed one sighting per frame, as the ball engine does.
struct DribbleDetectionBall {
    ObjectFlow flow;
    double t = 0;
    std::shared_ptr<PlayerPose> player;
    DribbleDetectionBall() { flow.flowId = 0; }
    void See(double cx, double cy, double size = 10) {
        t += kDt;
        ObjectTrackingUtils::AddNewItemIntoFlow({cv::Rect2d(cx - size / 2, cy - size / 2, size, size), 0.9}, flow, t);
        if (player) flow.GetItemHistory().front().playerInfo = ObjectFlowItem::PlayerInfo{player};
    }
};

}  // namespace

TEST(DribbleTypeTest, ClassifiesByHandSharesAndSidewaysSpeed) {
    struct Case {
        double pD, pU, speed;
        DribbleType expected;
    } cases[] = {
        {0.8, 0.9, 0, DribbleType::Left},
        {0.8, 0.2, 0, DribbleType::LeftToRightCrossover},
        {0.2, 0.8, 0, DribbleType::RightToLeftCrossover},
        {0.2, 0.1, 0, DribbleType::Right},
        {0.7, 0.7, 0, DribbleType::Left},                  // 0.7 counts as strong
        {0.3, 0.3, 0, DribbleType::Left},                  // 0.3 is above 1 - 0.7 in doubles: falls through, sum 0.6 ... see below
        {0.5, 0.6, 0, DribbleType::Left},                  // sum 1.1 > 1
        {0.5, 0.5, 0, DribbleType::Right},                 // sum 1
        {0.5, 0.5, -3, DribbleType::LeftToRightCrossover}, // fast to the left of the image
        {0.5, 0.5, 3, DribbleType::RightToLeftCrossover},
        {0.5, 0.5, 2.5, DribbleType::Right},               // 2.5 is not fast
        {-1, -1, 0, DribbleType::Unknown},
        {-1, 0.9, 0, DribbleType::Unknown},
        {-1, -1, -2.6, DribbleType::LeftToRightCrossover},
        {0.9, 0, 0, DribbleType::Unknown},                 // 0 is not known
    };
    cases[5].expected = DribbleType::Right;  // 0.3 + 0.3 < 1
    for (const Case& c : cases)
        EXPECT_EQ(DribbleDetectionUtils::ComputeDribbleType(c.pD, c.pU, c.speed), c.expected) << c.pD << " " << c.pU << " " << c.speed;
    EXPECT_EQ(DribbleTypeExtension::ToDebugString(DribbleType::LeftToRightCrossover), "leftToRight");
    EXPECT_EQ(DribbleTypeExtension::ToDebugString(static_cast<DribbleType>(9)), "unknown");
}

TEST(DribbleDetectionTest, DirectionsAndSummaryMeasures) {
    EXPECT_EQ(DribbleDetectionUtils::RatioToDirection(0.049), 0);
    EXPECT_EQ(DribbleDetectionUtils::RatioToDirection(-0.049), 0);
    EXPECT_EQ(DribbleDetectionUtils::RatioToDirection(0.05), 1);
    EXPECT_EQ(DribbleDetectionUtils::RatioToDirection(-0.05), -1);

    DribbleDetectionBall ball;
    ball.See(100, 50, 10);
    ball.See(110, 60, 14);
    ball.See(130, 70, 12);
    std::vector<ObjectFlowItem> items(ball.flow.GetItemHistory().begin(), ball.flow.GetItemHistory().end());
    EXPECT_DOUBLE_EQ(DribbleDetectionUtils::ComputeAverageBallSize(items), 12);
    // 30 px right in 2 frames of 12 px balls: 2.5 sizes in 1/15 s.
    EXPECT_NEAR(DribbleDetectionUtils::ComputeBallRatioSpeed(items, 12), 30.0 / 12 / (2 * kDt), 1e-5);
    EXPECT_EQ(DribbleDetectionUtils::ComputeBallRatioSpeed({}, 12), 0);
    EXPECT_EQ(DribbleDetectionUtils::ComputeEstKneeY(items), 0);
}

TEST(DribbleDetectionTest, LeftProbabilitiesPerPhaseFromWristsElseElbows) {
    DribbleDetectionBall ball;
    ball.player = Hands(cv::Point(100, 60), cv::Point(160, 60));
    ball.See(100, 60);  // falling phase, at the left wrist
    ball.player = Hands(cv::Point(40, 60), cv::Point(100, 60));
    ball.See(100, 60);  // rising phase, at the right wrist
    std::vector<ObjectFlowItem> items(ball.flow.GetItemHistory().begin(), ball.flow.GetItemHistory().end());
    const double start = items[0].frameTime;
    const auto [pD, pU] = DribbleDetectionUtils::ComputeLeftProbs(items, 10, start);
    EXPECT_NEAR(pD, 1.0, 1e-6);
    EXPECT_NEAR(pU, 0.0, 1e-6);

    // Only one wrist: the elbows are used; neither: the item is skipped.
    auto elbows = Hands(cv::Point(100, 60), std::nullopt);
    elbows->pose->LeftElbow().isDetected = elbows->pose->RightElbow().isDetected = true;
    elbows->pose->LeftElbow().x = 150;
    elbows->pose->LeftElbow().y = 60;
    elbows->pose->RightElbow().x = 100;
    elbows->pose->RightElbow().y = 60;
    items[1].playerInfo = ObjectFlowItem::PlayerInfo{elbows};
    items[0].playerInfo = ObjectFlowItem::PlayerInfo{Hands(cv::Point(100, 60), std::nullopt)};
    const auto [eD, eU] = DribbleDetectionUtils::ComputeLeftProbs(items, 10, start);
    EXPECT_NEAR(eD, 0.0, 1e-5);
    EXPECT_EQ(eU, -1);

    // Nothing seen: -1 either way, reversed or not.
    Dribble none;
    none.items = {items[0], items[1]};
    for (auto& item : none.items) item.playerInfo.reset();
    for (bool reverse : {false, true}) {
        none.Summarize(reverse);
        EXPECT_EQ(none.leftDroppingProb, -1);
        EXPECT_EQ(none.leftGoingUpProb, -1);
        EXPECT_EQ(none.type, DribbleType::Unknown);
    }
}

TEST(DribbleDetectionTest, ABounceIsRaisedOnceWhenTheBallFallsAgain) {
    DribbleDetectionEngine engine(nullptr);
    std::vector<Dribble> raised;
    engine.captureDribble.Add([&](const Dribble& dribble) { raised.push_back(dribble); });
    EXPECT_EQ(engine.DebugLines(), std::vector<std::string>{"dribble: [0] None"});
    DribbleDetectionBall ball;
    std::map<int, ObjectFlow> flows;
    auto frame = [&](double y, std::shared_ptr<PlayerPose> player) {
        ball.player = std::move(player);
        ball.See(120, y);
        flows[0] = ball.flow;
        engine.Process(flows, ball.t);
    };
    // Left wrist at the ball while it falls (right wrist 15 px off), right wrist at it while it rises.
    for (int i = 0; i < 6; ++i) frame(50 + 6 * i, Hands(cv::Point(120, 50 + 6 * i), cv::Point(135, 50 + 6 * i), 1));
    EXPECT_TRUE(engine.incompleteDribbleByFlowId.empty());
    for (int i = 0; i < 4; ++i) frame(74 - 6 * i, Hands(cv::Point(180, 50), cv::Point(120, 74 - 6 * i), 1));
    ASSERT_EQ(engine.incompleteDribbleByFlowId.size(), 1u);
    const Dribble& open = engine.incompleteDribbleByFlowId.at(0);
    EXPECT_EQ(open.id, 0);
    EXPECT_EQ(open.state, DribbleDetectionState::GoingUp);
    EXPECT_EQ(open.playerIndex, 1);
    EXPECT_TRUE(raised.empty());
    frame(60, Hands(cv::Point(180, 50), cv::Point(120, 60), 1));  // falls again
    ASSERT_EQ(raised.size(), 1u);
    const Dribble& d = raised[0];
    EXPECT_EQ(d.state, DribbleDetectionState::Done);
    EXPECT_EQ(d.flowId, 0);
    EXPECT_EQ(d.items.size(), 10u);
    EXPECT_NEAR(d.startGoingUpTime, 6 * kDt, 1e-9);
    EXPECT_NEAR(d.nextItem.frameTime, 11 * kDt, 1e-9);
    EXPECT_DOUBLE_EQ(d.avgBallSize, 10);
    // Reversed by default. Falling: 5 items, left 1 and right G(15, 10) each. Rising: the last
    // falling frame's hands, then 4 items with the right wrist at the ball.
    const double g15 = std::exp(-0.5 * 1.5 * 1.5);
    EXPECT_NEAR(d.leftDroppingProb, 1 - 1 / (1 + g15), 1e-6);
    EXPECT_NEAR(d.leftGoingUpProb, 1 - 1 / (1 + g15 + 4), 1e-6);
    EXPECT_EQ(d.type, DribbleType::RightToLeftCrossover);
    EXPECT_TRUE(engine.incompleteDribbleByFlowId.empty());
    EXPECT_EQ(engine.dribbleCount, 1);
    EXPECT_EQ(engine.DebugLines(), std::vector<std::string>{"dribble: [1] rightToLeft"});
    cv::Mat debug(144, 256, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    engine.DrawOnDebugFrame(debug);
    EXPECT_GT(cv::countNonZero(debug.reshape(1) != 0), 0);

    // Without reverse the same bounce is a left-to-right crossover.
    DribbleDetectionConfig plain;
    plain.reverseLeftRight = false;
    Dribble copy = d;
    copy.Summarize(plain.reverseLeftRight);
    EXPECT_EQ(copy.type, DribbleType::LeftToRightCrossover);
}

TEST(DribbleDetectionTest, RisingBallsKneeTestAndIdUse) {
    // Keeps rising: no dribble, but every rising frame uses an id.
    DribbleDetectionBall rising;
    std::int32_t nextId = 0;
    for (int i = 0; i < 4; ++i) {
        rising.See(100, 100 - 6 * i);
        EXPECT_FALSE(DribbleDetectionUtils::TryToGetDribbleFromBallFlow(rising.flow, nullptr, rising.t, nextId, true, true));
    }
    EXPECT_EQ(nextId, 3);

    // A bounce high above the knees (y 130): rejected by the knee test, accepted without it.
    DribbleDetectionBall high;
    high.player = Hands(std::nullopt, std::nullopt, 0, 130);
    for (int i = 0; i < 4; ++i) high.See(100, 40 + 6 * i);
    high.See(100, 52);
    nextId = 0;
    EXPECT_FALSE(DribbleDetectionUtils::TryToGetDribbleFromBallFlow(high.flow, nullptr, high.t, nextId, true, false));
    EXPECT_EQ(nextId, 1);
    const auto accepted = DribbleDetectionUtils::TryToGetDribbleFromBallFlow(high.flow, nullptr, high.t, nextId, true, true);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->id, 1);
    EXPECT_DOUBLE_EQ(accepted->estKneeY, 130);
    EXPECT_FALSE(DribbleDetectionUtils::ComputeDribbleValid(accepted->items, 130, false));
    EXPECT_TRUE(DribbleDetectionUtils::ComputeDribbleValid(accepted->items, 60, false));

    // Configuration: none keeps the knee test on; the default asset turns it off.
    EXPECT_FALSE(DribbleDetectionEngine(nullptr).shouldIgnoreKneeHeight);
    EXPECT_TRUE(DribbleDetectionEngine(nullptr).reverseLeftRight);
    DribbleDetectionConfig config;
    EXPECT_TRUE(DribbleDetectionEngine(&config).shouldIgnoreKneeHeight);
}

TEST(DribbleDetectionTest, OpenDribblesEndAfterHalfASecondOrVanishWithTheirFlow) {
    auto bounce = [](DribbleDetectionBall& ball) {
        for (int i = 0; i < 4; ++i) ball.See(100, 40 + 6 * i);
        ball.See(100, 52);
    };
    // Level after the rise: ends at the first frame more than 0.5 s after the rise started.
    DribbleDetectionEngine engine(nullptr);
    int raised = 0;
    engine.captureDribble.Add([&](const Dribble&) { ++raised; });
    DribbleDetectionBall level;
    std::map<int, ObjectFlow> flows;
    bounce(level);
    flows[0] = level.flow;
    engine.Process(flows, level.t);
    ASSERT_EQ(engine.incompleteDribbleByFlowId.size(), 1u);
    const double start = engine.incompleteDribbleByFlowId.at(0).startGoingUpTime;
    while (level.t + kDt <= start + 0.5) {
        level.See(100, 52);
        flows[0] = level.flow;
        engine.Process(flows, level.t);
    }
    EXPECT_EQ(raised, 0);
    level.See(100, 52);
    flows[0] = level.flow;
    engine.Process(flows, level.t);
    EXPECT_EQ(raised, 1);

    // The flow disappears while its dribble is open: discarded, never raised.
    DribbleDetectionEngine vanishing(nullptr);
    int vanished = 0;
    vanishing.captureDribble.Add([&](const Dribble&) { ++vanished; });
    DribbleDetectionBall lost;
    lost.flow.flowId = 3;
    bounce(lost);
    std::map<int, ObjectFlow> lostFlows{{3, lost.flow}};
    vanishing.Process(lostFlows, lost.t);
    ASSERT_EQ(vanishing.incompleteDribbleByFlowId.count(3), 1u);
    lostFlows.clear();
    vanishing.Process(lostFlows, lost.t + 0.6);
    EXPECT_TRUE(vanishing.incompleteDribbleByFlowId.empty());
    EXPECT_EQ(vanished, 0);
    EXPECT_FALSE(vanishing.lastDribble);
}
