/*
 * Estimates where a standing player's ground line is and how tall the player stands, from a stream
 * of pose detections. OnStarted subscribes to the core in the scene; each usable detection becomes
 * a StandingMetric in frame pixels, measured upwards from the bottom of the frame.
 * GetPlayerStandingRect condenses the stored samples into a world-space rectangle and reports the
 * first success through the callback. DrawStandingRect, if enabled, shows that result once a
 * second.
 */
#include "buildingblocks/standingheight/StandingHeightEstimatorImpl.h"

#include "buildingblocks/followers/CoordinateConverter.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "gameruntime/core/ARGameCore.h"
#include "gameruntime/core/PartyGameCore.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

namespace {

constexpr double kInchesPerMeter = 39.37008;

}  // namespace

std::string StandingHeightEstimatorImpl::StandingMetric::ToString() const {
    return fmt::format("bottom: {}\theight:{}\tpixelsPerMeter:{}", bottom, height, pixelsPerMeter);
}

StandingHeightEstimatorImpl::StandingHeightEstimatorImpl() {
    // InvokeRepeating finds the method by this name, so it has to be registered before OnStarted
    // schedules it.
    RegisterInvokable(kDrawStandingRect, [this] { DrawStandingRect(); });
}

StandingHeightEstimatorImpl::~StandingHeightEstimatorImpl() = default;

void StandingHeightEstimatorImpl::OnStarted() {
    // Both kinds of core offer the same event, so one lambda subscribes to whichever is found. The
    // ARGameCore is preferred; the other is only looked for without it.
    auto listen = [this](engine::Event<std::shared_ptr<Lumo::PoseDetection>>& didCapturePose) {
        poseSubscription_ = didCapturePose.Subscribe([this](std::shared_ptr<Lumo::PoseDetection> detection) {
            if (detection) HandlePoseDetection(*detection);
        });
    };
    if (ARGameCore* core = engine::FindObjectOfType<ARGameCore>(true)) {
        gameCore = core;
        videoFrameTransform = core->videoFrameTransform;
        listen(core->didCapturePose);
    } else if (PartyGameCore* party = engine::FindObjectOfType<PartyGameCore>(true)) {
        partyGameCore = party;
        videoFrameTransform = party->videoFrameTransform;
        listen(party->didCapturePose);
    } else {
        engine::LogError(kNoCoreError);
    }
    if (drawGroundAndStandingBox) InvokeRepeating(kDrawStandingRect, 0.0, 1.0);
}

// The handler captures this, so the subscription must end before the object goes.
void StandingHeightEstimatorImpl::OnDestroyed() { poseSubscription_.Dispose(); }

void StandingHeightEstimatorImpl::HandlePoseDetection(const Lumo::PoseDetection& detection) {
    std::shared_ptr<Lumo::PlayerPose> playerPose = detection.GetPlayerPose(poseIndex_);
    if (!playerPose || !playerPose->pose) return;
    const Lumo::Pose& pose = *playerPose->pose;
    frameSize = detection.frameSize;
    const float frameHeight = frameSize.y;

    if (!pose.Nose().isDetected) return;
    const Lumo::PoseNode& left = useKneeInsteadOfAnkle ? pose.LeftKnee() : pose.LeftAnkle();
    const Lumo::PoseNode& right = useKneeInsteadOfAnkle ? pose.RightKnee() : pose.RightAnkle();
    if (!left.isDetected && !right.isDetected) return;
    if (!pose.rawBox) return;  // no body box: no top to measure
    // Written as a negated comparison so that NaN is refused too; the second test catches
    // infinity. One such value would spoil the mean over all samples.
    if (!(pose.pixelsPerInch > 0.0) || !std::isfinite(pose.pixelsPerInch)) return;

    // With both feet detected the smaller y counts, which is the foot higher up in the frame.
    int footY = left.isDetected && right.isDetected ? std::min(left.y, right.y) : (left.isDetected ? left.y : right.y);
    footY = std::max(0, footY);
    // Image y grows downwards, so heights are the frame height minus y. In a frame 1000 high, a
    // box at y 200 gives top 800. Feet at y 900, with 4 pixels per inch and an ankle distance of 3
    // inches, give bottom 1000 - 900 - 12 = 88 and a height of 712.
    const float top = std::max(0.0f, frameHeight - static_cast<float>(pose.rawBox->y));
    if (!(top > frameHeight * standingPoseMinTop)) return;
    const float bottom = std::max(
        0.0f, frameHeight - static_cast<float>(footY) - ankleToGroundDisInInch * static_cast<float>(pose.pixelsPerInch));
    if (bottom > top) return;

    standingMetrics.Add({bottom, top - bottom, static_cast<float>(pose.pixelsPerInch * kInchesPerMeter)});
    // Called for its side effect: the first successful estimate fires the callback. The rectangle
    // and its zero width are not used.
    if (!calculatedFirstStandingHeight) GetPlayerStandingRect(0.0f);
}

std::optional<cv::Rect2f> StandingHeightEstimatorImpl::GetPlayerStandingRect(float widthToHeightAspectRatio) {
    const int n = standingMetrics.Count();
    double ppmSum = 0.0;
    for (const StandingMetric& metric : standingMetrics) ppmSum += metric.pixelsPerMeter;
    const double meanPixelsPerMeter = ppmSum / std::max(1, n);

    std::vector<StandingMetric> lower(standingMetrics.begin(), standingMetrics.end());
    std::stable_sort(lower.begin(), lower.end(), [](const StandingMetric& a, const StandingMetric& b) { return a.bottom < b.bottom; });
    // Keeps the half with the lowest feet, which drops samples with raised feet. A single sample
    // leaves nothing, as 1 / 2 is 0, and so gives no estimate.
    lower.resize(static_cast<size_t>(n / 2));
    if (lower.empty() || n < minimumSamplesForEstimate) return std::nullopt;
    engine::ui::RectTransform* rect = videoFrameTransform.get();
    if (!rect || !(frameSize.y > 0.0f)) return std::nullopt;

    const size_t h = lower.size();
    const float groundLine = lower[h / 2].bottom;
    std::stable_sort(lower.begin(), lower.end(), [](const StandingMetric& a, const StandingMetric& b) { return a.height < b.height; });
    // Picks a tall sample rather than the middle one, so that crouching does not shrink the
    // result. Of ten kept samples it takes index 8, the second tallest; the index stays below h
    // for any h above 0.
    const float percentileHeight = lower[(h * 8) / 10].height;
    const double minimum = useKneeInsteadOfAnkle ? standingPoseMinPhyHeightKneesOnly : standingPoseMinPhyHeight;
    // The physical minimum, turned into pixels with the mean scale, is a floor: at 200 pixels per
    // metre a minimum of 1.2 m gives at least 240 pixels.
    const float heightPixels = std::max(static_cast<float>(meanPixelsPerMeter * minimum), percentileHeight);

    const float worldHeight = CoordinateConverter::YScaleToWorldSpaceScale(*rect, heightPixels, frameSize);
    const float worldGround = CoordinateConverter::YPositionToWorldSpace(*rect, groundLine, frameSize);
    const cv::Rect2f result(-0.5f * worldHeight * widthToHeightAspectRatio, worldGround,
                            worldHeight * widthToHeightAspectRatio, worldHeight);
    if (!calculatedFirstStandingHeight) {
        // Set before the callback runs, so a handler that asks for the rectangle itself does not
        // trigger the callback again.
        calculatedFirstStandingHeight = true;
        if (didCalculateStandingHeight_) didCalculateStandingHeight_(poseIndex_);
    }
    return result;
}

void StandingHeightEstimatorImpl::DrawStandingRect() {
    if (!groundPlaneInstance && groundPlaneTemplate) {
        engine::GameObject& ground = engine::Instantiate(*groundPlaneTemplate);
        const float width = videoFrameTransform ? videoFrameTransform->rect().width : 0.0f;
        ground.transform().SetLocalScale({width, groundPlaneHeight, 1.0f});
        groundPlaneInstance = &ground;
    }
    if (!standingRectInstance && standingRectTemplate) standingRectInstance = &engine::Instantiate(*standingRectTemplate);

    const cv::Rect2f rect = GetPlayerStandingRect(0.0f).value_or(cv::Rect2f());
    // A missing estimate became the empty rectangle above, and that hides both objects.
    const bool shown = rect != cv::Rect2f();
    if (engine::GameObject* ground = groundPlaneInstance.get()) {
        ground->SetActive(shown);
        ground->transform().SetPosition({0.0f, rect.y - 0.01f, 0.0f});
    }
    if (engine::GameObject* box = standingRectInstance.get()) {
        box->SetActive(shown);
        box->transform().SetLocalScale({rect.width, rect.height, 0.0f});
        // The rectangle's y is its lower edge, while the object is placed by its centre, hence
        // half the size on each axis.
        box->transform().SetPosition({rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f, 0.0f});
    }
}

}  // namespace Fizzmoor::Common
