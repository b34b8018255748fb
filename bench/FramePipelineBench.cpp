// Main-thread cost per camera frame of the camera hand-off for a 1280x720 frame: parking the buffer,
// the copy out of the slot, the preview upload and the process-frame crop, resize to 256x144 and
// flip (target under 2 ms). The synthetic camera delivers on its own thread, outside the timing.

#include <benchmark/benchmark.h>

#include "bodytracking/frames/CameraFrameProvider.h"
#include "bodytracking/frames/OrientationUtil.h"
#include "bodytracking/frames/TransientFrameViewportAdjustment.h"
#include "engine/testing/TestEngine.h"
#include "platform/camera/ScriptedCameraService.h"
#include "platform/camera/SyntheticCamera.h"

#include <memory>

namespace {

using platform::SyntheticCamera;

struct Pipeline {
    engine::testing::TestEngine test;
    Lumo::CameraFrameProvider* provider = nullptr;
    int frames = 0;

    explicit Pipeline(bool cropped) {
        SyntheticCamera::Reset();
        TrovaCameraBridgeApi::Use(&SyntheticCamera::Api());
        Lumo::OrientationUtil::SetScreenOrientation(3);
        test.LoadScene([&](engine::Scene& scene) {
            provider = &scene.CreateGameObject("camera").AddComponent<Lumo::CameraFrameProvider>();
            provider->frameResConfig = std::make_shared<Lumo::ProcessFrameResConfig>();
            provider->useTrovaCamera = std::make_shared<Lumo::ConfigurableBool>();
            provider->useTrovaCamera->value = true;
            provider->cameraService = std::make_shared<platform::ScriptedCameraService>();
            provider->viewport = std::make_shared<Lumo::FrameViewport>();
            if (cropped) {
                auto zoom = std::make_shared<Lumo::TransientFrameViewportAdjustment>();
                zoom->SetValue({0.0f, 0.0f, 1.4f});
                provider->viewport->AddAdjustment(zoom);
            }
            provider->captureProcessFrame.Add([this](const cv::Mat& frame) {
                benchmark::DoNotOptimize(frame.data);
                ++frames;
            });
        });
        test.RunFrames(1);
    }
    ~Pipeline() {
        TrovaCameraBridgeApi::Use(nullptr);
    }
};

void RunPipeline(benchmark::State& state, bool cropped) {
    Pipeline pipeline(cropped);
    for (auto _ : state) {
        state.PauseTiming();
        SyntheticCamera::Deliver(1);
        state.ResumeTiming();
        // The first frame parks the buffer, the second copies and processes it.
        pipeline.test.RunFrames(2);
    }
    if (pipeline.frames != static_cast<int>(state.iterations())) state.SkipWithError("a camera frame was not processed");
    state.counters["process_frames"] = pipeline.frames;
}

void BM_CameraFrame1280x720(benchmark::State& state) { RunPipeline(state, false); }
BENCHMARK(BM_CameraFrame1280x720)->Unit(benchmark::kMillisecond);

void BM_CameraFrame1280x720Cropped(benchmark::State& state) { RunPipeline(state, true); }
BENCHMARK(BM_CameraFrame1280x720Cropped)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
