/*
 * Mirrors each state raised by the setup controller's StateUpdated event onto up to three scene
 * objects. The handler runs once per event and keeps nothing between calls. Each target is
 * optional, so a scene may connect just some of them, and without a controller the component stays
 * idle.
 */
#include "bodytracking/motion/GyroTestingController.h"

#include <fmt/format.h>

#include "bodytracking/motion/GyroSetupController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"

namespace Lumo {

namespace {

std::string Vector(const glm::vec3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

// fmt would print a bool in lower case; this gives the capitalised form.
std::string Bool(bool value) { return value ? "True" : "False"; }

}  // namespace

void GyroTestingController::OnCreated() {
    if (gyroSetupController == nullptr) return;
    subscription_ = gyroSetupController->StateUpdated.Subscribe([this](const GyroSetupState& state) { HandleStateUpdated(state); });
    subscription_.AddTo(destroyCancellationToken());
}

// The handler captures this, so the subscription must end with the component.
void GyroTestingController::OnDestroyed() { subscription_.Dispose(); }

void GyroTestingController::HandleStateUpdated(const GyroSetupState& state) {
    if (phoneObject != nullptr) state.RotatePhoneToMatchWorldPhone(phoneObject->transform());
    if (phoneRenderer != nullptr)
        phoneRenderer->color = state.isGoodTilt ? engine::Color(0, 1, 0, 1) : engine::Color(0, 0.44705883f, 1, 1);
    if (debugText != nullptr) debugText->SetText(TextOf(state));
}

// Vectors are cut to two decimals, while the angles print with as many digits as the float needs.
std::string GyroTestingController::TextOf(const GyroSetupState& state) {
    std::string text;
    text += "g: " + Vector(state.gravity) + "\n";
    text += "phoneYInWorld: " + Vector(state.phoneYInWorld) + "\n";
    text += fmt::format("isTiltedUp: {}\n", Bool(state.isTiltedUp));
    text += fmt::format("yAngle: {}\n", state.yAngle);
    text += fmt::format("Angle Range: [{},{}]\n", state.minYAngle, state.maxYAngle);
    text += fmt::format("isGood: {} smoothed: {}\n", Bool(state.isGoodTilt), Bool(state.isGoodTiltSmoothed));
    return text;
}

}  // namespace Lumo
