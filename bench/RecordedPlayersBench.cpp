// The picture that stands for the camera's while a pose recording is the input: two recorded
// players drawn into it (RecordedPlayersPicture::Draw, once per new detection), on the bundled
// 256 x 144 frame, and the per-frame check of the feed when nobody is tracked.

#include "bodytracking/records/PoseDetection.h"
#include "gameruntime/core/RecordedPlayersPicture.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// Nodes of a standing player of the bundled recordings, chest at x 77.
constexpr std::array<std::array<int, 2>, 14> kStanding{{{77, 34}, {77, 48}, {66, 49}, {63, 67}, {59, 84}, {88, 49}, {91, 67},
                                                        {95, 84}, {70, 81}, {67, 108}, {69, 134}, {84, 81}, {87, 108}, {84, 134}}};

std::shared_ptr<Lumo::PoseDetection> TwoPlayers(bool tracked) {
    auto detection = std::make_shared<Lumo::PoseDetection>();
    detection->frameSize = {256.0f, 144.0f};
    std::vector<std::shared_ptr<Lumo::PlayerPose>> players;
    for (int player = 0; player < 2; ++player) {
        auto pose = std::make_shared<Lumo::Pose>();
        for (std::size_t i = 0; i < kStanding.size(); ++i) {
            Lumo::PoseNode& node = *pose->nodes[i];
            node.x = kStanding[i][0] + 102 * player;
            node.y = kStanding[i][1];
            node.isDetected = tracked;
        }
        players.push_back(std::make_shared<Lumo::PlayerPose>(pose, 0.0, player));
    }
    detection->playerPoseByPlayerIndex = players;
    return detection;
}

void BM_DrawTwoRecordedPlayers(benchmark::State& state) {
    const auto detection = TwoPlayers(true);
    Fizzmoor::Common::RecordedPlayersPicture picture;
    for (auto _ : state) benchmark::DoNotOptimize(picture.Draw(*detection));
}

void BM_NobodyTracked(benchmark::State& state) {
    const auto detection = TwoPlayers(false);
    Fizzmoor::Common::RecordedPlayersPicture picture;
    for (auto _ : state) benchmark::DoNotOptimize(picture.Draw(*detection));
}

BENCHMARK(BM_DrawTwoRecordedPlayers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NobodyTracked)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
