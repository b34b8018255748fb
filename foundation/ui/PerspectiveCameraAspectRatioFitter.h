#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

// Keeps a perspective camera's horizontal view on screens narrower than `aspectRatio` by
// widening its vertical field of view; wider screens keep the vertical view. Angles in degrees.
class PerspectiveCameraAspectRatioFitter : public engine::Component {
public:
    float aspectRatio = 1.7777778f;
    engine::Ref<engine::Camera> cameraComponent;
    float targetVerticalFieldOfView = 0.0f;
    float targetHorizontalFieldOfView = 0.0f;
    int previousScreenWidth = 0;
    int previousScreenHeight = 0;

    float ComputeFieldOfView() const;

    void OnStarted() override;
    void OnFrame() override;
};
