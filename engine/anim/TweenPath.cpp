/*
 * Installs a factory that reads the public fields when called, so later edits to them count.
 */
#include "engine/anim/TweenPath.h"

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"

namespace engine {

TweenPath::TweenPath() {
    factory_ = [this](GameObject& owner) -> TweenPtr {
        return Tweens::Path(owner.transform(), waypoints, duration, local);
    };
}

}  // namespace engine
