/*
 * Collects performance figures from two sources. OnFrame samples rendering rate, slow frames and
 * memory while tracking is on, whereas HandlePoseResult is driven by detection events and keeps
 * its averages up to date even when tracking is off, holding back only the extremes. OnStarted
 * subscribes to the detections and OnDestroyed unsubscribes.
 */
#include "gameruntime/sessions/MetricsTracker.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/base/Log.h"
#include "engine/time/Time.h"

#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

namespace Fizzmoor::Common {
namespace {

constexpr double kBytesPerMiB = 1048576.0;

// Halves to even, as the rates are reported.
int RoundRate(double value) {
    // A tie goes to the even neighbour in the default rounding mode: 60.5 gives 60 and 61.5 gives
    // 62. NaN and infinity become 0, because converting them to int is undefined.
    return std::isfinite(value) ? static_cast<int>(std::nearbyint(value)) : 0;
}

void TakeExtremes(int value, int& minimum, int& maximum) {
    // -1 marks an extreme with no measure yet, so a first value of 58 sets both to 58; a later 61
    // then raises only the maximum.
    if (minimum == -1 || value < minimum) minimum = value;
    if (maximum == -1 || value > maximum) maximum = value;
}

}  // namespace

void MetricsTracker::OnStarted() {
    if (Lumo::CvDetectionManager* manager = detectionManager.get()) {
        poseHandle_ = manager->capturePoseDetection.Add(
            [this](std::shared_ptr<Lumo::PoseDetection> detection) { HandlePoseResult(detection); }, this);
        // Remembers the manager actually subscribed to, so OnDestroyed removes the handle from
        // that one even if detectionManager has been changed since.
        subscribed_ = manager;
    } else {
        engine::LogWarning("MetricsTracker: no detection manager; the detection rate is not measured");
    }
    if (!renderingFPS) engine::LogWarning("MetricsTracker: no frame-rate readout; the rendering rate is not measured");
    if (showLog) {
        // A zero or negative interval falls back to 5 seconds.
        const double interval = logInterval > 0 ? logInterval : 5;
        InvokeRepeating(kLogInvoke, interval, interval);
    }
}

void MetricsTracker::OnDestroyed() {
    if (Lumo::CvDetectionManager* manager = subscribed_.get()) manager->capturePoseDetection.Remove(poseHandle_);
    subscribed_.reset();
}

void MetricsTracker::OnFrame() {
    if (!isTracking) return;
    if (PerfStats* stats = renderingFPS.get()) {
        averageRenderingFPS = RoundRate(stats->lastFpsAvg);
        // The readout has no average before its first interval; 0 then is no measure.
        if (averageRenderingFPS > 0) TakeExtremes(averageRenderingFPS, minRenderingFPS, maxRenderingFPS);
    }
    // Unscaled time keeps slowed or paused game time from distorting the count. A long frame adds
    // one, however long it was.
    if (engine::Time::unscaledDeltaTime() > kDroppedFrameSeconds) ++droppedFrames;
    const double now = engine::Time::realtimeSinceStartup();
    // The next read time starts at 0, so the first tracked frame reads memory at once.
    if (now >= nextMemoryRead_) {
        nextMemoryRead_ = now + kMemoryReadSeconds;
        ReadMemory();
    }
}

void MetricsTracker::ReadMemory() {
    // Resident and virtual size of the process, and the heap in use.
    std::ifstream statm("/proc/self/statm");
    long long pagesVirtual = 0;
    long long pagesResident = 0;
    // The first two fields of statm are total and resident size in pages: 25600 pages of 4096
    // bytes make 100 MiB. If the read fails, the previous figures stay.
    if (statm >> pagesVirtual >> pagesResident) {
        const double page = static_cast<double>(sysconf(_SC_PAGESIZE));
        allocatedRam = static_cast<float>(static_cast<double>(pagesResident) * page / kBytesPerMiB);
        reservedRam = static_cast<float>(static_cast<double>(pagesVirtual) * page / kBytesPerMiB);
    }
    const struct mallinfo2 heap = mallinfo2();
    // Large blocks that malloc maps separately are counted in hblkhd, not in uordblks, so the two
    // are added.
    managedRam = static_cast<float>(static_cast<double>(heap.uordblks + heap.hblkhd) / kBytesPerMiB);
}

void MetricsTracker::HandlePoseResult(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    if (!detection) return;
    frameWidth = RoundRate(detection->frameSize.x);
    frameHeight = RoundRate(detection->frameSize.y);
    const double running = detection->runningTimeInSeconds;
    // A broken time must not poison the sample.
    if (std::isfinite(running) && running >= 0.0) {
        detectionIntervalFrameCount += 1.0f;
        elapsedTime += static_cast<float>(running);
    }
    // With an interval of 5 and detections of 0.0625 s, 80 of them sum to exactly 5 and do not
    // close the sample. The 81st brings 5.0625 s, giving 81 / 5.0625 = 16 per second and a mean of
    // 62.5 ms.
    if (elapsedTime > detectionInterval) {
        averageDetectionFPS = RoundRate(detectionIntervalFrameCount / elapsedTime);
        averagePoseToFrameMs = elapsedTime * 1000.0f / detectionIntervalFrameCount;
        detectionIntervalFrameCount = 0.0f;
        elapsedTime = 0.0f;
    }
    // Runs on each detection, not just when a sample closes, so tracking that starts mid-sample
    // takes in the latest average right away.
    if (isTracking && averageDetectionFPS > 0) TakeExtremes(averageDetectionFPS, minDetectionFPS, maxDetectionFPS);
}

MetricsTracker::MetricsTracker() {
    // InvokeRepeating in OnStarted finds the method by this name, so it has to be registered
    // beforehand.
    RegisterInvokable(kLogInvoke, [this] { LogMetrics(); });
}

void MetricsTracker::LogMetrics() {
    engine::LogInfo(fmt::format("MetricsTracker averageRenderingFPS: {0} minRenderingFPS {1} maxRenderingFPS {2}",
                                averageRenderingFPS, minRenderingFPS, maxRenderingFPS));
    engine::LogInfo(fmt::format("MetricsTracker averageDetectionFPS: {0} minDetectionFPS {1} maxDetectionFPS {2}",
                                averageDetectionFPS, minDetectionFPS, maxDetectionFPS));
    engine::LogInfo(fmt::format("MetricsTracker allocatedRam: {0:.1f} reservedRam {1:.1f} managedRam {2:.1f}",
                                allocatedRam, reservedRam, managedRam));
    engine::LogInfo(fmt::format("MetricsTracker poseToFrameMs: {0:.1f} droppedFrames {1}", averagePoseToFrameMs,
                                droppedFrames));
}

}  // namespace Fizzmoor::Common
