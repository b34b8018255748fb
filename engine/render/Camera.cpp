/*
 * Derives sizes, matrices and point conversions from the camera's public fields. The target's size
 * gives the viewport's size, that gives the aspect unless one is set, and the aspect shapes the
 * projection. Nothing is cached, so a changed field or a resized target shows in the next call.
 * Active cameras are listed in drawing order, and the main camera is picked from that list.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/SceneManager.h"
#include "engine/render/RenderSystem.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {
namespace {
constexpr int kDefaultScreenWidth = 1280;
constexpr int kDefaultScreenHeight = 720;
}  // namespace

glm::ivec2 Camera::targetSize() const {
    if (targetTexture) return {targetTexture->width(), targetTexture->height()};
    if (RenderSystem* system = RenderSystem::Current()) return {system->screenWidth(), system->screenHeight()};
    return {kDefaultScreenWidth, kDefaultScreenHeight};
}

// Rounds to the nearest pixel, so half of a 5 pixel target is 3. The minimum of 1 keeps aspect and
// ScreenToWorldPoint from dividing by zero.
int Camera::pixelWidth() const { return std::max(1, static_cast<int>(targetSize().x * rect.z + 0.5f)); }
int Camera::pixelHeight() const { return std::max(1, static_cast<int>(targetSize().y * rect.w + 0.5f)); }

float Camera::aspect() const {
    // Zero or less means that no aspect is set.
    if (aspect_ > 0.0f) return aspect_;
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

void Camera::ShowLayer(std::string_view layerName) {
    const int layer = LayerMask::NameToLayer(layerName);
    if (layer >= 0) cullingMask |= (1u << layer);
}

void Camera::HideLayer(std::string_view layerName) {
    const int layer = LayerMask::NameToLayer(layerName);
    if (layer >= 0) cullingMask &= ~(1u << layer);
}

glm::mat4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic) {
        return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                          nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // The object looks along +z; GL view space looks down -z.
    const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    // Built from position and rotation only, so the object's scale does not stretch the view. A
    // point 5 units ahead has z = 5 after the inverse and -5 after the flip.
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), transform().position()) *
                                glm::mat4_cast(transform().rotation());
    return flip * glm::inverse(placement);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix() * view;
    // For a perspective camera w is the distance in front of it; a point in the camera's own plane
    // has w near 0 and stays undivided.
    const glm::vec3 ndc = glm::abs(clip.w) > 1e-8f ? glm::vec3(clip) / clip.w : glm::vec3(clip);
    // Maps -1..1 to 0..size: in an 800 pixel wide viewport ndc.x = 0.5 gives 600. A point behind
    // the camera still gets x and y, and only its negative z tells.
    return {(ndc.x * 0.5f + 0.5f) * pixelWidth(), (ndc.y * 0.5f + 0.5f) * pixelHeight(), -view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const float nx = screen.x / pixelWidth() * 2.0f - 1.0f;
    const float ny = screen.y / pixelHeight() * 2.0f - 1.0f;
    glm::vec3 view;
    if (orthographic) {
        view = {nx * orthographicSize * aspect(), ny * orthographicSize, -screen.z};
    } else {
        // Half the view's height at that distance: 60 degrees at distance 10 gives tan(30°) * 10,
        // about 5.77.
        const float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f) * screen.z;
        view = {nx * halfHeight * aspect(), ny * halfHeight, -screen.z};
    }
    return glm::vec3(glm::inverse(worldToCameraMatrix()) * glm::vec4(view, 1.0f));
}

bool Camera::Render() {
    RenderSystem* system = RenderSystem::Current();
    if (!system) return false;
    system->RenderCamera(*this);
    return true;
}

Camera* Camera::main() {
    // The list is sorted by depth, so among several tagged cameras the one with the lowest depth
    // wins.
    for (Camera* camera : allCameras()) {
        if (camera->CompareTag(kMainCameraTag)) return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras;
    if (SceneManager* scenes = SceneManager::Current()) {
        for (Camera* camera : scenes->FindAll<Camera>(false)) {
            if (camera->isActiveAndEnabled()) cameras.push_back(camera);
        }
    }
    // A stable sort keeps cameras of equal depth in the order FindAll gave them.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

}  // namespace engine
