/*
 * Describes the skeleton as constant parallel tables. The limb tables share the limb index and the
 * name tables share the node index, so an entry moved in one has to move in its partner too.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace Lumo {

// Fixed tables of the 18-node skeleton. Limb k reads direction-field channels 2k and 2k+1.
struct PoseConfig {
    // The limbs form a tree rooted at node 1, the chest. Limb 3 joins nodes 3 and 4, right elbow
    // to right wrist, has reference length 10 and reads channels 6 and 7.
    static constexpr std::array<std::pair<int, int>, 17> limbToNodeIndexes = {{
        {1, 2}, {1, 5}, {2, 3}, {3, 4}, {5, 6}, {6, 7}, {1, 8}, {8, 9}, {9, 10},
        {1, 11}, {11, 12}, {12, 13}, {1, 0}, {0, 14}, {14, 16}, {0, 15}, {15, 17},
    }};
    // Inches, in limb order.
    static constexpr std::array<double, 17> limbRefSize = {
        6.5, 6.5, 11, 10, 11, 10, 20, 16, 15, 20, 16, 15, 8, 2.2, 3, 2.2, 3};
    // Follows the node index constants of Pose: entry 4 is the right wrist.
    static constexpr std::array<std::string_view, 18> kPoseNodeNames = {
        "Nose", "Chest", "RightShoulder", "RightElbow", "RightWrist", "LeftShoulder",
        "LeftElbow", "LeftWrist", "RightHip", "RightKnee", "RightAnkle", "LeftHip",
        "LeftKnee", "LeftAnkle", "RightEye", "LeftEye", "RightEar", "LeftEar"};
    static constexpr std::array<std::string_view, 18> kPoseNodeShortNames = {
        "NOS", "CHE", "RSH", "REL", "RWR", "LSH", "LEL", "LWR", "RHI",
        "RKN", "RAN", "LHI", "LKN", "LAN", "REY", "LEY", "REA", "LEA"};
};

}  // namespace Lumo
