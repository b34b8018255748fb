#pragma once

#include "engine/core/Component.h"

namespace Fizzmoor::Common {

// Destroys its object `lifetime` seconds of scaled time after it starts ("SelfDestruct").
class TimedDestroy : public engine::Component {
public:
    static constexpr const char* kSelfDestruct = "SelfDestruct";

    float lifetime = 1.0f;

    TimedDestroy();
    void SelfDestruct();

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
