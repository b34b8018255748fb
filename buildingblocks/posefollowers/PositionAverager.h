#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// Sits at the mean world position of a list of objects, every frame; destroyed entries are left
// out, and without any live entry it stays where it is. Main thread.
class PositionAverager : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> transforms;

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
