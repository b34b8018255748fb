/*
 * Registers the animation event in the constructor, so it is bound before any animation plays.
 */
#include "minigames/vadozedo/RaccoonBehaviour.h"

namespace Fizzmoor::VadoZedo {

RaccoonBehaviour::RaccoonBehaviour() {
    RegisterAnimationEvent(kAnimationDidComplete, [this](const engine::AnimationEvent&) { AnimationDidComplete(); });
}

}  // namespace Fizzmoor::VadoZedo
