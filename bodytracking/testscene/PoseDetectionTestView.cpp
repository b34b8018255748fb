/*
 * Counts the detections that the manager announces, turns the count into a status line, and paints
 * the skeletons itself when the manager has a mock detector. OnStarted subscribes; each detection
 * then updates the counters and, on the mock path, the picture. OnFrame turns the counters into a
 * rate once per interval and starts them again. OnDestroyed ends the subscription before it lets
 * go of the drawing buffers.
 */
#include "bodytracking/testscene/PoseDetectionTestView.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/devtools/PoseDrawingUtils.h"
#include "bodytracking/motion/SetupDetector.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/Colors.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureIds.h"
#include "engine/time/Time.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Lumo {

namespace {

// Background of the mock frame, RGBA.
const cv::Scalar kMockBackground{24, 26, 34, 255};

// Slots with a pose.
int CountPlayers(const PoseDetection& detection) {
    int count = 0;
    for (int slot = 0; slot < detection.NumOfPlayers(); ++slot) {
        // A slot can be empty or hold an entry without a pose, and neither counts: a pose, a null
        // and an entry without a pose give 1.
        const auto playerPose = detection.GetPlayerPose(slot);
        if (playerPose && playerPose->pose) ++count;
    }
    return count;
}

}  // namespace

void PoseDetectionTestView::OnCreated() {
    // The check scene is a developer scene: its bar is on from the start.
    if (RuntimeStatusBar* bar = RuntimeStatusBar::EnsureExists()) bar->autoEnable = true;
}

void PoseDetectionTestView::OnStarted() {
    if (detectionManager) {
        // Remembers the manager that the handle belongs to, so that OnDestroyed removes the
        // handler from this one even if detectionManager has been pointed elsewhere since.
        subscribedManager_ = detectionManager;
        handle_ = detectionManager->capturePoseDetection.Add(
            [this](const std::shared_ptr<PoseDetection>& detection) { OnCapturePoseDetection(detection); }, this);
    } else {
        engine::LogError("PoseDetectionTestView: no detection manager is set; nothing will be shown");
    }
    // Without this the first interval would reach back to time 0 and the first rate would come out
    // far too low.
    intervalStart_ = engine::Time::realtimeSinceStartup();
    if (statusText) statusText->SetText(StatusText());
}

void PoseDetectionTestView::OnFrame() {
    const double now = engine::Time::realtimeSinceStartup();
    const double elapsed = now - intervalStart_;
    if (elapsed < statusInterval) return;
    // Divides by the time that really passed, since a frame seldom lands exactly on the interval:
    // 33 detections in 1.1 s give 30. The zero check matters when statusInterval is 0.
    detectionsPerSecond_ = elapsed > 0 ? detectionsInInterval_ / elapsed : 0;
    detectionsInInterval_ = 0;
    intervalStart_ = now;
    const std::string text = StatusText();
    if (statusText) statusText->SetText(text);
    ++rewrites_;
    // loggedPlayers_ starts at -1, so the first rewrite is logged whatever the count. A
    // statusLogEvery of 0 or less turns the periodic log off, and testing it first also keeps the
    // remainder from dividing by zero. A count that changes and returns between two rewrites is
    // not logged.
    if (playersTracked_ != loggedPlayers_ || (statusLogEvery > 0 && rewrites_ % statusLogEvery == 0)) {
        loggedPlayers_ = playersTracked_;
        engine::LogInfo("PoseDetectionTestView: " + text);
    }
}

void PoseDetectionTestView::OnDestroyed() {
    if (CvDetectionManager* manager = subscribedManager_.get()) manager->capturePoseDetection.Remove(handle_);
    subscribedManager_.reset();
    mockFrame_.reset();
    mockPixels_.release();
}

std::string PoseDetectionTestView::StatusText() const {
    std::string text = fmt::format("Detections/s: {:.0f}  Players: {}", detectionsPerSecond_, playersTracked_);
    // A negative start time leaves the placement part out; from 0 on it reads "Getting Data" until
    // hasEnoughData is set.
    if (setupDetector && setupDetector->startDetectionTime >= 0) {
        text += "  Placement: " + (setupDetector->hasEnoughData ? SetupDetector::TextForIssueType(setupDetector->currentIssue)
                                                               : std::string("Getting Data"));
    }
    // The bar may be absent, and each of its parts is added only when it has something to say, so
    // the line carries no empty gaps.
    const RuntimeStatusBar* bar = RuntimeStatusBar::instance;
    if (bar && bar->poseModelUnusable) text += "  No usable pose model (see the log)";
    if (bar && !bar->poseDetectionStatus.empty()) text += "  Pose:" + bar->poseDetectionStatus;
    if (bar && !bar->pipelineStatus.empty()) text += "  " + bar->pipelineStatus;
    if (bar && !bar->latencyStatus.empty()) text += "  " + bar->latencyStatus;
    if (bar && !bar->cameraDeviceStatus.empty()) text += "  " + bar->cameraDeviceStatus;
    return text;
}

// A null detection is not counted and leaves the last player count standing. The rate covers a
// whole interval, while the player count is that of the latest detection alone.
void PoseDetectionTestView::OnCapturePoseDetection(const std::shared_ptr<PoseDetection>& detection) {
    if (!detection) return;
    ++detectionsInInterval_;
    playersTracked_ = CountPlayers(*detection);
    // Camera and video frames reach the image through the manager's own debug frame.
    if (detectionManager && detectionManager->mockDetector) DrawMockDetection(*detection);
}

void PoseDetectionTestView::DrawMockDetection(const PoseDetection& detection) {
    const int width = static_cast<int>(std::lround(detection.frameSize.x));
    const int height = static_cast<int>(std::lround(detection.frameSize.y));
    // Checked after rounding, so a width of 0.4 is refused as 0. The upper limit bounds the
    // four-byte pixels at 8192 x 8192 x 4 bytes, or 256 MiB. A refused detection leaves the
    // previous picture up, and the warning is logged once per component.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        if (!frameSizeWarned_) {
            engine::LogWarning(fmt::format("PoseDetectionTestView: cannot draw a detection of frame size {}x{}", width, height));
            frameSizeWarned_ = true;
        }
        return;
    }
    // OpenCV takes rows first, hence height before width. With an unchanged size the old memory is
    // kept along with the last skeletons, so the fill below has to come before any drawing.
    mockPixels_.create(height, width, CV_8UC4);
    mockPixels_.setTo(kMockBackground);
    cv::Mat& frame = mockPixels_;
    for (int slot = 0; slot < detection.NumOfPlayers(); ++slot) {
        const auto playerPose = detection.GetPlayerPose(slot);
        if (!playerPose || !playerPose->pose) continue;
        const Pose& pose = *playerPose->pose;
        PoseDrawingUtils::DrawPose(frame, pose, 2, std::nullopt, 1, false);
        if (pose.rawBox) cv::rectangle(frame, cv::Rect(*pose.rawBox), Colors::orangeColor, 1);
        const PoseNode& chest = pose.Chest();
        // The label hangs on the chest, so a player whose chest is not detected gets none. Slots
        // count from 0 and labels from 1.
        if (chest.isDetected)
            cv::putText(frame, fmt::format("player {0}", slot + 1), cv::Point(chest.x, chest.y), cv::FONT_HERSHEY_PLAIN, 0.8,
                        BasicUtils::GetDebugColor(slot), 1);
    }
    if (setupDetector) setupDetector->DrawOnDebugFrame(frame);
    // The texture is replaced only when the frame size changes; otherwise its pixels are
    // overwritten in place.
    if (!mockFrame_ || mockFrame_->width() != width || mockFrame_->height() != height) {
        mockFrame_ = std::make_shared<engine::Texture>(width, height);
        mockFrame_->SetName(kMockFrameName);
    }
    // The matrix comes from create(), which lays its rows out without gaps, so the bare data
    // pointer is enough here. A view into a larger matrix would not be.
    mockFrame_->SetPixels(0, 0, width, height, frame.data);
    ShowMockFrame();
}

void PoseDetectionTestView::ShowMockFrame() {
    if (!outputImage || !mockFrame_) return;
    engine::ui::TextureRef ref;
    ref.id = engine::TextureIds::IdOf(mockFrame_);
    ref.width = mockFrame_->width();
    ref.height = mockFrame_->height();
    ref.name = mockFrame_->name();
    outputImage->SetTexture(ref);
    // Fitted inside the screen like the manager's frames, so the skeletons keep their proportions.
    engine::ui::RectTransform& rect = outputImage->rectTransform();
    const glm::vec2 parent = rect.parentRectSize();
    // The texture is already set at this point; only the sizing is skipped while the parent has no
    // area, and the next detection tries it again.
    if (parent.x <= 0 || parent.y <= 0) return;
    // The smaller ratio wins, so both sides fit: 640x480 in a 1920x1080 parent gives min(3, 2.25)
    // = 2.25 and a size of 1440x1080.
    const float scale = std::min(parent.x / static_cast<float>(ref.width), parent.y / static_cast<float>(ref.height));
    rect.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, scale * static_cast<float>(ref.width));
    rect.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, scale * static_cast<float>(ref.height));
}

}  // namespace Lumo
