#pragma once

#include <string>
#include <string_view>

namespace engine {

// What an animator is playing now.
struct AnimatorStateInfo {
    std::string name;
    std::string tag;
    // Animator::StringToHash(name).
    int nameHash = 0;
    // Loops played, plus the fraction of the current one (it grows past 1 for clips that do not
    // loop, while the state holds their last pose).
    float normalizedTime = 0.0f;
    // Seconds of the state's clip.
    float length = 0.0f;
    float speed = 1.0f;
    bool loop = false;

    bool IsName(std::string_view stateName) const { return name == stateName; }
    bool IsTag(std::string_view stateTag) const { return tag == stateTag; }
};

}  // namespace engine
