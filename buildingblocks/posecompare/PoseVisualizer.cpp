/*
 * Fits a pose into the rectangle and hands each bone its two end points and colours. SetPose first
 * finds one scale that suits all nodes, then passes it with the chest's place to
 * ConfigureLineRenderer for each bone in turn. Both steps measure nodes from the chest and apply
 * the same vertical flip; if they differed, the figure could leave the area the scale was chosen
 * for.
 */
#include "buildingblocks/posecompare/PoseVisualizer.h"

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/RectTransform.h"
#include "foundation/logging/Logger.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Common {

namespace {

constexpr int kPoseVisualizerChest = 1;

constexpr engine::Color Rgb(int r, int g, int b) { return engine::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

}  // namespace

const std::array<engine::Color, PoseVisualizer::kNodeCount>& PoseVisualizer::spPoseNodeColors() {
    static const std::array<engine::Color, kNodeCount> colors = {
        Rgb(0, 0, 255),   Rgb(0, 85, 255),  Rgb(0, 170, 255), Rgb(0, 255, 255), Rgb(0, 255, 170), Rgb(0, 255, 85),
        Rgb(0, 255, 0),   Rgb(85, 255, 0),  Rgb(170, 255, 0), Rgb(255, 255, 0), Rgb(255, 170, 0), Rgb(255, 85, 0),
        Rgb(255, 0, 0),   Rgb(255, 0, 85),  Rgb(255, 0, 170), Rgb(255, 0, 255), Rgb(170, 0, 255), Rgb(85, 0, 255)};
    return colors;
}

// SetPose pairs this table with Bones() by index, so a change of order here must be made there
// too.
const std::array<std::array<int, 2>, PoseVisualizer::kBoneCount>& PoseVisualizer::BoneNodes() {
    static const std::array<std::array<int, 2>, kBoneCount> bones = {{{1, 0},
                                                                      {0, 15},
                                                                      {0, 14},
                                                                      {15, 17},
                                                                      {14, 16},
                                                                      {1, 5},
                                                                      {5, 6},
                                                                      {6, 7},
                                                                      {1, 2},
                                                                      {2, 3},
                                                                      {3, 4},
                                                                      {1, 11},
                                                                      {11, 12},
                                                                      {12, 13},
                                                                      {1, 8},
                                                                      {8, 9},
                                                                      {9, 10}}};
    return bones;
}

// Entries may be null when a renderer is not set; ConfigureLineRenderer skips those bones.
std::array<engine::LineRenderer*, PoseVisualizer::kBoneCount> PoseVisualizer::Bones() const {
    return {chestToNose.get(),          noseToLeftEye.get(),        noseToRightEye.get(),
            leftEyeToLeftEar.get(),     rightEyeToRightEar.get(),   chestToLeftShoulder.get(),
            leftShoulderToLeftElbow.get(), leftElbowToLeftWrist.get(), chestToRightShoulder.get(),
            rightShoulderToRightElbow.get(), rightElbowToRightWrist.get(), chestToLeftHip.get(),
            leftHipToLeftKnee.get(),    leftKneeToLeftAnkle.get(),  chestToRightHip.get(),
            rightHipToRightKnee.get(),  rightKneeToRightAnkle.get()};
}

// A rectangle assigned beforehand is kept.
void PoseVisualizer::OnCreated() {
    if (!rectTransform) rectTransform = gameObject().GetComponent<engine::ui::RectTransform>();
}

void PoseVisualizer::SetPose(const std::array<float, kNodeCount>& confidences,
                             const std::array<glm::vec2, kNodeCount>& nodePositions) {
    engine::ui::RectTransform* rect = rectTransform.get();
    // Without a rectangle both half-sizes are 0, so the scale becomes 0 and the bones shrink to
    // the local origin.
    const float w2 = rect ? rect->rect().width / 2.0f : 0.0f;
    const float h2 = rect ? rect->rect().height / 2.0f : 0.0f;
    const glm::vec2 chestPosition(0.0f, h2 / 3.0f);

    // An upper bound that holds when no node limits the scale, as when all of them lie on the
    // chest.
    float scale = 2.0f * std::max(w2, h2);
    const glm::vec2 chest = nodePositions[kPoseVisualizerChest];
    for (const glm::vec2& node : nodePositions) {
        // Confidence is not looked at here, so a node that will be drawn fully transparent still
        // limits the size of the figure.
        const float dx = node.x - chest.x;
        const float dy = invertY ? -(node.y - chest.y) : node.y - chest.y;
        // The strict sign tests also keep a zero offset out of the division.
        if (dx > 0) scale = std::min(scale, 0.9f * w2 / dx);
        if (dx < 0) scale = std::min(scale, -0.9f * w2 / dx);
        // The chest sits above the centre, so there is less room upward than downward. In a
        // rectangle 300 high, h2 is 150 and the chest is at 50: a node 100 above it allows (135 -
        // 50) / 100 = 0.85, and one 200 below it allows (-135 - 50) / -200 = 0.925. The smaller
        // value wins, and the upper node lands at 50 + 85 = 135, which is 90 % of h2.
        if (dy > 0) scale = std::min(scale, (0.9f * h2 - h2 / 3.0f) / dy);
        if (dy < 0) scale = std::min(scale, (-0.9f * h2 - h2 / 3.0f) / dy);
    }
    Logger::Log(fmt::format("Setting pose with scale = {} and offset ({:.2f}, {:.2f})", scale, chestPosition.x,
                            chestPosition.y));

    const auto bones = Bones();
    for (size_t i = 0; i < bones.size(); ++i) {
        ConfigureLineRenderer(bones[i], BoneNodes()[i][0], BoneNodes()[i][1], confidences, nodePositions, scale,
                              chestPosition);
    }
}

void PoseVisualizer::ConfigureLineRenderer(engine::LineRenderer* dest, int fromIndex, int toIndex,
                                           const std::array<float, kNodeCount>& confidences,
                                           const std::array<glm::vec2, kNodeCount>& nodePositions, float scale,
                                           glm::vec2 chestPosition) {
    if (!dest) return;
    const glm::vec2 chest = nodePositions[kPoseVisualizerChest];
    auto place = [&](int index) {
        // Taking the offset before flipping keeps the chest itself fixed at chestPosition. With
        // the flip on, scale 0.85 and the chest placed at (0, 50), a node 50 right of the chest
        // and 100 less in y goes to (42.5, 135).
        glm::vec2 d = nodePositions[static_cast<size_t>(index)] - chest;
        if (invertY) d.y = -d.y;
        const glm::vec2 p = chestPosition + d * scale;
        return glm::vec3(p, 0.0f);
    };
    // The points are computed around the rectangle's pivot, so they must be read as local for the
    // figure to follow its object.
    dest->useWorldSpace = false;
    dest->SetPositions({place(fromIndex), place(toIndex)});
    // These are copies, so setting the alpha leaves the shared colour table as it is.
    engine::Color from = spPoseNodeColors()[static_cast<size_t>(fromIndex)];
    engine::Color to = spPoseNodeColors()[static_cast<size_t>(toIndex)];
    // Confidences above 1 are capped to full opacity; there is no lower bound, so callers should
    // pass values from 0 up.
    from.a = std::min(confidences[static_cast<size_t>(fromIndex)], 1.0f);
    to.a = std::min(confidences[static_cast<size_t>(toIndex)], 1.0f);
    dest->startColor = from;
    dest->endColor = to;
}

}  // namespace Fizzmoor::Common
