#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/core/Prefab.h"

#include <optional>
#include <string>

namespace Fizzmoor::Common {

// A game's intro animation, named by its definition's introPlayAnimation: the clip whose length
// sets the setup panel's time, and the template of the animated figures created in the panel.
// Games register theirs with their scenes. Main thread.
struct IntroPlay {
    engine::AnimationClipInfo animationClip;
    engine::Prefab figuresTemplate;

    static void Register(const std::string& name, IntroPlay introPlay);
    // None for an unknown or empty name.
    static const IntroPlay* Find(const std::string& name);
};

}  // namespace Fizzmoor::Common
