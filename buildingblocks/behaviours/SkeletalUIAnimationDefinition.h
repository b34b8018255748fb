#pragma once

#include "engine/anim/SkeletonGraphic.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// One UI animation of a skeleton view: EnqueueAnimation sets `animationName` on `trackIndex` at
// once (Set) or queues it after the track's current animation with `delay` (Add), then passes on
// that entry's completion and its named custom events. Main thread.
class SkeletalUIAnimationDefinition : public engine::Component {
public:
    static constexpr const char* kMissingSkeletonViewError =
        "SkeletalUIAnimationDefinition: skeleton view component not found on ";

    enum class EnqueueAnimationMethod : int32_t { Add = 0, Set = 1 };
    struct AnimationEvent {
        std::string eventName;
        // Scene-bound listeners, called in order.
        std::vector<std::function<void()>> eventDidTrigger;
    };

    engine::Ref<engine::SkeletonGraphic> skeletonView;
    int32_t trackIndex = 0;
    std::string animationName;
    bool loop = false;
    // Seconds, for Add.
    float delay = 0.0f;
    EnqueueAnimationMethod enqueueAnimationMethod = EnqueueAnimationMethod::Add;
    engine::Event<> animationDidComplete;
    // The first entry with the event's name is raised; names without an entry are ignored.
    std::vector<AnimationEvent> customEvents;

    // Throws std::out_of_range for a method outside the enumeration.
    void EnqueueAnimation();
};

}  // namespace Fizzmoor::Common
