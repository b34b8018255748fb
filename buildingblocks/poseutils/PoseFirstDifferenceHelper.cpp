/*
 * Compares each usable pose of one player slot with the one kept before it and reports the
 * movement through a callback. Initialize finds or receives the event that supplies the poses;
 * from then on HandlePoseDetection does the work, with previousPose as its only memory.
 */
#include "buildingblocks/poseutils/PoseFirstDifferenceHelper.h"

#include "gameruntime/core/ARGameCore.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "foundation/logging/Logger.h"

#include <fmt/format.h>

#include <cmath>

namespace Fizzmoor::Common {

void PoseFirstDifferenceHelper::Initialize(PoseFirstDifferenceConfig configuration) {
    for (ARGameCore* core : engine::FindObjectsOfType<ARGameCore>(true)) {
        if (core->gameObject().name() != kCoreObjectName) continue;
        gameCore = core;
        Initialize(std::move(configuration), &core->didCapturePose);
        return;
    }
    Initialize(std::move(configuration), nullptr);
}

void PoseFirstDifferenceHelper::Initialize(PoseFirstDifferenceConfig configuration,
                                           engine::Event<std::shared_ptr<Lumo::PoseDetection>>* didCapturePose) {
    // Returns before anything is changed, so an earlier configuration and subscription stay in
    // force.
    if (!didCapturePose) {
        engine::LogError(kNoCoreError);
        return;
    }
    config = std::move(configuration);
    // Ends the old subscription first; otherwise a second Initialize could have each detection
    // handled twice.
    poseSubscription_.Dispose();
    poseSubscription_ =
        didCapturePose->Subscribe([this](std::shared_ptr<Lumo::PoseDetection> detection) { HandlePoseDetection(detection); });
}

void PoseFirstDifferenceHelper::OnDestroyed() { poseSubscription_.Dispose(); }

void PoseFirstDifferenceHelper::HandlePoseDetection(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    if (!detection || config.playerIndex < 0) return;
    std::shared_ptr<Lumo::PlayerPose> player = detection->GetPlayerPose(config.playerIndex);
    if (!player || !player->pose) return;
    // A pose without a usable scale measures nothing and does not become the reference.
    if (!(player->pose->pixelsPerInch > 0.0) || !std::isfinite(player->pose->pixelsPerInch)) return;
    if (!previousPose) {
        previousPose = player;
        return;
    }
    const Lumo::Pose& now = *player->pose;
    const Lumo::Pose& before = *previousPose->pose;
    double sumX = 0.0;
    double sumY = 0.0;
    auto add = [&](size_t index) {
        const Lumo::PoseNode& a = *now.nodes[index];
        const Lumo::PoseNode& b = *before.nodes[index];
        // Each position is divided by its own pose's scale: 100 px at 5 and 120 px at 6 are both
        // 20 in, so no movement.
        sumX += std::abs(a.x / now.pixelsPerInch - b.x / before.pixelsPerInch);
        sumY += std::abs(a.y / now.pixelsPerInch - b.y / before.pixelsPerInch);
    };
    if (config.fullBody) {
        for (size_t i = 0; i < now.nodes.size(); ++i) {
            // All nodes are checked before any is added, so no partial sum is reported and the
            // next detection is compared with the older pose.
            if (!now.nodes[i]->isDetected || !before.nodes[i]->isDetected) return;  // the previous pose stays
        }
        for (size_t i = 0; i < now.nodes.size(); ++i) add(i);
    } else {
        for (int index : config.nodes) {
            if (index < 0 || index >= Lumo::Pose::nodeNumber) continue;
            const auto i = static_cast<size_t>(index);
            // A skipped node adds nothing; if none can be measured, 0 is still reported.
            if (!now.nodes[i]->isDetected || !before.nodes[i]->isDetected) continue;
            add(i);
        }
    }
    const double elapsed = player->frameTime - previousPose->frameTime;
    // Replaced before the callback runs, so the callback already sees the new reference.
    previousPose = player;
    // Changes of 3 in in x and 1 in in y give 2. The elapsed time is only logged; the result is
    // not a speed.
    const float result = static_cast<float>((sumX + sumY) / 2.0);
    if (didCalculateFirstDifference) didCalculateFirstDifference(result);
    Logger::Log(fmt::format("sumX: {}, sumY: {}, delta: {}, scaledTimeDifference: {}, result: {}", sumX, sumY, result,
                            elapsed, result));
}

}  // namespace Fizzmoor::Common
