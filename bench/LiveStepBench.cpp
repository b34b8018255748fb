// The whole live step from a camera with two people in view, pose networks at 4 threads: a camera
// thread delivers a 1280x720 picture (messi5.jpg of Debian's opencv-doc twice, side by side) 30
// times a second the way the V4L2 camera service does (stamped at delivery, newest picture in a
// one-picture slot, posted to the main thread), and the game's frame loop at 60 frames a second
// runs the camera provider, the detection manager and the top-down pose engine on a real clock.
// Reports camera frame to pose delivered (p50, p95, milliseconds), the part of it spent before the
// detection started (start_wait), the frames dropped while a detection was in flight and the
// frames run, with the loop paced as the game's was (Arg 0: it
// sleeps to the next paced frame) and as it is now (Arg 1: a camera picture or a pose result starts
// the next frame early). Needs the models (scripts/fetch-models) and opencv-doc; run from the
// repository root or set JH_SOURCE_DIR.

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/DetectionInputSetup.h"
#include "bodytracking/detection/PoseDetectionEngine.h"
#include "bodytracking/frames/RollingPercentiles.h"
#include "engine/async/Scheduler.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Application.h"
#include "platform/camera/ScriptedCameraService.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

using Clock = std::chrono::steady_clock;

// 1280x720 RGBA, bottom row first, with the photographed player twice (the second mirrored).
std::vector<uint8_t> TwoPeoplePicture() {
    const cv::Mat photo = cv::imread("/usr/share/doc/opencv-doc/examples/data/messi5.jpg");
    if (photo.empty()) return {};
    cv::Mat rgba, half, mirrored, pair, frame(720, 1280, CV_8UC4, cv::Scalar(40, 40, 40, 255));
    cv::cvtColor(photo, rgba, cv::COLOR_BGR2RGBA);
    cv::resize(rgba, half, cv::Size(640, 400), 0, 0, cv::INTER_AREA);
    cv::flip(half, mirrored, 1);
    cv::hconcat(half, mirrored, pair);
    pair.copyTo(frame(cv::Rect(0, 160, 1280, 400)));
    cv::flip(frame, frame, 0);
    return std::vector<uint8_t>(frame.datastart, frame.dataend);
}

// A camera service whose one camera delivers `picture` 30 times a second from its own thread,
// handed to the main thread as the V4L2 service hands its pictures.
class StillCameraService final : public platform::ScriptedCameraService {
public:
    explicit StillCameraService(std::vector<uint8_t> picture) : picture_(std::move(picture)) {
        cameras = {{"still", true, 0, 0}};
    }
    ~StillCameraService() override { Halt(); }

    bool Start(const std::string& uniqueId, FrameHandler handler) override {
        if (!ScriptedCameraService::Start(uniqueId, handler)) return false;
        handler_ = std::move(handler);
        scheduler_ = engine::Scheduler::Current();
        running_ = true;
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    void Stop(const std::string& uniqueId) override {
        Halt();
        ScriptedCameraService::Stop(uniqueId);
    }
    int64_t delivered() const { return delivered_; }

private:
    void Run() {
        auto next = Clock::now();
        while (running_) {
            next += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(next);
            const int64_t stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
            bool post = false;
            {
                std::lock_guard lock(mutex_);
                latest_ = picture_;
                stamp_ = stamp;
                fresh_ = true;
                post = !posted_;
                posted_ = true;
            }
            ++delivered_;
            if (!post) continue;
            scheduler_->Post([this] { Deliver(); });
            scheduler_->RequestEarlyFrame();
        }
    }
    void Deliver() {
        int64_t stamp = 0;
        {
            std::lock_guard lock(mutex_);
            posted_ = false;
            if (!fresh_) return;
            fresh_ = false;
            delivering_.swap(latest_);
            stamp = stamp_;
        }
        if (handler_ && running_) handler_(delivering_.data(), 1280, 720, stamp);
    }
    void Halt() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

    std::vector<uint8_t> picture_, latest_, delivering_;
    std::mutex mutex_;
    int64_t stamp_ = 0;
    bool fresh_ = false, posted_ = false;
    std::atomic<bool> running_{false};
    std::atomic<int64_t> delivered_{0};
    std::thread thread_;
    FrameHandler handler_;
    engine::Scheduler* scheduler_ = nullptr;
};

void BM_LiveStepTwoPeople(benchmark::State& state) {
    const bool early = state.range(0) != 0;
    std::vector<uint8_t> picture = TwoPeoplePicture();
    if (picture.empty()) {
        state.SkipWithError("messi5.jpg (opencv-doc) missing");
        return;
    }
    for (auto _ : state) {
        engine::EngineSettings settings;
        settings.manualClock = false;
        engine::testing::TestEngine test(settings);
        auto service = std::make_shared<StillCameraService>(picture);
        Lumo::CvDetectionManager* manager = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            Lumo::DetectionInputOptions options;
            options.cameraService = service;
            manager = &Lumo::AddDetectionManager(scene.CreateGameObject("detection"), options);
        });
        // Until the engine exists and both players are tracked, then ten seconds measured.
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
        auto nextFrame = Clock::now();
        const auto giveUp = nextFrame + std::chrono::seconds(60);
        int64_t frames = 0;
        Clock::time_point measureFrom{}, measureUntil{};
        int64_t droppedBefore = 0;
        // Camera delivery to the detection's start: the wait before inference, which the early frames cut.
        Lumo::RollingPercentiles startWait(1000);
        bool subscribed = false;
        while (true) {
            const auto frameStart = Clock::now();
            test.engine().RunFrame();
            ++frames;
            const auto& engineOfPose = manager && manager->coreDetector ? manager->coreDetector->poseEngine : nullptr;
            if (frameStart > giveUp) break;
            if (engineOfPose && !subscribed) {
                subscribed = true;
                manager->capturePoseDetection.Add([&startWait, pose = engineOfPose.get()](std::shared_ptr<Lumo::PoseDetection> detection) {
                    if (pose->cameraToPoseMs.count() > 0)
                        startWait.Add(pose->cameraToPoseMs.Last() - detection->runningTimeInSeconds * 1000.0);
                });
            }
            if (engineOfPose && measureFrom == Clock::time_point{}) {
                const auto detection = engineOfPose->lastPoseDetection;
                const bool both = detection && detection->GetPlayerPose(0) && detection->GetPlayerPose(1);
                if (both) {
                    measureFrom = Clock::now();
                    measureUntil = measureFrom + std::chrono::seconds(10);
                    engineOfPose->cameraToPoseMs.Clear();
                    startWait.Clear();
                    droppedBefore = engineOfPose->droppedFrameCount;
                    frames = 0;
                }
            }
            if (measureFrom != Clock::time_point{} && Clock::now() >= measureUntil) {
                state.counters["c2p_p50_ms"] = engineOfPose->cameraToPoseMs.Percentile(50);
                state.counters["c2p_p95_ms"] = engineOfPose->cameraToPoseMs.Percentile(95);
                state.counters["detections"] = static_cast<double>(engineOfPose->cameraToPoseMs.count());
                state.counters["start_wait_p50_ms"] = startWait.Percentile(50);
                state.counters["start_wait_p95_ms"] = startWait.Percentile(95);
                state.counters["dropped"] = static_cast<double>(engineOfPose->droppedFrameCount - droppedBefore);
                state.counters["frames_per_s"] = static_cast<double>(frames) / 10.0;
                break;
            }
            nextFrame += period;
            const auto now = Clock::now();
            if (nextFrame <= now) {
                nextFrame = now;
            } else if (!early) {
                std::this_thread::sleep_until(nextFrame);
            } else if (test.engine().scheduler().WaitForNextFrame(frameStart + period / 2, nextFrame)) {
                nextFrame = Clock::now();
            }
        }
        if (measureFrom == Clock::time_point{}) state.SkipWithError("the two players were not tracked (models missing?)");
    }
}

BENCHMARK(BM_LiveStepTwoPeople)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
