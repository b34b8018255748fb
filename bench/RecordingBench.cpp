// The session recording at 1280x720, 30 fps, with stereo sound, headless (SDL's offscreen and dummy
// audio drivers, Mesa's software rasteriser drawing on its own threads as the game runs it: the
// bench clears LP_NUM_THREADS, which the test runs set to 0, and names the rasteriser and its
// thread count in its context lines):
//
// BM_EncoderSpeed: ten seconds of Ded Uvuveda pictures and the listener's sound through one MP4
// writer as fast as it takes them; reported as a multiple of real time over all iterations
// (x_realtime: all the seconds encoded over all the time taken; x_realtime_slowest: the slowest
// iteration; target: at least 3).
//
// BM_RecordingWhileDedUvuvedaRuns: the Ded Uvuveda scene at the app's 60 Hz in real time for three
// minutes (JH_BENCH_SECONDS to change) while its scene-recording component records every second
// frame on the real-time clock, with the sound coming from the audio device's own thread, so the
// rolling recorder starts its second writer at 90 s and its third at 180 s. The game is played
// again whenever it ends; the recording goes on over the reloads' cameras. Reported per frame:
// the recording's own main-thread time (its frame hooks: the picture, the read-back, the
// commits; target under 1 ms, recording_ms_per_frame), the render, the main thread's frame
// (loop_ms), the wait for the GPU to finish the frame after it (gpu_wait_ms), the sum of the
// two (frame_ms, with its 95th percentile and worst frame), the CPU time of all the process's
// threads (process_cpu_ms_per_frame: the rasteriser's and the encoders' too); frames dropped in
// the run (target 0), the pictures committed, and the 1-minute load average at the run's end.
//
// BM_DedUvuvedaRunsWithoutRecording: the same run without the recording, for the frame the
// recording adds to (compare loop_ms and frame_ms: target within 1 ms).
//
// BM_DedUvuvedaRecordingInTurns: one run twice as long, recording and paused in turns every
// JH_BENCH_BLOCK_SECONDS (default 2); what each recording block adds to the paused block after
// it, as medians over the pairs (frame_ms_added, loop_ms_added). On a shared machine whose load
// changes from minute to minute, the close pairs weigh the load alike where the whole runs
// cannot.
//
// The three runs alternate JH_BENCH_ROUNDS times (default 1); at the end the bench prints, per
// round, what the recording adds to the frame, and the load average.

#include "bench/FrameTimes.h"
#include "bench/RasteriserThreads.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/AppPaths.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/FrameLoop.h"
#include "gameruntime/core/PartyGameCore.h"
#include "media/recording/RollingMP4Recorder.h"
#include "media/recordingcontrol/SceneRecordingManager.h"
#include "minigames/deduvuveda/RezOzovidaScene.h"
#include "platform/recording/MP4Writer.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;
using Fizzmoor::Common::SceneRecordingManager;

fs::path ScratchFolder() {
    fs::path folder = fs::temp_directory_path() / ("jh_recording_bench_" + std::to_string(::getpid()));
    setenv("JH_DATA_DIR", (folder / "data").c_str(), 1);
    setenv("JH_CACHE_DIR", (folder / "cache").c_str(), 1);
    return folder;
}

template <class T>
T Wait(engine::Task<T> task) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    auto forward = [](engine::Task<T> t, std::shared_ptr<std::promise<T>> p) -> engine::Task<void> {
        try {
            p->set_value(co_await t);
        } catch (...) {
            p->set_exception(std::current_exception());
        }
    };
    engine::Task<void> running = forward(std::move(task), promise);
    return future.get();
}

void LoadGame(engine::testing::TestEngine& test) {
    Fizzmoor::RezOzovida::RezOzovidaSceneSettings scene;
    scene.input.posesFile = Fizzmoor::RezOzovida::RezOzovidaScene::SwingRecordingPath();
    scene.placementSeed = 5;
    test.LoadScene([&](engine::Scene& built) { Fizzmoor::RezOzovida::RezOzovidaScene::Build(built, scene); });
}

void BM_EncoderSpeed(benchmark::State& state) {
    const fs::path folder = ScratchFolder();
    engine::Physics2D::ResetSettings();
    engine::testing::TestEngine test;
    engine::WindowSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.headless = true;
    engine::RenderSystem render(test.engine(), settings);
    LoadGame(test);
    test.RunFrames(180);
    // Ten seconds of the game's pictures, read back once; a tone as the sound.
    constexpr int kFrames = 300;
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < 30; ++i) {
        test.RunFrames(2);
        pictures.push_back(render.ReadCamera(*engine::Camera::main()).pixels);
    }
    std::vector<float> sound(1600 * 2, 0.1f);
    double encodedSeconds = 0.0;
    double takenSeconds = 0.0;
    double slowest = 0.0;
    for (auto _ : state) {
        platform::MP4Writer::Options options;
        options.folder = folder;
        options.maxQueuedFrames = kFrames;
        auto writer = std::make_shared<platform::MP4Writer>(1280, 720, 30.0f, 48000, 2, 2211840, 2, 96000, options);
        const auto start = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            const int64_t t = static_cast<int64_t>(i) * 1'000'000'000 / 30;
            writer->CommitFrame(pictures[static_cast<size_t>(i) % pictures.size()], t);
            writer->CommitSamples(sound, t);
        }
        std::string path = Wait(writer->FinishWriting());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double speed = (kFrames / 30.0) / seconds;
        slowest = slowest == 0.0 ? speed : std::min(slowest, speed);
        encodedSeconds += kFrames / 30.0;
        takenSeconds += seconds;
        fs::remove(path);
    }
    state.counters["x_realtime"] = takenSeconds > 0.0 ? encodedSeconds / takenSeconds : 0.0;
    state.counters["x_realtime_slowest"] = slowest;
    fs::remove_all(folder);
}

// How a Ded Uvuveda run records: all along, not at all, or in blocks of a few seconds, recording
// and paused in turn (paused, the recording does no work: its inputs are detached and its encoders
// idle).
enum class Recording { On, Off, InTurns };

// One run's figures, per frame, in milliseconds: the main thread's frame (loop), with the wait for
// the GPU after it (frame), and the recording's own main-thread time; for InTurns the medians of
// what each recording block adds to the paused block after it.
struct RunFigures {
    double frameMs = 0, loopMs = 0, recordingMs = 0;
    double frameAddedMs = 0, loopAddedMs = 0;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The CPU time of every thread of the process so far, in seconds.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// Runs the game at 60 Hz in real time for the bench's seconds (twice that when recording in
// turns, so that the recording's clock reaches as far), recording as `mode` says; the counters
// are per frame, in milliseconds of the main thread unless named otherwise.
void RunDedUvuveda(benchmark::State& state, Recording mode, RunFigures& figures) {
    const fs::path folder = ScratchFolder();
    const double benchSeconds = std::getenv("JH_BENCH_SECONDS") ? std::atof(std::getenv("JH_BENCH_SECONDS")) : 180.0;
    const double seconds = mode == Recording::InTurns ? 2 * benchSeconds : benchSeconds;
    const double blockSeconds = std::getenv("JH_BENCH_BLOCK_SECONDS") ? std::atof(std::getenv("JH_BENCH_BLOCK_SECONDS")) : 2.0;
    // The first frames of a block are not counted: the encoders catch up with or drain their
    // queues, the read-back starts or ends.
    constexpr double kSettleSeconds = 0.25;
    const bool record = mode != Recording::Off;
    engine::Physics2D::ResetSettings();
    engine::testing::TestEngine test;
    engine::WindowSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.headless = true;
    engine::RenderSystem render(test.engine(), settings);
    const bool audio = engine::AudioDevice::Open();

    // The bench's own recorder, kept across the game's reloads on an object that survives them.
    SceneRecordingManager* kept = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("BenchRecording");
        kept = &object.AddComponent<SceneRecordingManager>();
        engine::DontDestroyOnLoad(&object);
    });
    SceneRecordingManager& recording = *kept;
    recording.skipFrame = 1;
    auto attach = [&] {
        LoadGame(test);
        auto* core = test.scenes().FindFirst<PartyGameCore>(false);
        if (core) core->recordingManager = {};
        std::vector<engine::Ref<engine::Camera>> cameras;
        for (engine::Camera* camera : test.scenes().FindAll<engine::Camera>(false)) cameras.emplace_back(camera);
        recording.SetContentCameras(cameras);
        return core;
    };
    PartyGameCore* core = attach();

    int64_t frames = 0;
    int64_t recordedFrames = 0;  // frames with the recording on
    double recordingNs = 0.0;
    double renderNs = 0.0;  // the render system's hook
    double loopNs = 0.0;    // the frame on the main thread
    double gpuWaitNs = 0.0; // then waiting for the GPU to finish the frame after it
    jhbench::FrameTimes frameTimes;
    // InTurns: per block, the counted frames' loop and frame time.
    struct Block {
        bool recording = true;
        int64_t frames = 0;
        double loopNs = 0, frameNs = 0;
    };
    std::vector<Block> blocks;
    int64_t droppedFrames = 0;
    int64_t committed = 0;
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        if (record) {
            recording.StartRecordingIfNeeded({SceneRecordingManager::RecordingConfig::RecordingMode::Realtime, 30});
        }
        bool recordingNow = record;
        const auto start = Clock::now();
        auto next = start;
        auto last = start;
        auto blockStart = start;
        if (mode == Recording::InTurns) blocks.push_back({true});
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
            const auto frameStart = Clock::now();
            if (mode == Recording::InTurns && std::chrono::duration<double>(frameStart - blockStart).count() >= blockSeconds) {
                recordingNow = !recordingNow;
                if (recordingNow) {
                    recording.ResumeRecording();
                } else {
                    recording.PauseRecording();
                }
                blocks.push_back({recordingNow});
                blockStart = frameStart;
            }
            test.RunFrames(1, std::chrono::duration<double>(frameStart - last).count());
            const auto loopEnd = Clock::now();
            render.Finish();
            const auto frameEnd = Clock::now();
            const double loop = std::chrono::duration<double, std::nano>(loopEnd - frameStart).count();
            const double frame = std::chrono::duration<double, std::nano>(frameEnd - frameStart).count();
            loopNs += loop;
            gpuWaitNs += frame - loop;
            frameTimes.Add(frameEnd - frameStart);
            last = frameStart;
            if (mode == Recording::InTurns && std::chrono::duration<double>(frameStart - blockStart).count() >= kSettleSeconds) {
                Block& block = blocks.back();
                ++block.frames;
                block.loopNs += loop;
                block.frameNs += frame;
            }
            // The recording's frame hooks.
            for (const engine::HookTiming& timing : test.engine().loop().Timings()) {
                if (recordingNow && timing.name.starts_with("recording: ")) {
                    recordingNs += static_cast<double>(timing.lastNanoseconds);
                }
                if (timing.name == "render") renderNs += static_cast<double>(timing.lastNanoseconds);
            }
            ++frames;
            if (recordingNow) ++recordedFrames;
            if (!core || core->state.Value() == GameState::Ended) {
                // The recording keeps its recorder; the new scene's cameras take over at a resume.
                if (recordingNow) recording.PauseRecording();
                core = attach();
                if (recordingNow) recording.ResumeRecording();
            }
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        cpuSeconds += ProcessCpuSeconds() - cpuBefore;
        if (!record) continue;
        if (recording.sceneRecorder()) {
            committed = recording.sceneRecorder()->recorder->committedFrames();
        }
        engine::Task<void> stop = recording.StopRecordingIfNeeded("local_bench", Fizzmoor::Common::SessionFileManager::Location::Temp, false);
        while (!stop.IsCompleted()) {
            test.RunFrames(1);
            std::this_thread::yield();
        }
        droppedFrames = recording.droppedFrames();
    }
    const double perFrame = static_cast<double>(frames) * 1e6;
    figures.loopMs = loopNs / perFrame;
    figures.frameMs = (loopNs + gpuWaitNs) / perFrame;
    state.counters["render_ms"] = renderNs / perFrame;
    state.counters["loop_ms"] = figures.loopMs;
    state.counters["gpu_wait_ms"] = gpuWaitNs / perFrame;
    state.counters["frame_ms"] = figures.frameMs;
    state.counters["frame_p95_ms"] = frameTimes.PercentileMs(0.95);
    state.counters["frame_worst_ms"] = frameTimes.WorstMs();
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["process_cpu_ms_per_frame"] = cpuSeconds * 1e3 / static_cast<double>(std::max<int64_t>(frames, 1));
    if (record) {
        if (mode == Recording::InTurns) {
            std::vector<double> frameAdded, loopAdded;
            for (size_t i = 0; i + 1 < blocks.size(); ++i) {
                const Block& on = blocks[i];
                const Block& off = blocks[i + 1];
                if (!on.recording || on.frames == 0 || off.frames == 0) continue;
                frameAdded.push_back((on.frameNs / on.frames - off.frameNs / off.frames) / 1e6);
                loopAdded.push_back((on.loopNs / on.frames - off.loopNs / off.frames) / 1e6);
            }
            figures.frameAddedMs = Median(frameAdded);
            figures.loopAddedMs = Median(loopAdded);
            state.counters["frame_ms_added"] = figures.frameAddedMs;
            state.counters["loop_ms_added"] = figures.loopAddedMs;
            state.counters["block_pairs"] = static_cast<double>(frameAdded.size());
        }
        figures.recordingMs = recordedFrames > 0 ? recordingNs / (static_cast<double>(recordedFrames) * 1e6) : 0.0;
        state.counters["recording_ms_per_frame"] = figures.recordingMs;
        state.counters["committed_pictures"] = static_cast<double>(committed);
        state.counters["dropped_frames"] = static_cast<double>(droppedFrames);
    }
    state.counters["audio_device"] = audio ? 1 : 0;
    state.counters["load_average"] = LoadAverage();
    engine::AudioDevice::Close();
    fs::remove_all(folder);
}

int Rounds() {
    const char* text = std::getenv("JH_BENCH_ROUNDS");
    return text ? std::max(1, std::atoi(text)) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    jhbench::RasteriserThreads::DescribeInBenchOutput();
    benchmark::RegisterBenchmark("BM_EncoderSpeed", BM_EncoderSpeed)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    const int rounds = Rounds();
    // Per round: with the recording, without it, in turns.
    auto figures = std::make_shared<std::vector<std::array<RunFigures, 3>>>(static_cast<size_t>(rounds));
    for (int round = 0; round < rounds; ++round) {
        auto& row = (*figures)[static_cast<size_t>(round)];
        benchmark::RegisterBenchmark("BM_RecordingWhileDedUvuvedaRuns",
                                     [&row](benchmark::State& state) { RunDedUvuveda(state, Recording::On, row[0]); })
            ->Unit(benchmark::kSecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_DedUvuvedaRunsWithoutRecording",
                                     [&row](benchmark::State& state) { RunDedUvuveda(state, Recording::Off, row[1]); })
            ->Unit(benchmark::kSecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_DedUvuvedaRecordingInTurns",
                                     [&row](benchmark::State& state) { RunDedUvuveda(state, Recording::InTurns, row[2]); })
            ->Unit(benchmark::kSecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // What the recording adds to the frame, round by round: the two whole runs compared, and the
    // blocks in turns (the medians of their pairs).
    for (int round = 0; round < rounds; ++round) {
        const auto& row = (*figures)[static_cast<size_t>(round)];
        if (row[0].frameMs > 0 && row[1].frameMs > 0) {
            std::printf("round %d: the recording adds %.2f ms to the frame and %.2f ms to the main thread's loop "
                        "(whole runs: %.2f against %.2f ms); its own main-thread time %.2f ms\n",
                        round + 1, row[0].frameMs - row[1].frameMs, row[0].loopMs - row[1].loopMs, row[0].frameMs,
                        row[1].frameMs, row[0].recordingMs);
        }
        if (row[2].frameMs > 0) {
            std::printf("round %d: in turns the recording adds %.2f ms to the frame and %.2f ms to the loop; its own "
                        "main-thread time %.2f ms\n",
                        round + 1, row[2].frameAddedMs, row[2].loopAddedMs, row[2].recordingMs);
        }
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("load average at the end: %.2f, %.2f, %.2f\n", load[0], load[1], load[2]);
    return 0;
}
