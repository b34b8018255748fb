#pragma once

#include "engine/anim/SkeletonGraphic.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

// Starts a list of skeletal UI animations: the first one that exists is set on its track, the
// others are queued on theirs after it.
class UpdateSkeletalUIAnimation : public engine::Component {
public:
    struct AnimationParam {
        int index = 0;  // animation track
        std::string name;
        bool loop = false;
        float delay = 0.0f;  // seconds
    };

    std::vector<AnimationParam> AnimationName;
    bool autoplay = false;
    engine::Ref<engine::SkeletonGraphic> skeletonGraphic;

    void ChangeAnimation();

    void OnStarted() override;
};
