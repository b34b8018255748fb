#pragma once

#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"

namespace Lumo {

// Edits each pose detection in place before it is announced. Main thread.
class PosePostProcessor : public engine::Component {
public:
    virtual void PostProcess(PoseDetection& detection) = 0;
};

}  // namespace Lumo
