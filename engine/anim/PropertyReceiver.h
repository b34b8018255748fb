#pragma once

#include "engine/core/Ref.h"

#include <functional>

namespace engine {

class GameObject;

// A binding from a feedback level (0..1) to one numeric property of some component: the level is
// remapped onto [levelToValueMin, levelToValueMax] and handed to `apply` with the target object.
// The target is the object given to Initialization unless `target` was set. Main thread.
class PropertyReceiver {
public:
    using Apply = std::function<void(GameObject& target, float value)>;

    Ref<GameObject> target;
    float levelToValueMin = 0.0f;
    float levelToValueMax = 1.0f;
    Apply apply;

    // Takes `owner` as the target when none was set.
    void Initialization(GameObject& owner);
    // Clamps the level to 0..1, remaps it and applies it; nothing without a target or binding.
    void SetLevel(float level);
    float level() const { return level_; }
    // The value last applied.
    float value() const { return value_; }

private:
    float level_ = 0.0f;
    float value_ = 0.0f;
};

}  // namespace engine
