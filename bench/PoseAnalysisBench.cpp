// Per-frame pose analysis of the building blocks: one comparison of two 18-node poses (target:
// under 5 us) and the movement detectors of two players on one detection (target: under 20 us).
#include "buildingblocks/posecompare/PoseComparison.h"
#include "buildingblocks/posemotion/PoseMovementDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Fizzmoor::Common;

// Nodes 4 and 7 are the ones that swing: they move down by swing times 30 pixels, or up for a
// negative swing, while every x stays fixed. With a swing of 0.4 they go from y 135 to 147.
// offsetX shifts the whole figure sideways.
std::shared_ptr<Lumo::Pose> StandingPose(int offsetX, double swing) {
    const int pixels[18][2] = {{100, 60}, {100, 85}, {80, 85}, {70, 110}, {65, 135}, {120, 85},
                               {130, 110}, {135, 135}, {90, 140}, {88, 175}, {87, 210}, {110, 140},
                               {112, 175}, {113, 210}, {96, 56}, {104, 56}, {92, 58}, {108, 58}};
    auto pose = std::make_shared<Lumo::Pose>();
    pose->pixelsPerInch = 2.5;
    for (size_t i = 0; i < 18; ++i) {
        Lumo::PoseNode& node = *pose->nodes[i];
        node.x = pixels[i][0] + offsetX;
        // Rounding to the nearest pixel treats swings up and down alike: 11.7 becomes 12 and -11.7
        // becomes -12.
        node.y = pixels[i][1] + static_cast<int>(std::lround(swing * (i == 4 || i == 7 ? 30 : 0)));
        node.confidence = 0.9f;
        node.isDetected = true;
    }
    return pose;
}

void BM_PoseComparison(benchmark::State& state) {
    PoseComparison::NodePositions target;
    const std::shared_ptr<Lumo::Pose> reference = StandingPose(0, 1.0);
    for (size_t i = 0; i < 18; ++i) {
        // The target is stored relative to the chest in pixels, with y negated because image rows
        // grow downwards: a node 80 pixels below the chest gets a y of -80.
        target[i] = {static_cast<float>(reference->nodes[i]->x - reference->Chest().x),
                     -static_cast<float>(reference->nodes[i]->y - reference->Chest().y)};
    }
    PoseComparison comparison;
    comparison.RegisterTarget(target);
    // Built before the loop, so its cost is not timed. Its swinging nodes sit 12 pixels down
    // against the reference's 30, so the two poses really differ.
    const std::shared_ptr<Lumo::Pose> candidate = StandingPose(3, 0.4);
    for (auto _ : state) {
        comparison.SetCandidate(*candidate);
        // Keeps the compiler from dropping a score that nothing else reads.
        benchmark::DoNotOptimize(comparison.overallScore());
    }
}
BENCHMARK(BM_PoseComparison);

// Two players, each watched on both wrists in both directions of both axes (eight rolling
// calculators) and by one relative detector, on a detection whose wrists swing.
void BM_MovementDetectorsTwoPlayers(benchmark::State& state) {
    // Ends up with ten detectors: four for each player from the loops over wrist and direction,
    // plus one relative detector each.
    std::vector<std::unique_ptr<PoseMovementDetector>> detectors;
    for (CustomLabel::Key player : {CustomLabel::Key::Player1, CustomLabel::Key::Player2}) {
        for (CustomLabel::Key wrist : {CustomLabel::Key::LeftWrist, CustomLabel::Key::RightWrist}) {
            for (MeasurementDirection direction : {MeasurementDirection::Vertical, MeasurementDirection::Horizontal}) {
                auto event = std::make_shared<RBEvent>("move");
                event->targetPoseLabels = {player, wrist};
                event->measurementDirection = direction;
                event->horizontalDistance = 0.2f;
                event->verticalDistance = 0.2f;
                detectors.push_back(std::make_unique<PoseMovementDetector>(event));
            }
        }
        auto relative = std::make_shared<RBEvent>("apart");
        relative->targetPoseLabels = {player, CustomLabel::Key::LeftWrist};
        relative->relativeToPoseLabels = {CustomLabel::Key::Chest};
        relative->measurementDirection = MeasurementDirection::Horizontal;
        relative->horizontalDistance = 0.3f;
        detectors.push_back(std::make_unique<PoseMovementDetector>(relative));
    }
    int64_t signals = 0;
    for (const auto& detector : detectors) {
        detector->emitEvent.Subscribe([&signals](const PoseMovementDetector::Unit&) { ++signals; });
    }
    double time = 0.0;
    int frame = 0;
    for (auto _ : state) {
        // The detection and both poses are built anew inside the timed loop, so their allocation
        // is part of the reported time.
        Lumo::PoseDetection detection;
        detection.frameSize = {320.0f, 240.0f};
        // One full swing takes about 15.7 frames, roughly half a second of simulated time. At
        // frame 4 the sine is almost 1, so the wrists are 30 pixels off their rest position.
        const double swing = std::sin(frame * 0.4);
        // The second player stands 140 pixels to the right and swings the opposite way. Its x runs
        // from 205 to 275, clear of the first player's 65 to 135 and inside the 320 pixel frame.
        detection.playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{
            std::make_shared<Lumo::PlayerPose>(StandingPose(0, swing), time, 0),
            std::make_shared<Lumo::PlayerPose>(StandingPose(140, -swing), time, 1)};
        for (const auto& detector : detectors) detector->HandlePoseDetection(detection);
        // Time is simulated at 30 frames a second, so the timestamps do not depend on how fast the
        // loop runs.
        time += 1.0 / 30.0;
        ++frame;
    }
    // A plain total over all iterations, not a rate, so it grows with the iteration count the
    // library picks.
    state.counters["signals"] = static_cast<double>(signals);
}
BENCHMARK(BM_MovementDetectorsTwoPlayers);

}  // namespace

BENCHMARK_MAIN();
