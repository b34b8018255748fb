#pragma once

#include "engine/core/Component.h"

namespace Fizzmoor::Common {

// Clears the air-hockey table: DestroyPucksInScene calls Destroy on every puck of the scene.
class DestroyAllPucks : public engine::Component {
public:
    void DestroyPucksInScene();
};

}  // namespace Fizzmoor::Common
