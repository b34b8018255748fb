/*
 * Feeds drawn frames into the detection manager. The pose handler keeps the newest detection and
 * clears latestDrawn_; OnFrame draws it at most once, then announces the same texture each frame
 * until another detection comes.
 */
#include "gameruntime/core/MockCameraFeed.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/base/ProfilerMarker.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

namespace Fizzmoor::Common {

void MockCameraFeed::Subscribe(Lumo::CvDetectionManager& manager) {
    // OnFrame calls this each time, so the same manager returns at once and a replaced one moves
    // the handler over.
    if (subscribed_.get() == &manager) return;
    if (Lumo::CvDetectionManager* old = subscribed_.get()) old->capturePoseDetection.Remove(poseHandle_);
    subscribed_ = &manager;
    poseHandle_ = manager.capturePoseDetection.Add(
        [this](std::shared_ptr<Lumo::PoseDetection> detection) {
            latest_ = std::move(detection);
            latestDrawn_ = false;
        },
        this);
}

void MockCameraFeed::OnStarted() {
    if (Lumo::CvDetectionManager* manager = detectionManager.get()) Subscribe(*manager);
}

void MockCameraFeed::OnFrame() {
    Lumo::CvDetectionManager* manager = detectionManager.get();
    if (!manager || !manager->gameObject().activeInHierarchy()) return;
    Subscribe(*manager);
    if (!latestDrawn_) {
        static engine::ProfilerMarker marker("MockCameraFeed.DrawRecordedPlayers");
        engine::ProfilerMarker::Scope sample(marker);
        latestDrawn_ = true;
        announced_ = latest_ && picture_.Draw(*latest_) ? picture_.texture() : engine::Texture::Black();
        latest_.reset();
    }
    // Covers the frames before the first detection, since latestDrawn_ starts out true.
    if (!announced_) announced_ = engine::Texture::Black();
    manager->captureCameraFrame.Invoke(Lumo::FrameInformation{announced_, false});
}

void MockCameraFeed::OnDestroyed() {
    // Uses the manager that holds the handler, which detectionManager may no longer name.
    if (Lumo::CvDetectionManager* manager = subscribed_.get()) manager->capturePoseDetection.Remove(poseHandle_);
    subscribed_.reset();
    latest_.reset();
}

}  // namespace Fizzmoor::Common
