/*
 * Counts repetitions of one fitness move by matching tagged events against a rule. The constructor
 * creates the emitters for the move, all sharing one event pool; UpdatePose feeds them poses, and
 * UpdateAnalysis takes recent events from the pool, looks for the rule's tags, reports each hit
 * and removes the events it used. Tags are the only link between emitters and rules, so a tag
 * spelt differently in the two places would never match. The frame time should be updated before
 * the analysis, as the pool keeps its own copy of it.
 */
#include "bodytracking/fitness/FitnessMoveAnalyzer.h"

#include <algorithm>

#include "bodytracking/fitness/FitnessMoveMultiNodeEventEmitter.h"
#include "bodytracking/fitness/FitnessMoveNodeEventEmitter.h"
#include "bodytracking/fitness/FitnessMoveTwoNodeDistanceEventEmitter.h"
#include "bodytracking/fitness/FitnessMoveTwoNodeOffsetEventEmitter.h"
#include "bodytracking/records/Pose.h"

namespace Lumo {

namespace {

using D = FitnessMoveEventDirection;
using V = FitnessMoveEventValueDirection;

// The hips are left out here; of the moves below, only JumpRope uses this shorter set.
const std::vector<int> kUpperBody = {Pose::kNoseNodeIndex, Pose::kChestNodeIndex, Pose::kLeftShoulderNodeIndex,
                                     Pose::kRightShoulderNodeIndex};
const std::vector<int> kUpperBodyAndHips = {Pose::kNoseNodeIndex,         Pose::kChestNodeIndex,   Pose::kLeftShoulderNodeIndex,
                                            Pose::kRightShoulderNodeIndex, Pose::kLeftHipNodeIndex, Pose::kRightHipNodeIndex};

// What has to be found in the pool for a move to count.
struct Rule {
    // The span of recent events requested from the pool, in the same unit as the frame times.
    double window = 0;
    // True when the tags must occur in the listed order, false when they may come in any order.
    bool sequential = true;
    // Each inner list is a hit of its own, so a move with a left and a right list can count twice
    // in one analysis.
    std::vector<std::vector<std::string>> tagLists;
};

// Gives the matching rule for a move. Sequential tags are listed oldest first: a squat is
// chestDown and then chestUp, within a window of 5.
Rule RuleOf(FitnessMoveType type) {
    switch (type) {
    case FitnessMoveType::WalkWithArmSwing:
        return {1, true, {{"leftWristUp", "leftWristDown"}, {"rightWristUp", "rightWristDown"}}};
    case FitnessMoveType::JumpingJacks: return {1, false, {{"leftWristUp", "rightWristUp"}}};
    case FitnessMoveType::Running: return {0.5, true, {{"bodyUp", "bodyDown"}}};
    case FitnessMoveType::HighKnee:
        return {1, true, {{"leftKneeToHipUp", "leftKneeToHipDown"}, {"rightKneeToHipUp", "rightKneeToHipDown"}}};
    case FitnessMoveType::Squat: return {5, true, {{"chestDown", "chestUp"}}};
    case FitnessMoveType::JumpComb: return {2, false, {{"leftWristDown", "rightWristDown"}}};
    case FitnessMoveType::Punch:
        return {1,
                true,
                {{"leftWristToShoulderDisInc", "leftWristToShoulderDisDec"}, {"rightWristToShoulderDisInc", "rightWristToShoulderDisDec"}}};
    case FitnessMoveType::JumpRope: return {0.5, true, {{"bodyUp", "bodyDown"}}};
    case FitnessMoveType::Jump: return {1, true, {{"bodyUp", "bodyDown"}}};
    case FitnessMoveType::SquatJump: return {1, true, {{"bodyDown", "bodyUp"}}};
    }
    // A value outside the enum gets a rule without tag lists, which UpdateAnalysis treats as
    // nothing to detect.
    return {};
}

}  // namespace

// Sets up the emitters whose tags RuleOf expects for the same type. The small lambdas differ only
// in the emitter class they create, and each passes on the shared pool. When a move is added, both
// switches need a case with identical tags.
FitnessMoveAnalyzer::FitnessMoveAnalyzer(FitnessMoveType type) : targetType(type) {
    auto node = [this](const char* tag, int index, D direction, double threshold) {
        eventEmitters.push_back(std::make_unique<FitnessMoveNodeEventEmitter>(eventPool, tag, index, direction, threshold));
    };
    auto multi = [this](const char* tag, const std::vector<int>& nodes, D direction, double threshold) {
        eventEmitters.push_back(std::make_unique<FitnessMoveMultiNodeEventEmitter>(eventPool, tag, nodes, direction, threshold));
    };
    auto offset = [this](const char* tag, int node1, int node2, D direction, double threshold) {
        eventEmitters.push_back(std::make_unique<FitnessMoveTwoNodeOffsetEventEmitter>(eventPool, tag, node1, node2, direction, threshold));
    };
    auto distance = [this](const char* tag, int node1, int node2, V direction, double threshold) {
        eventEmitters.push_back(std::make_unique<FitnessMoveTwoNodeDistanceEventEmitter>(eventPool, tag, node1, node2, direction, threshold));
    };
    switch (type) {
    case FitnessMoveType::WalkWithArmSwing:
        node("leftWristUp", 7, D::Up, 7);
        node("rightWristUp", 4, D::Up, 7);
        node("leftWristDown", 7, D::Down, 7);
        node("rightWristDown", 4, D::Down, 7);
        break;
    case FitnessMoveType::JumpingJacks:
        node("leftWristUp", 7, D::Up, 10);
        node("rightWristUp", 4, D::Up, 10);
        break;
    case FitnessMoveType::Running:
        multi("bodyUp", kUpperBodyAndHips, D::Up, 6);
        multi("bodyDown", kUpperBodyAndHips, D::Down, 6);
        break;
    case FitnessMoveType::HighKnee:
        // Watches one node relative to another rather than its place in the image, as the other
        // moves based on single nodes do.
        offset("leftKneeToHipUp", 11, 12, D::Up, 5);
        offset("rightKneeToHipUp", 8, 9, D::Up, 5);
        offset("leftKneeToHipDown", 11, 12, D::Down, 5);
        offset("rightKneeToHipDown", 8, 9, D::Down, 5);
        break;
    case FitnessMoveType::Squat:
        node("chestUp", 1, D::Up, 10);
        node("chestDown", 1, D::Down, 10);
        break;
    case FitnessMoveType::JumpComb:
        node("leftWristDown", 7, D::Down, 10);
        node("rightWristDown", 4, D::Down, 10);
        break;
    case FitnessMoveType::Punch:
        // Each arm needs both directions, because a punch counts only once the distance has grown
        // and then shrunk again.
        distance("leftWristToShoulderDisInc", 5, 7, V::Increase, 5);
        distance("rightWristToShoulderDisInc", 2, 4, V::Increase, 5);
        distance("leftWristToShoulderDisDec", 5, 7, V::Decrease, 5);
        distance("rightWristToShoulderDisDec", 2, 4, V::Decrease, 5);
        break;
    case FitnessMoveType::JumpRope:
        multi("bodyUp", kUpperBody, D::Up, 8);
        multi("bodyDown", kUpperBody, D::Down, 8);
        break;
    case FitnessMoveType::Jump:
        multi("bodyUp", kUpperBodyAndHips, D::Up, 36);
        multi("bodyDown", kUpperBodyAndHips, D::Down, 36);
        break;
    case FitnessMoveType::SquatJump:
        multi("bodyDown", kUpperBodyAndHips, D::Down, 36);
        // The upward threshold is three times the downward one, so a small rise after the squat
        // does not produce bodyUp.
        multi("bodyUp", kUpperBodyAndHips, D::Up, 108);
        break;
    }
}

// Passes one clock to the scale history and the pool, so that both measure age from the same
// moment.
void FitnessMoveAnalyzer::UpdateCurrentFrameTime(double t) {
    curFrameTime = t;
    ppiHistory.UpdateCurrentFrameTime(t);
    eventPool->UpdateCurrentFrameTime(t);
}

void FitnessMoveAnalyzer::UpdatePose(const Pose& pose, double t) {
    // Added before the loop so that the average handed to the emitters can take in this pose's
    // scale.
    ppiHistory.AddNewVal(pose.pixelsPerInch, t);
    for (const auto& emitter : eventEmitters) {
        // The scale goes in ahead of the pose, so each emitter judges the pose with the current
        // value.
        emitter->UpdatePixelPerInch(ppiHistory.AvgValue(-1));
        emitter->UpdatePose(pose, t);
    }
}

void FitnessMoveAnalyzer::UpdateAnalysis() {
    // Looked up on each call from targetType, whereas the emitters were fixed at construction.
    // Changing targetType later would leave a rule whose tags those emitters may not produce.
    const Rule rule = RuleOf(targetType);
    if (rule.tagLists.empty()) {
        analyzingEventsForDebugging.clear();
        return;
    }
    // A local copy, so the matching below works on one fixed set of events. Both search functions
    // depend on it being ordered newest first.
    const std::vector<FitnessMoveEvent> events = eventPool->GetEvents(rule.window, 0);
    std::vector<std::int32_t> consumed;
    for (const auto& tags : rule.tagLists) {
        const std::vector<std::int32_t> hit =
            rule.sequential ? FindLastHitOfSequentialEvents(tags, events) : FindLastHitOfAllEvents(tags, events);
        if (hit.empty()) continue;
        // Listeners run at this point, while the matched events are still in the pool. A listener
        // must not call UpdateAnalysis, since it would find the same events again.
        FitnessMoveDetected();
        consumed.insert(consumed.end(), hit.begin(), hit.end());
    }
    // Holds the events as they were matched, including those about to be removed.
    analyzingEventsForDebugging = events;
    // Without the removal the next analysis would count the same repetition again. Events that
    // took no part in a hit stay and can complete a later one.
    if (!consumed.empty()) eventPool->RemoveEvents(consumed);
}

void FitnessMoveAnalyzer::FitnessMoveDetected() {
    // Raised before the event is sent, so a listener that reads moveCount sees the new total.
    moveCount += 1;
    FitnessMoveDetection detection;
    detection.type = targetType;
    captureDetection.Invoke(detection);
}

std::vector<std::int32_t> FitnessMoveAnalyzer::FindLastHitOfSequentialEvents(const std::vector<std::string>& tags,
                                                                             const std::vector<FitnessMoveEvent>& events) {
    // With no tags, current would start at -1 and index outside the list.
    if (tags.empty()) return {};
    std::vector<std::int32_t> ids;
    // Starts with the last tag, because the events run from newest to oldest.
    int current = static_cast<int>(tags.size()) - 1;
    for (const FitnessMoveEvent& evt : events) {
        // Events that do not fit are skipped and do not break the match. For bodyUp, bodyDown and
        // the events up 6, down 5, up 4, the first is passed over and the result is 5, 4.
        if (evt.tag != tags[static_cast<std::size_t>(current)]) continue;
        ids.push_back(evt.id);
        if (--current < 0) return ids;
    }
    // The events ran out before the first tag was reached, so the ids gathered so far are dropped
    // and nothing is consumed.
    return {};
}

std::vector<std::int32_t> FitnessMoveAnalyzer::FindLastHitOfAllEvents(const std::vector<std::string>& tags,
                                                                      const std::vector<FitnessMoveEvent>& events) {
    std::vector<std::int32_t> ids;
    for (const std::string& tag : tags) {
        // The first match is the newest one, given the order of the events. Each tag searches from
        // the start again, which is why the order between tags does not matter.
        const auto found = std::find_if(events.begin(), events.end(), [&](const FitnessMoveEvent& evt) { return evt.tag == tag; });
        // One missing tag discards the ids already found: a left wrist event alone stays in the
        // pool until the right one arrives or it falls out of the window.
        if (found == events.end()) return {};
        ids.push_back(found->id);
    }
    return ids;
}

}  // namespace Lumo
