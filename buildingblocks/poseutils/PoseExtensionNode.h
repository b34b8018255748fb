#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// Keeps `target` on the line through two objects: first + (second - first) x ratio (1 on the
// second, 2 one segment beyond it), shown only while both are active. Every frame; main thread.
class PoseExtensionNode : public engine::Component {
public:
    engine::Ref<engine::GameObject> firstReference;
    engine::Ref<engine::GameObject> secondReference;
    engine::Ref<engine::GameObject> target;
    float ratio = 1.0f;

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
