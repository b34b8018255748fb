/*
 * Records the camera's angles at start and derives a new vertical one whenever the screen's size
 * changes.
 */
#include "foundation/ui/PerspectiveCameraAspectRatioFitter.h"

#include "engine/core/GameObject.h"

#include "engine/ui/UiSystem.h"

#include <glm/glm.hpp>

#include <cmath>

void PerspectiveCameraAspectRatioFitter::OnStarted() {
    cameraComponent = GetComponent<engine::Camera>();
    engine::Camera* camera = cameraComponent.get();
    if (!camera) return;
    // Kept apart from the camera, whose own value OnFrame overwrites; computing from that would
    // add up over resizes.
    targetVerticalFieldOfView = camera->fieldOfView;
    // The tangents of the half angles relate as width to height: 60° vertical at 16:9 gives about
    // 91.5° horizontal.
    targetHorizontalFieldOfView =
        glm::degrees(2.0f * std::atan(std::tan(glm::radians(targetVerticalFieldOfView) / 2.0f) * aspectRatio));
}

void PerspectiveCameraAspectRatioFitter::OnFrame() {
    const glm::vec2 screen = engine::ui::UiSystem::screenSize();
    const int width = static_cast<int>(screen.x);
    const int height = static_cast<int>(screen.y);
    // The stored sizes start at 0, so the first frame with a real screen sets the angle.
    if (width == previousScreenWidth && height == previousScreenHeight) return;
    previousScreenWidth = width;
    previousScreenHeight = height;
    if (engine::Camera* camera = cameraComponent.get()) camera->fieldOfView = ComputeFieldOfView();
}

float PerspectiveCameraAspectRatioFitter::ComputeFieldOfView() const {
    const glm::vec2 screen = engine::ui::UiSystem::screenSize();
    const float a = screen.x / screen.y;
    if (aspectRatio <= a) return targetVerticalFieldOfView;
    // Inverse of the step in OnStarted: on a square screen, that 91.5° becomes the vertical angle.
    return glm::degrees(2.0f * std::atan(std::tan(glm::radians(targetHorizontalFieldOfView) / 2.0f) / a));
}
