#pragma once

#include "engine/core/Component.h"

// At start, its object's canvas scaler matches `minMatch` on screens narrower than `ratio`
// (width / height) and `maxMatch` otherwise; never again after.
class BinaryCanvasScalarMatch : public engine::Component {
public:
    float ratio = 1.7777778f;
    float minMatch = 0.0f;
    float maxMatch = 1.0f;

    void OnStarted() override;
};
