#pragma once

#include "engine/anim/Sequence.h"
#include "engine/core/Component.h"

#include <memory>

namespace Rhythm {

// Blinks the canvas group on its own object from its start until it is destroyed: a linear fade
// to endAlpha and back to startAlpha, `duration` seconds each, looped.
class BlinkingAnimation : public engine::Component {
public:
    float startAlpha = 1.0f;
    float endAlpha = 0.2f;
    // Seconds of each of the two fades.
    float duration = 1.0f;
    std::shared_ptr<engine::Sequence> sequence;

    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;
};

}  // namespace Rhythm
