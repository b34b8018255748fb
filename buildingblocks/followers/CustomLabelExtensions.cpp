/*
 * Unwraps picked keys for the node lookup and lists the body keys with their display names.
 */
#include "buildingblocks/followers/CustomLabelExtensions.h"

#include "buildingblocks/followers/CustomLabelExtension.h"

namespace Fizzmoor::Common {

int CustomLabelExtensions::GetPoseNodeIndex(const PoseNodeKey& poseNodeKey) {
    return CustomLabelExtension::GetPoseNodeIndex(poseNodeKey.key);
}

std::vector<std::pair<std::string, CustomLabel::Key>> CustomLabelExtensions::GetPoseNodeValues() {
    static const char* const names[] = {
        "Nose",       "Chest",     "Right Shoulder", "Left Shoulder", "Right Elbow", "Left Elbow", "Right Wrist",
        "Left Wrist", "Right Hip", "Left Hip",       "Right Knee",    "Left Knee",   "Right Ankle", "Left Ankle",
        "Right Eye",  "Left Eye",  "Right Ear",      "Left Ear",      "Right Hand",  "Left Hand"};
    std::vector<std::pair<std::string, CustomLabel::Key>> values;
    // The names are paired with keys by position, starting at value 2: "Nose" (i = 0) gets 2 and
    // "Left Hand" (i = 19) gets 21. Reordering the enum means reordering the names too.
    for (int i = 0; i < 20; ++i) values.emplace_back(names[i], static_cast<CustomLabel::Key>(i + 2));
    return values;
}

}  // namespace Fizzmoor::Common
