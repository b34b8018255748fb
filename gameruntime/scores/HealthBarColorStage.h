#pragma once

#include "engine/ui/Sprite.h"

#include <memory>

namespace Fizzmoor::Common {

// A picture a health bar uses while the health is below a threshold. Stages order by threshold,
// a stage of threshold 0 comparing as equal to every other.
struct HealthBarColorStage {
    float useIfHealthBelowThreshold = 0.0f;
    std::shared_ptr<const engine::ui::Sprite> sprite;

    // 0 when this threshold is 0; else 1 when the other's threshold is lower, -1 otherwise.
    int CompareTo(const HealthBarColorStage& other) const {
        if (useIfHealthBelowThreshold == 0.0f) return 0;
        return other.useIfHealthBelowThreshold < useIfHealthBelowThreshold ? 1 : -1;
    }
};

}  // namespace Fizzmoor::Common
