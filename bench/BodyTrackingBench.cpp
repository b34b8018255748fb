// Pose decoding of two people on 32 x 18 network maps (a 256 x 144 input; target under 0.5 ms)
// and tracking two measured poses into two player slots (target under 20 microseconds).

#include <benchmark/benchmark.h>

#include "bodytracking/pose/PlayerTrackingUtils.h"
#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/pose/TrovaPoseDecoder.h"
#include "bodytracking/pose/tests/PoseMapFixtures.h"

namespace {

using Lumo::testing::StandingPerson;

void BM_DecodeTwoPeople32x18(benchmark::State& state) {
    const std::vector<Lumo::testing::PersonCells> people = {StandingPerson(8), StandingPerson(24)};
    // Both sets of maps are made once, before the loop, so the timing covers the decoding alone.
    // The input size is eight times the map size each way: 32 x 8 = 256 and 18 x 8 = 144.
    const cv::Mat nodes = Lumo::testing::NodeMaps(people, 32, 18);
    const cv::Mat pafs = Lumo::testing::PafMaps(people, 32, 18);
    Lumo::TrovaPoseDecoder decoder;
    for (auto _ : state) {
        Lumo::PoseResult result = decoder.DecodePose(nodes, pafs, {256, 144});
        // A decode that finds more or fewer than two people marks the run as failed, so its time
        // can't pass for that of the full job.
        if (result.poses.size() != 2) state.SkipWithError("expected two people");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DecodeTwoPeople32x18)->Unit(benchmark::kMicrosecond);

void BM_TrackTwoPosesIntoTwoSlots(benchmark::State& state) {
    const std::vector<Lumo::testing::PersonCells> people = {StandingPerson(8), StandingPerson(24)};
    Lumo::TrovaPoseDecoder decoder;
    Lumo::PoseResult decoded = decoder.DecodePose(Lumo::testing::NodeMaps(people, 32, 18),
                                                  Lumo::testing::PafMaps(people, 32, 18), {256, 144});
    // Decoding and this step happen once, untimed; each iteration then selects from the same two
    // poses.
    Lumo::PoseUtils::PopulatePoses(decoded.poses);
    const glm::vec2 frameSize(256, 144);
    const Lumo::PlayerTrackingConfig config;
    // The flows live outside the loop and carry their state from one iteration to the next, so
    // apart from the first update the timing is of players already being tracked.
    auto flows = Lumo::PlayerTrackingUtils::CreatePlayerPoseFlows(2, std::nullopt);
    double frameTime = 0;
    for (auto _ : state) {
        // Time moves on by a thirtieth of a second per iteration, whatever the real speed, so each
        // update is later than the last: 30 iterations make one second of tracking.
        frameTime += 1.0 / 30;
        const auto valid = Lumo::PlayerTrackingUtils::SelectValidPoses(decoded.poses, frameSize);
        auto players = Lumo::PlayerTrackingUtils::TrackPosesAndUpdateFlows(flows, valid, frameSize, frameTime, config);
        if (!players[0] || !players[1]) state.SkipWithError("expected both slots filled");
        benchmark::DoNotOptimize(players);
    }
}
BENCHMARK(BM_TrackTwoPosesIntoTwoSlots)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
