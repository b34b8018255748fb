#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/Slider.h"

#include <glm/glm.hpp>

// Zooms with a slider: every frame the camera's field of view (`usesFOV`) or the object's local
// position (towards (0, v, -v)) eases towards the slider's value v by d = smoothed dt² × zoomSpeed.
class ApplyZoom : public engine::Component {
public:
    engine::Ref<engine::Camera> cameraComponent;
    engine::Ref<engine::ui::Slider> zoomSlider;
    float zoomSpeed = 9.0f;
    bool usesFOV = false;
    glm::vec2 localZRange{0.0f};  // scene data; not read

    void OnFrame() override;
};
