#pragma once

#include "engine/anim/AnimatorController.h"

#include <cmath>

class ComputationUtils {
public:
    // The playback speed at which `clip` lasts `seconds`: its whole frames over the wanted frames.
    static float ComputeSpeedForDesiredDuration(const engine::AnimationClipInfo& clip, float seconds) {
        return std::round(clip.frameRate * clip.length) / (clip.frameRate * seconds);
    }
};
