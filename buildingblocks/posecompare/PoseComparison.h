#pragma once

#include "bodytracking/records/Pose.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace Fizzmoor::Common {

// Scores how closely a candidate pose matches a reference pose, per body component and overall,
// 0 to 100. The body is cut into six components (trunk, head, two arms, two legs), each a star of
// nodes around an origin node; each candidate component is turned (within a limit that grows
// with its zero-confidence members) and scaled onto the target's, then the directions of its
// members are compared. Members at (0, 0) count as missing and get a fixed offset.
//
// Create, RegisterTarget, then SetCandidate as often as wanted; read the scores after each. Owned
// by one caller; main thread. SetCandidate allocates nothing.
class PoseComparison {
public:
    static constexpr int kNodeCount = Lumo::Pose::nodeNumber;
    using NodePositions = std::array<glm::vec2, kNodeCount>;

    struct BodyComponent {
        int32_t originNodeIndex;
        // Position in this list = member index.
        std::vector<int32_t> nodeIndices;
    };

    // One component of one pose: each member's offset from the origin.
    class BodyComponentSnapshot {
    public:
        explicit BodyComponentSnapshot(BodyComponent definition);
        virtual ~BodyComponentSnapshot() = default;

        BodyComponent definition;
        std::vector<glm::vec2> nodeDiffs;

        // Offsets from the origin; a member at (0, 0) gets (origin - Chest) x its member index.
        void SetOffsets(const NodePositions& positions);
    };

    // One component of the candidate, with its weights, rotation allowance and score.
    class BaseComponentWeightedSnapshot : public BodyComponentSnapshot {
    public:
        explicit BaseComponentWeightedSnapshot(BodyComponent definition);

        // Rotation allowance in units of 10 degrees: 1, plus 6 per zero-confidence member.
        double graceLevel = 1.0;
        std::vector<float> weights;
        double similarity = 0.0;

        // ((1 + sum of sqrt(member weight)) / members)^2: smaller components weigh more.
        double weight() const;
    };

    // Trunk, head, left arm, right arm, left leg, right leg; later components hang from nodes
    // placed by earlier ones.
    static const std::vector<BodyComponent>& components();
    // 1 for every node except Chest (0).
    static const std::vector<float>& standardWeights();

    PoseComparison();
    // 18 node weights; a list of another length is padded with 1 or cut.
    explicit PoseComparison(std::vector<float> nodeWeights);

    const std::vector<float>& weights() const { return weights_; }
    std::vector<BodyComponentSnapshot> targetSnapshots;
    std::vector<BaseComponentWeightedSnapshot> inputSnapshots;

    // The reference's 18 positions, indexed by node.
    PoseComparison& RegisterTarget(const NodePositions& nodePositions);
    // The candidate's pixel positions and confidences; an undetected node counts as missing at
    // (0, 0) with confidence 0. Aligns and scores every component.
    PoseComparison& SetCandidate(const Lumo::Pose& pose);

    // The six similarities in component order.
    std::vector<double> componentSimilarities() const;
    // Component-weighted mean of the similarities.
    double overallScore() const;
    // The aligned candidate rebuilt from its components, Chest at (0, 0).
    NodePositions matchingNodePositions() const;

private:
    std::vector<float> weights_;
};

}  // namespace Fizzmoor::Common
