/*
 * Keeps at most one open dribble per ball flow and publishes each one that ends. For each flow
 * DetectDribble asks DribbleDetectionUtils either to open a dribble or to extend or close the open
 * one. Process keeps only a pointer to the caller's map, so the map must outlive any later
 * DetectDribble call.
 */
#include "bodytracking/ball/DribbleDetectionEngine.h"

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "bodytracking/ball/DribbleDetectionUtils.h"
#include "bodytracking/records/Colors.h"
#include "bodytracking/records/OpenCVUtils.h"

namespace Lumo {

DribbleDetectionEngine::DribbleDetectionEngine(const DribbleDetectionConfig* config) {
    // A null config is not the same as a default one: the member default keeps the knee test on,
    // while a default DribbleDetectionConfig turns it off.
    if (config) {
        reverseLeftRight = config->reverseLeftRight;
        shouldIgnoreKneeHeight = config->shouldIgnoreKneeHeight;
    }
}

void DribbleDetectionEngine::Process(const std::map<int, ObjectFlow>& ballFlowById, double frameTime) {
    curFrameTime = frameTime;
    curBallFlowById = &ballFlowById;
    DetectDribble();
}

void DribbleDetectionEngine::DetectDribble() {
    if (!curBallFlowById) return;
    for (const auto& [flowId, flow] : *curBallFlowById) {
        const auto open = incompleteDribbleByFlowId.find(flow.flowId);
        Dribble* openDribble = open == incompleteDribbleByFlowId.end() ? nullptr : &open->second;
        std::optional<Dribble> dribble = DribbleDetectionUtils::TryToGetDribbleFromBallFlow(
            flow, openDribble, curFrameTime, nextDribbleId, reverseLeftRight, shouldIgnoreKneeHeight);
        if (!dribble) continue;
        // A value comes back only when a dribble opens or closes, so an existing entry means it
        // has closed. The result is a copy and survives the erase.
        if (openDribble) incompleteDribbleByFlowId.erase(open);
        else incompleteDribbleByFlowId[flow.flowId] = *dribble;
        if (dribble->state == DribbleDetectionState::Done) {
            lastDribble = *dribble;
            ++dribbleCount;
            // Raised after lastDribble and dribbleCount are updated, so handlers see the new
            // values. They must not change the flow map, which is still being walked.
            captureDribble.Invoke(*lastDribble);
        }
    }
    // A dribble whose flow has vanished is dropped without being counted or raised. This compares
    // map keys, so each key must equal its flow's flowId.
    std::erase_if(incompleteDribbleByFlowId, [this](const auto& entry) { return !curBallFlowById->count(entry.first); });
}

void DribbleDetectionEngine::DrawOnDebugFrame(cv::Mat& debugFrame) const {
    if (!lastDribble) return;
    const auto& items = lastDribble->items;
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        cv::line(debugFrame, OpenCVUtils::Center(items[i].detection.rect), OpenCVUtils::Center(items[i + 1].detection.rect),
                 Colors::orange2Color, 1);
}

std::vector<std::string> DribbleDetectionEngine::DebugLines() const {
    return {fmt::format("dribble: [{0}] {1}", dribbleCount, lastDribble ? DribbleTypeExtension::ToDebugString(lastDribble->type) : "None")};
}

}  // namespace Lumo
