#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Fizzmoor::Common {

// The icon inside one entry of the mini-game collection: "selected" and "unselected" on its
// animator when the entry gains and loses the focus, and the "new game" badge that the entry
// switches. Without animator states the drawn body grows while selected. Main thread.
class MiniGameIcon : public engine::Component {
public:
    static constexpr const char* selectedAnimHash = "selected";
    static constexpr const char* unselectedAnimHash = "unselected";
    static constexpr float kSelectedScale = 1.15f;
    static constexpr float kAnimationSeconds = 0.2f;

    engine::Ref<engine::Animator> iconAnimator;
    engine::Ref<engine::GameObject> newModeIcon;
    // What grows while selected; none: the icon's own object.
    engine::Ref<engine::GameObject> body;
    bool isSelected = false;

    void AnimateIcon(bool shouldAnimate);
};

}  // namespace Fizzmoor::Common
