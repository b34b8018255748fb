#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Fizzmoor::Common {

// Widens the line of renderObject with its distance from this object: line size = the size at
// start + scalingAmount x (distance / maxDistance, not clamped; 0 nearer than minDistance). The
// "_LineSize" of a line material is, in this engine, the width of the object's LineRenderer, its
// own, not shared. Main thread, every frame.
class DistanceScaling : public engine::Component {
public:
    static constexpr const char* kLineSizeProperty = "_LineSize";

    engine::Ref<engine::GameObject> renderObject;
    float minDistance = 0.0f;
    float maxDistance = 1.0f;
    float scalingAmount = 0.0f;
    float initialSize = 0.0f;
    float normalizedDistance = 0.0f;
    float scaledAmount = 0.0f;
    float scaledSize = 0.0f;
    float dist = 0.0f;

    void OnStarted() override;
    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
