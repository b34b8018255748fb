/*
 * Fixes the numbering of hand landmarks that the pose arrays, the drawing code and the network
 * decoder share, so an index stands for the same joint in each of them.
 */
#pragma once

#include <array>
#include <utility>

namespace Lumo {

enum class Handedness { Left = 0, Right = 1 };

// The 21 hand landmarks and the limbs that join them.
class HandPoseConfig {
public:
    static constexpr int limbNumber = 21;
    static constexpr int nodeNumber = 21;
    // DrawPose colours a limb by its second node, so the order inside a pair matters. Node 17 ends
    // two limbs, from 13 and from 0.
    static constexpr std::array<std::pair<int, int>, limbNumber> limbToNodeIndexes{{
        {0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 5}, {5, 6}, {6, 7}, {7, 8}, {5, 9}, {9, 10}, {10, 11},
        {11, 12}, {9, 13}, {13, 14}, {14, 15}, {15, 16}, {13, 17}, {0, 17}, {17, 18}, {18, 19}, {19, 20},
    }};

    enum NodeTypes {
        Wrist = 0, ThumbCmc = 1, ThumbMcp = 2, ThumbIp = 3, ThumbTip = 4,
        IndexFingerMcp = 5, IndexFingerPip = 6, IndexFingerDip = 7, IndexFingerTip = 8,
        MiddleFingerMcp = 9, MiddleFingerPip = 10, MiddleFingerDip = 11, MiddleFingerTip = 12,
        RingFingerMcp = 13, RingFingerPip = 14, RingFingerDip = 15, RingFingerTip = 16,
        PinkyMcp = 17, PinkyPip = 18, PinkyDip = 19, PinkyTip = 20,
    };
};

}  // namespace Lumo
