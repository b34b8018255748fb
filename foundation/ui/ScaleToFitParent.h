#pragma once

#include "engine/core/Component.h"

// Scales its object, centred in its parent, so that its own size fits inside the parent's rect:
// a screen laid out for 1280 x 720 fills a canvas of 1920 x 1080 as well as one of 1280 x 720.
// Follows the parent's size every frame. Main thread.
class ScaleToFitParent : public engine::Component {
public:
    // The scale that fits `size` into `parent` (1 when either is empty).
    static float FitScale(float width, float height, float parentWidth, float parentHeight);

    void Fit();

    void OnStarted() override { Fit(); }
    void OnFrame() override { Fit(); }
};
