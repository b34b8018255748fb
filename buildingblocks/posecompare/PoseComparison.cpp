/*
 * Turns node positions into offsets per body component and reduces those to scores. Target and
 * candidate go through the same offset rule, and their snapshot lists are built side by side, so
 * one index means the same component in both. RegisterTarget must come before SetCandidate, which
 * does the scoring against the stored target; a new target leaves the old similarities standing
 * until the next candidate.
 */
#include "buildingblocks/posecompare/PoseComparison.h"

#include "buildingblocks/posecompare/PoseComparisonUtils.h"

#include <cmath>

namespace Fizzmoor::Common {

namespace {

constexpr int kPoseComparisonChest = Lumo::Pose::kChestNodeIndex;

// True within 0.00001 of (0, 0), compared as squares; a real node at that very corner counts as
// missing too.
bool IsMissing(const glm::vec2& p) { return static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y < 1e-10; }

}  // namespace

PoseComparison::BodyComponentSnapshot::BodyComponentSnapshot(BodyComponent definitionIn)
    : definition(std::move(definitionIn)), nodeDiffs(definition.nodeIndices.size(), glm::vec2(0.0f)) {}

void PoseComparison::BodyComponentSnapshot::SetOffsets(const NodePositions& positions) {
    const glm::vec2 origin = positions[static_cast<size_t>(definition.originNodeIndex)];
    const glm::vec2 chest = positions[kPoseComparisonChest];
    for (size_t k = 0; k < definition.nodeIndices.size(); ++k) {
        const glm::vec2 p = positions[static_cast<size_t>(definition.nodeIndices[k])];
        // With a left shoulder at (100, 50) and the Chest at (80, 50), a missing wrist (k = 1)
        // gets (20, 0), while a missing elbow (k = 0) gets (0, 0). In the trunk the origin is the
        // Chest itself, so a missing member there gets (0, 0) whatever its index.
        nodeDiffs[k] = IsMissing(p) ? (origin - chest) * static_cast<float>(k) : p - origin;
    }
}

PoseComparison::BaseComponentWeightedSnapshot::BaseComponentWeightedSnapshot(BodyComponent definitionIn)
    : BodyComponentSnapshot(std::move(definitionIn)), weights(definition.nodeIndices.size(), 1.0f) {}

double PoseComparison::BaseComponentWeightedSnapshot::weight() const {
    // Starting at 1 keeps the result above zero even when every member weight is 0, so
    // overallScore has a non-zero divisor. With weights of 1 the trunk gets (6/5)^2 = 1.44, the
    // head (5/4)^2 = 1.5625 and each limb (3/2)^2 = 2.25.
    double sum = 1.0;
    for (float w : weights) sum += std::sqrt(static_cast<double>(w));
    const double mean = sum / static_cast<double>(weights.size());
    return mean * mean;
}

const std::vector<PoseComparison::BodyComponent>& PoseComparison::components() {
    static const std::vector<BodyComponent> table = {
        {1, {0, 5, 2, 11, 8}},   // trunk: Chest -> Nose, LeftShoulder, RightShoulder, LeftHip, RightHip
        {0, {15, 14, 17, 16}},   // head: Nose -> LeftEye, RightEye, LeftEar, RightEar
        {5, {6, 7}},             // left arm
        {2, {3, 4}},             // right arm
        {11, {12, 13}},          // left leg
        {8, {9, 10}},            // right leg
    };
    return table;
}

const std::vector<float>& PoseComparison::standardWeights() {
    static const std::vector<float> weights = [] {
        std::vector<float> w(kNodeCount, 1.0f);
        // Chest is an origin but no component's member, so with the present table this 0 does not
        // enter a score.
        w[kPoseComparisonChest] = 0.0f;
        return w;
    }();
    return weights;
}

PoseComparison::PoseComparison() : PoseComparison(standardWeights()) {}

PoseComparison::PoseComparison(std::vector<float> nodeWeights) : weights_(std::move(nodeWeights)) {
    weights_.resize(kNodeCount, 1.0f);
    for (const BodyComponent& component : components()) {
        targetSnapshots.emplace_back(component);
        inputSnapshots.emplace_back(component);
    }
}

PoseComparison& PoseComparison::RegisterTarget(const NodePositions& nodePositions) {
    for (BodyComponentSnapshot& snapshot : targetSnapshots) snapshot.SetOffsets(nodePositions);
    return *this;
}

PoseComparison& PoseComparison::SetCandidate(const Lumo::Pose& pose) {
    NodePositions positions;
    std::array<float, kNodeCount> confidences;
    for (size_t i = 0; i < static_cast<size_t>(kNodeCount); ++i) {
        // An undetected node counts as missing: at (0, 0) with no confidence, filled in by the
        // component's offset rule.
        const Lumo::PoseNode* node = pose.nodes[i].get();
        const bool detected = node && node->isDetected;
        positions[i] = detected ? node->ToVector2() : glm::vec2(0.0f);
        confidences[i] = detected ? node->confidence : 0.0f;
    }
    for (size_t c = 0; c < inputSnapshots.size(); ++c) {
        BaseComponentWeightedSnapshot& input = inputSnapshots[c];
        // Must be redone for each pose, because the alignment below overwrites the offsets in
        // place.
        input.SetOffsets(positions);
        input.graceLevel = 1.0;
        for (size_t k = 0; k < input.definition.nodeIndices.size(); ++k) {
            const auto node = static_cast<size_t>(input.definition.nodeIndices[k]);
            input.weights[k] = weights_[node];
            // One unseen wrist gives 1 + 6 = 7, a limit of 70 degrees; three unseen members give
            // 19, and 190 degrees no longer limits anything. Confidence matters only as zero or
            // not: it does not scale the weights.
            if (confidences[node] == 0.0f) input.graceLevel += 6.0;
        }
        PoseComparisonUtils::FixRotationAndScale(input.weights, input.nodeDiffs, targetSnapshots[c].nodeDiffs,
                                                 input.graceLevel);
        input.similarity =
            PoseComparisonUtils::PoseDistanceToPercentage(input.weights, input.nodeDiffs, targetSnapshots[c].nodeDiffs);
    }
    return *this;
}

std::vector<double> PoseComparison::componentSimilarities() const {
    std::vector<double> similarities;
    similarities.reserve(inputSnapshots.size());
    for (const BaseComponentWeightedSnapshot& input : inputSnapshots) similarities.push_back(input.similarity);
    return similarities;
}

double PoseComparison::overallScore() const {
    double sum = 0.0;
    double weightSum = 0.0;
    for (const BaseComponentWeightedSnapshot& input : inputSnapshots) {
        const double w = input.weight();
        sum += w * input.similarity;
        weightSum += w;
    }
    return sum / weightSum;
}

// Works only because the trunk comes first in the table: it places the nose, shoulders and hips
// that the other components use as origins. The offsets are the aligned ones, so the figure has
// the target's proportions in scale, component by component.
PoseComparison::NodePositions PoseComparison::matchingNodePositions() const {
    NodePositions rebuilt;
    rebuilt.fill(glm::vec2(0.0f));
    for (const BaseComponentWeightedSnapshot& input : inputSnapshots) {
        const glm::vec2 origin = rebuilt[static_cast<size_t>(input.definition.originNodeIndex)];
        for (size_t k = 0; k < input.definition.nodeIndices.size(); ++k) {
            rebuilt[static_cast<size_t>(input.definition.nodeIndices[k])] = origin + input.nodeDiffs[k];
        }
    }
    return rebuilt;
}

}  // namespace Fizzmoor::Common
