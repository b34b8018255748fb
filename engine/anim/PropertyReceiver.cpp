/*
 * Turns a clamped level into a property value and passes it to the binding.
 */
#include "engine/anim/PropertyReceiver.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {

void PropertyReceiver::Initialization(GameObject& owner) {
    if (!target) target = &owner;
}

void PropertyReceiver::SetLevel(float level) {
    level_ = std::clamp(level, 0.0f, 1.0f);
    // A reversed range works too: from 10 to 2, level 0.25 gives 8.
    value_ = levelToValueMin + (levelToValueMax - levelToValueMin) * level_;
    if (GameObject* object = target.get(); object && apply) apply(*object, value_);
}

}  // namespace engine
