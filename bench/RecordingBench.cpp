// The session recording at 1280x720, 30 fps, with stereo sound, headless (SDL's offscreen and dummy
// audio drivers, Mesa's software rasteriser drawing on its own threads as the game runs it: the
// bench clears LP_NUM_THREADS, which the test runs set to 0, and names the rasteriser in its
// context lines):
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
// (loop_ms), the wait for the GPU to finish the frame after it (gpu_wait_ms) and the sum of the
// two (frame_ms); frames dropped in the run (target 0) and the pictures committed.
//
// BM_DedUvuvedaRunsWithoutRecording: the same run without the recording, for the frame the
// recording adds to (compare loop_ms and frame_ms: target within 1 ms). The two runs alternate
// JH_BENCH_ROUNDS times (default 1), so that a busy machine weighs on both alike.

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
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// Runs the game at 60 Hz in real time for the bench's seconds, recording when `record`; the
// counters are per frame, in milliseconds of the main thread unless named otherwise.
void RunDedUvuveda(benchmark::State& state, bool record) {
    const fs::path folder = ScratchFolder();
    const double seconds = std::getenv("JH_BENCH_SECONDS") ? std::atof(std::getenv("JH_BENCH_SECONDS")) : 180.0;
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
    double recordingNs = 0.0;
    double renderNs = 0.0;  // the render system's hook
    double loopNs = 0.0;    // the frame on the main thread
    double gpuWaitNs = 0.0; // then waiting for the GPU to finish the frame
    int64_t droppedFrames = 0;
    int64_t committed = 0;
    std::string path;
    for (auto _ : state) {
        if (record) {
            recording.StartRecordingIfNeeded({SceneRecordingManager::RecordingConfig::RecordingMode::Realtime, 30});
        }
        const auto start = Clock::now();
        auto next = start;
        auto last = start;
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
            const auto frameStart = Clock::now();
            test.RunFrames(1, std::chrono::duration<double>(frameStart - last).count());
            const auto loopEnd = Clock::now();
            render.Finish();
            loopNs += std::chrono::duration<double, std::nano>(loopEnd - frameStart).count();
            gpuWaitNs += std::chrono::duration<double, std::nano>(Clock::now() - loopEnd).count();
            last = frameStart;
            // The recording's frame hooks.
            for (const engine::HookTiming& timing : test.engine().loop().Timings()) {
                if (timing.name.starts_with("recording: ")) recordingNs += static_cast<double>(timing.lastNanoseconds);
                if (timing.name == "render") renderNs += static_cast<double>(timing.lastNanoseconds);
            }
            ++frames;
            if (!core || core->state.Value() == GameState::Ended) {
                // The recording keeps its recorder; the new scene's cameras take over at a resume.
                if (record) recording.PauseRecording();
                core = attach();
                if (record) recording.ResumeRecording();
            }
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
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
    state.counters["render_ms"] = renderNs / perFrame;
    state.counters["loop_ms"] = loopNs / perFrame;
    state.counters["gpu_wait_ms"] = gpuWaitNs / perFrame;
    state.counters["frame_ms"] = (loopNs + gpuWaitNs) / perFrame;
    state.counters["frames"] = static_cast<double>(frames);
    if (record) {
        state.counters["recording_ms_per_frame"] = recordingNs / perFrame;
        state.counters["committed_pictures"] = static_cast<double>(committed);
        state.counters["dropped_frames"] = static_cast<double>(droppedFrames);
    }
    state.counters["audio_device"] = audio ? 1 : 0;
    engine::AudioDevice::Close();
    fs::remove_all(folder);
}

void BM_RecordingWhileDedUvuvedaRuns(benchmark::State& state) { RunDedUvuveda(state, true); }
// The same game without a recording: the frame the recording adds to.
void BM_DedUvuvedaRunsWithoutRecording(benchmark::State& state) { RunDedUvuveda(state, false); }

int Rounds() {
    const char* text = std::getenv("JH_BENCH_ROUNDS");
    return text ? std::max(1, std::atoi(text)) : 1;
}

// The renderer's own description, made once with a context like the benches' own.
std::string RendererDescription() {
    engine::testing::TestEngine test;
    engine::WindowSettings settings;
    settings.width = 64;
    settings.height = 36;
    settings.headless = true;
    engine::RenderSystem render(test.engine(), settings);
    return render.window().description();
}

}  // namespace

int main(int argc, char** argv) {
    // The rasteriser as the game runs it: on its own threads, however the caller's environment
    // (the test runs set 0) asks for it.
    const char* asked = std::getenv("LP_NUM_THREADS");
    const std::string cleared = asked ? std::string(" (LP_NUM_THREADS=") + asked + " cleared)" : "";
    unsetenv("LP_NUM_THREADS");
    benchmark::AddCustomContext("renderer", RendererDescription());
    benchmark::AddCustomContext("rasteriser threads", "the software rasteriser's own default, as the game runs it" + cleared);
    benchmark::RegisterBenchmark("BM_EncoderSpeed", BM_EncoderSpeed)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    for (int round = 0; round < Rounds(); ++round) {
        benchmark::RegisterBenchmark("BM_RecordingWhileDedUvuvedaRuns", BM_RecordingWhileDedUvuvedaRuns)
            ->Unit(benchmark::kSecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_DedUvuvedaRunsWithoutRecording", BM_DedUvuvedaRunsWithoutRecording)
            ->Unit(benchmark::kSecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
