#pragma once

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/RenderTexture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

// A view of the scene: it looks along its object's forward axis (+z) with +y up. Each frame the
// render system draws, through every active and enabled camera in `depth` order (lower first,
// equal depths in creation order), the renderers whose object layer is in `cullingMask`, into
// `targetTexture` or, with none, the screen. Main thread.
class Camera : public Component {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    bool orthographic = false;
    // Half the view height in world units (orthographic).
    float orthographicSize = 5.0f;
    // Vertical, degrees (perspective).
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Bit per object layer (LayerMask); everything by default.
    uint32_t cullingMask = 0xFFFFFFFFu;
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor = Color::Black();
    // Normalised viewport in the target: x, y (from the bottom-left), width, height.
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    std::shared_ptr<RenderTexture> targetTexture;

    // Width over height: the set value, else the viewport's.
    float aspect() const;
    void SetAspect(float value) { aspect_ = value; }
    void ResetAspect() { aspect_ = 0.0f; }

    // Layers by name; an unknown name changes nothing.
    void ShowLayer(std::string_view layerName);
    void HideLayer(std::string_view layerName);

    // Size of the target (the texture, or the screen) and of the viewport in it, in pixels.
    glm::ivec2 targetSize() const;
    int pixelWidth() const;
    int pixelHeight() const;

    glm::mat4 projectionMatrix() const;
    // World to view space (GL convention: the camera looks down -z).
    glm::mat4 worldToCameraMatrix() const;
    // Pixels from the viewport's bottom-left; z is the distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // Inverse of WorldToScreenPoint: `screen.z` is the distance in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;

    // Draws this camera now (into its target), outside the frame's render pass. False with no
    // render system.
    bool Render();

    // The first active and enabled camera tagged "MainCamera"; nullptr when none.
    static Camera* main();
    // Active and enabled cameras in drawing order.
    static std::vector<Camera*> allCameras();

private:
    float aspect_ = 0.0f;
};

}  // namespace engine
