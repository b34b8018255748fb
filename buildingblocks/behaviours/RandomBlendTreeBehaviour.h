#pragma once

#include "engine/anim/AnimatorStateBehaviour.h"

#include <cstdint>
#include <string>

namespace Fizzmoor::Common {

// On a looping animator state whose blend tree's entry is chosen by a float parameter: every
// `_frequencyInLoops` counts it switches to a random variant (entries 1 to n - 1) for one loop,
// then back to entry 0 late in that loop. The count grows on every update in the last 5 % of a
// loop, so at high frame rates one loop adds several. Main thread, inside the animator's update.
class RandomBlendTreeBehaviour : public engine::AnimatorStateBehaviour {
public:
    // Entries of the state's blend tree; entry 0 is the main animation.
    int32_t _numberOfAnimations = 0;
    std::string _parameterIndexName;
    float _frequencyInLoops = 2.0f;
    float _currentLoopCount = 0.0f;
    bool _isPlayingDifferentAnimation = false;

    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

}  // namespace Fizzmoor::Common
