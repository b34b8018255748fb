#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"

namespace Rhythm {

// An animation a scene can start and await.
class AnimationRunner : public engine::Component {
public:
    virtual engine::Task<> Run() = 0;
};

}  // namespace Rhythm
