#pragma once

#include "buildingblocks/behaviours/SkeletalUIAnimationDefinition.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

namespace Fizzmoor::Common {

// Enqueues its definitions in list order, at its start (OnStart) or when asked (Manual).
class SkeletalUIAnimationGroup : public engine::Component {
public:
    enum class StartAnimationTiming : int32_t { OnStart = 0, Manual = 1 };

    StartAnimationTiming startAnimationTiming = StartAnimationTiming::OnStart;
    std::vector<engine::Ref<SkeletalUIAnimationDefinition>> definitions;

    void StartAnimation();

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
