// Fitness-move analysis of one engine frame for two players (target: under 50 µs): the two
// players' engines fed the jumping-jack recording's poses, one frame per iteration, looping.
// Reads assets/poses under $JH_SOURCE_DIR or the current directory.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bodytracking/detection/PoseRecording.h"
#include "bodytracking/fitness/FitnessMoveEngine.h"
#include "bodytracking/records/PoseDetection.h"

namespace {

void BM_FitnessAnalysisTwoPlayers(benchmark::State& state) {
    const char* root = std::getenv("JH_SOURCE_DIR");
    const auto type = static_cast<Lumo::FitnessMoveType>(state.range(0));
    Lumo::PoseRecording recording;
    try {
        recording = Lumo::PoseRecording::Load(std::string(root ? root : ".") + "/assets/poses/two-players-jumping-jacks.json");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::vector<std::shared_ptr<Lumo::PoseDetection>> detections;
    for (std::size_t i = 0; i < recording.frames.size(); ++i) detections.push_back(recording.MakeDetection(i, recording.frames[i].frameTime));
    Lumo::FitnessMoveEngine first(type, 0);
    Lumo::FitnessMoveEngine second(type, 1);
    std::size_t frame = 0;
    double t = 0;
    for (auto _ : state) {
        const auto& detection = detections[frame];
        t += 1.0 / 30;
        // Each loop of the recording continues in time.
        detection->GetPlayerPose(0)->frameTime = t;
        detection->GetPlayerPose(1)->frameTime = t;
        first.Process(t, detection->GetPlayerPose(0).get());
        second.Process(t, detection->GetPlayerPose(1).get());
        frame = (frame + 1) % detections.size();
    }
    benchmark::DoNotOptimize(first.analyzer.moveCount + second.analyzer.moveCount);
}

// JumpingJacks (node emitters) and Running (six-node emitters).
BENCHMARK(BM_FitnessAnalysisTwoPlayers)->Arg(1)->Arg(2)->ArgName("type")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
