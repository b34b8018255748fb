#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <vector>

namespace Fizzmoor::Common {

// Which player and which body point a scene object stands for.
class CustomLabel : public engine::Component {
public:
    // Stored in scene data by value; left and right alternate, unlike the pose node order.
    enum class Key : int32_t {
        Player1 = 0,
        Player2 = 1,
        Nose = 2,
        Chest = 3,
        RightShoulder = 4,
        LeftShoulder = 5,
        RightElbow = 6,
        LeftElbow = 7,
        RightWrist = 8,
        LeftWrist = 9,
        RightHip = 10,
        LeftHip = 11,
        RightKnee = 12,
        LeftKnee = 13,
        RightAnkle = 14,
        LeftAnkle = 15,
        RightEye = 16,
        LeftEye = 17,
        RightEar = 18,
        LeftEar = 19,
        RightHand = 20,
        LeftHand = 21
    };

    std::vector<Key> labels;

    bool HasLabel(Key key) const;
    const std::vector<Key>& GetAllLabels() const { return labels; }
    // Player1 when the index is outside the list.
    Key GetLabelAtIndex(int index) const;
    // Appends unless already present.
    void AddLabel(Key key);
    // Removes the first occurrence; nothing when absent.
    void RemoveLabel(Key key);
};

}  // namespace Fizzmoor::Common
