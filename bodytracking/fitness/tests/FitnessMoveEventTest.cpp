/*
 * Feeds hand-made poses to the movement emitters and checks the events they leave in a shared
 * pool. A test builds the pool, gives it to an emitter, sets the pixels-per-inch scale, then
 * passes poses in time order, because an event appears only once a movement has stopped or turned
 * back. The last test drives the pool directly, covering ids, time windows, expiry and removal, as
 * well as the text an event prints.
 */
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "bodytracking/fitness/FitnessMoveEventPool.h"
#include "bodytracking/fitness/FitnessMoveMultiNodeEventEmitter.h"
#include "bodytracking/fitness/FitnessMoveNodeEventEmitter.h"
#include "bodytracking/fitness/FitnessMoveTwoNodeDistanceEventEmitter.h"
#include "bodytracking/fitness/FitnessMoveTwoNodeOffsetEventEmitter.h"
#include "bodytracking/records/Pose.h"

using namespace Lumo;
using D = FitnessMoveEventDirection;

namespace {

constexpr double kFitnessMoveEventDt = 1.0 / 30;

// A pose with the given nodes detected at (x, y).
Pose PoseWith(const std::vector<std::pair<int, cv::Point>>& nodes) {
    Pose pose;
    for (const auto& [index, at] : nodes) {
        // The entry is dereferenced without a check, so an index must be one that a fresh Pose
        // already holds. Nodes that are not listed keep their default state.
        pose.nodes[index]->x = at.x;
        pose.nodes[index]->y = at.y;
        pose.nodes[index]->isDetected = true;
    }
    return pose;
}

// Feeds a left wrist at the given heights (pixels), one frame each, at 2 pixels per inch.
std::vector<FitnessMoveEvent> WristRun(const std::vector<int>& ys, double threshold, double ppi = 2) {
    // The runs last well under a second, so the pool's 10-second limit drops none of their events.
    auto pool = std::make_shared<FitnessMoveEventPool>(10.0);
    FitnessMoveNodeEventEmitter emitter(pool, "leftWristUp", Pose::kLeftWristNodeIndex, D::Up, threshold);
    emitter.UpdatePixelPerInch(ppi);
    double t = 0;
    for (int y : ys) {
        // Time advances before the first sample, so that sample is at 1/30 s rather than 0. The
        // expected start times depend on this.
        t += kFitnessMoveEventDt;
        pool->UpdateCurrentFrameTime(t);
        emitter.UpdatePose(PoseWith({{Pose::kLeftWristNodeIndex, {100, y}}}), t);
    }
    // Copies the events out, because the pool ends with this function. The order stays that of the
    // queue, newest first.
    return {pool->eventQueue.begin(), pool->eventQueue.end()};
}

}  // namespace

// The second 84 is the frame without a rise that finishes the run: 16 px / 2 = 8 inches, above the
// threshold of 7. With 86 as the last height the run is exactly 7 inches and gives no event.
TEST(FitnessMoveEmitterTest, ARunMustBeStrictlyLongerThanTheThreshold) {
    // 2 px per inch: 16 px is 8 inches, 14 px is 7.
    const auto eight = WristRun({100, 96, 92, 88, 84, 84}, 7);
    ASSERT_EQ(eight.size(), 1u);
    EXPECT_DOUBLE_EQ(eight[0].nodeEventAmplitude, 8);
    EXPECT_EQ(eight[0].nodeEventNodeIndex, Pose::kLeftWristNodeIndex);
    EXPECT_EQ(eight[0].nodeEventDirection, D::Up);
    EXPECT_EQ(eight[0].tag, "leftWristUp");
    EXPECT_EQ(eight[0].id, 1);
    // The run starts at the value before the first rise and ends at the stopping frame.
    EXPECT_NEAR(eight[0].startFrameTime, kFitnessMoveEventDt, 1e-9);
    EXPECT_NEAR(eight[0].endFrameTime, 6 * kFitnessMoveEventDt, 1e-9);
    EXPECT_TRUE(WristRun({100, 96, 92, 88, 86, 86}, 7).empty());
    // Still rising: not finished yet.
    EXPECT_TRUE(WristRun({100, 90, 80, 70}, 7).empty());
    // Falling is the other direction.
    EXPECT_TRUE(WristRun({70, 80, 90, 100, 100}, 7).empty());
}

TEST(FitnessMoveEmitterTest, BackwardStepEndsTheRunAndTheNextRiseStartsAnother) {
    // 8 px up, 1 px back, 8 px up, stop: two runs of 4 inches.
    const std::vector<int> ys = {100, 96, 92, 93, 89, 85, 85};
    // Joined together, the two rises would pass 7 inches (16 px / 2 = 8), so an empty result shows
    // that the backward step resets the sum.
    EXPECT_TRUE(WristRun(ys, 7).empty());
    const auto runs = WristRun(ys, 3);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_DOUBLE_EQ(runs[0].nodeEventAmplitude, 4);
    EXPECT_DOUBLE_EQ(runs[1].nodeEventAmplitude, 4);
    EXPECT_EQ(runs[0].id, 2) << "newest first";
    // No scale yet: nothing accumulates.
    EXPECT_TRUE(WristRun({100, 80, 60, 40, 40}, 3, 0).empty());
}

// The threshold of 4.5 lies between the true rise of 4 and the counted 5, so an event appears only
// if the second update at 0.5 adds its 1 px step again. The update at 0.6 brings a new sample of
// equal height, which ends the run.
TEST(FitnessMoveEmitterTest, AnUpdateWithoutANewValueRepeatsTheStep) {
    auto pool = std::make_shared<FitnessMoveEventPool>(10.0);
    FitnessMoveNodeEventEmitter emitter(pool, "up", Pose::kLeftWristNodeIndex, D::Up, 4.5);
    emitter.UpdatePixelPerInch(1);
    const std::vector<std::pair<double, int>> updates = {{0.1, 10}, {0.2, 9}, {0.3, 8}, {0.4, 7}, {0.5, 6}, {0.5, 6}, {0.6, 6}};
    for (const auto& [t, y] : updates) emitter.UpdatePose(PoseWith({{Pose::kLeftWristNodeIndex, {0, y}}}), t);
    // 4 px of rise plus the repeated last step: 5 inches.
    ASSERT_EQ(pool->eventQueue.size(), 1u);
    EXPECT_DOUBLE_EQ(pool->eventQueue.front().nodeEventAmplitude, 5);
    // An undetected node leaves everything as it was.
    const std::size_t items = emitter.signalHistory.items.size();
    emitter.UpdatePose(Pose(), 0.7);
    EXPECT_EQ(emitter.signalHistory.items.size(), items);
}

TEST(FitnessMoveEmitterTest, MultiNodeSumsTheNodesThatAreSeen) {
    auto pool = std::make_shared<FitnessMoveEventPool>(10.0);
    FitnessMoveMultiNodeEventEmitter emitter(pool, "bodyUp", {0, 1, 5}, D::Up, 9);
    emitter.UpdatePixelPerInch(1);
    // Frames 0-2: all three nodes rise 1 px per frame; frames 3-4: node 5 is lost; frame 5: all still.
    for (int f = 0; f <= 5; ++f) {
        // The height goes 100, 99, 98, 97, 96, 96, so the last frame has no step and closes the
        // run.
        const int y = 100 - std::min(f, 4);
        std::vector<std::pair<int, cv::Point>> nodes = {{0, {10, y}}, {1, {20, y}}};
        if (f <= 2) nodes.push_back({5, {30, y}});
        // Node 5 returns at 98, the height where it was last seen, so its return adds no movement.
        if (f == 5) nodes.push_back({5, {30, 98}});
        emitter.UpdatePose(PoseWith(nodes), f * kFitnessMoveEventDt);
    }
    ASSERT_EQ(pool->eventQueue.size(), 1u);
    const FitnessMoveEvent& evt = pool->eventQueue.front();
    EXPECT_EQ(evt.type, FitnessMoveEventType::MultiNodeEvent);
    // One term per frame step: three nodes moving 1 px twice, then two nodes moving 1 px twice, 10
    // in all and just above the threshold of 9.
    EXPECT_DOUBLE_EQ(evt.multiNodeEventAmplitude, 3 + 3 + 2 + 2);
    EXPECT_EQ(evt.multiNodeEventNodeIndexes, (std::vector<int>{0, 1, 5}));
    EXPECT_EQ(evt.Description(), "[MultiNode][1] 3-node Up 10.00 d=0.167");
    // No listed node in the pose: nothing is recorded.
    const std::size_t items = emitter.signalHistory.items.size();
    emitter.UpdatePose(Pose(), 1.0);
    EXPECT_EQ(emitter.signalHistory.items.size(), items);
}

// Offset follows one node relative to another, while distance follows the length between two
// nodes. The distances here are 0, 3, 6, 9, 9, so the increase emitter reports 9 and the decrease
// emitter stays silent, leaving two events.
TEST(FitnessMoveEmitterTest, OffsetAndDistanceEmitters) {
    auto pool = std::make_shared<FitnessMoveEventPool>(10.0);
    // Knee (12) relative to hip (11), up: the knee rises 6 px while the hip rises 1.
    FitnessMoveTwoNodeOffsetEventEmitter knee(pool, "leftKneeToHipUp", 11, 12, D::Up, 4);
    FitnessMoveTwoNodeDistanceEventEmitter reach(pool, "leftWristToShoulderDisInc", 5, 7, FitnessMoveEventValueDirection::Increase, 4);
    FitnessMoveTwoNodeDistanceEventEmitter retract(pool, "leftWristToShoulderDisDec", 5, 7, FitnessMoveEventValueDirection::Decrease, 4);
    for (auto* emitter : std::vector<FitnessMoveEventEmitter*>{&knee, &reach, &retract}) emitter->UpdatePixelPerInch(1);
    const int kneeYs[] = {100, 98, 96, 94, 94};
    const int hipYs[] = {60, 60, 60, 59, 59};
    const int wristXs[] = {50, 53, 56, 59, 59};
    for (int f = 0; f < 5; ++f) {
        const Pose pose = PoseWith({{11, {40, hipYs[f]}}, {12, {40, kneeYs[f]}}, {5, {50, 40}}, {7, {wristXs[f], 40}}});
        // Both events finish on the last frame, so this calling order decides the ids: the knee
        // gets 1 and the reach gets 2, which puts the reach at the front.
        for (auto* emitter : std::vector<FitnessMoveEventEmitter*>{&knee, &reach, &retract}) emitter->UpdatePose(pose, f * kFitnessMoveEventDt);
    }
    ASSERT_EQ(pool->eventQueue.size(), 2u);
    const FitnessMoveEvent& reached = pool->eventQueue.front();
    EXPECT_EQ(reached.tag, "leftWristToShoulderDisInc");
    EXPECT_DOUBLE_EQ(reached.twoNodeDistanceEventAmplitude, 9);
    EXPECT_EQ(reached.Description(), "[TwoNodeDis][2] LSH-LWR Up 9.00 d=0.133");
    const FitnessMoveEvent& raised = pool->eventQueue.back();
    EXPECT_EQ(raised.tag, "leftKneeToHipUp");
    EXPECT_DOUBLE_EQ(raised.twoNodeOffsetEventAmplitude, 5);
    EXPECT_EQ(raised.Description(), "[TwoNodeOff][1] LHI-LKN Up 5.00 d=0.133");
    // Either node missing: the history's time moves, nothing is added.
    const std::size_t items = knee.signalHistory.items.size();
    knee.UpdatePose(PoseWith({{11, {40, 60}}}), 1.0);
    EXPECT_EQ(knee.signalHistory.items.size(), items);
    EXPECT_DOUBLE_EQ(knee.signalHistory.curFrameTime, 1.0);
}

TEST(FitnessMoveEventPoolTest, IdsWindowsCleanUpAndRemoval) {
    FitnessMoveEventPool pool(10.0);
    auto add = [&](const char* tag, double end) {
        FitnessMoveEvent evt;
        evt.tag = tag;
        evt.endFrameTime = end;
        // The clock moves to the event's end before the event is added, so expiry is judged
        // against that time: at 11.5, b is 6.5 s old and stays.
        pool.UpdateCurrentFrameTime(end);
        pool.AddEvent(evt);
    };
    add("a", 1.0);
    add("b", 5.0);
    add("c", 11.5);  // a ended more than 10 s before: forgotten
    ASSERT_EQ(pool.eventQueue.size(), 2u);
    EXPECT_EQ(pool.eventQueue.front().id, 3);
    pool.UpdateCurrentFrameTime(12.0);
    auto tags = [](const std::vector<FitnessMoveEvent>& events) {
        std::vector<std::string> result;
        for (const auto& evt : events) result.push_back(evt.tag);
        return result;
    };
    EXPECT_EQ(tags(pool.GetEvents(1.0, 0)), std::vector<std::string>{"c"});
    // At time 12 a window of 8 s reaches back to 4.0 and includes b, which ended at 5.0. With 5.0
    // as the second argument b is left out, so that bound is exclusive.
    EXPECT_EQ(tags(pool.GetEvents(8.0, 0)), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(tags(pool.GetEvents(8.0, 5.0)), std::vector<std::string>{"c"});
    pool.RemoveEvents({3});
    EXPECT_EQ(tags(pool.GetEvents(8.0, 0)), std::vector<std::string>{"b"});

    FitnessMoveEvent other;
    // A value outside the named types must still print: the text falls back to the id and the
    // duration, counted from the default start time.
    other.type = static_cast<FitnessMoveEventType>(7);
    other.id = 4;
    other.endFrameTime = 1.5;
    EXPECT_EQ(other.Description(), "[Unknown][4] d=1.500");
    FitnessMoveEvent node;
    node.id = 2;
    node.nodeEventNodeIndex = Pose::kChestNodeIndex;
    node.nodeEventDirection = D::Down;
    // Chosen to show rounding to two decimals: 12.346 prints as 12.35.
    node.nodeEventAmplitude = 12.346;
    node.startFrameTime = 1.0;
    node.endFrameTime = 1.25;
    EXPECT_EQ(node.Description(), "[Node][2] CHE Down 12.35 d=0.250");
}
