#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/reactive/Subscription.h"

namespace engine {
class GameObject;
class MeshRenderer;
namespace ui {
class Text;
}
}  // namespace engine

namespace Lumo {

class GyroSetupController;
class GyroSetupState;

// Test-scene companion of the tilt check: turns a phone model with the measured gravity, colours
// it green while the tilt is good (blue otherwise) and shows the state as text.
class GyroTestingController : public engine::Component {
public:
    engine::ui::Text* debugText = nullptr;
    engine::GameObject* phoneObject = nullptr;
    engine::MeshRenderer* phoneRenderer = nullptr;
    GyroSetupController* gyroSetupController = nullptr;

    void OnCreated() override;
    void OnDestroyed() override;

    void HandleStateUpdated(const GyroSetupState& state);
    // Each line ends in a line break.
    static std::string TextOf(const GyroSetupState& state);

private:
    engine::Subscription subscription_;
};

}  // namespace Lumo
