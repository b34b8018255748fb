#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
}

namespace Fizzmoor::PortholePatch {

// The porthole's glass-crack display. Its operations have no effect: the scene shows cracks
// through the splats themselves.
class GlassCrackController : public engine::Component {
public:
    engine::Ref<engine::Animator> glassCrackAppearAnimator;
    engine::Ref<engine::Animator> glassCrackPatchAnimator;
    engine::Ref<engine::Animator> glassCrackProgressBarAnimator;

    void Show() {}
    void SetProgress(float rawProgress) { (void)rawProgress; }
};

}  // namespace Fizzmoor::PortholePatch
