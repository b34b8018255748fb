#pragma once

#include <memory>

#include "bodytracking/motion/GyroSetupState.h"
#include "bodytracking/records/History.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"
#include "platform/sensors/IGravitySensor.h"

namespace Lumo {

// Judges every engine frame whether the phone leans back at a good angle for the camera (between
// minYAngle and maxYAngle degrees, screen facing slightly up), smooths the verdict by majority
// over a short window of the fixed-step clock and raises the state. A machine without a gravity
// sensor is simulated as a phone held at the middle of the range. A frame whose sensor gives no
// usable value is skipped with a warning. Main thread.
class GyroSetupController : public engine::Component {
public:
    float minYAngle = 11;
    float maxYAngle = 18;
    float isGoodTiltSmoothWindow = 1;
    bool useOverwriteAngle = false;
    float overwriteAngle = 0;
    // Read every frame; the machine's own sensor when none is set before the first frame.
    std::shared_ptr<platform::IGravitySensor> gravitySensor;

    GyroSetupState state;
    History<bool> isGoodTiltHistory{1};
    engine::Event<const GyroSetupState&> StateUpdated;

    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;

    void SetYAngleRange(float aMinYAngle, float aMaxYAngle);
    // True when the tilt is simulated: no gravity sensor on this machine.
    bool IsInAutoMode() const;
    // A phone leaning back by `angleDegrees`: (0, -cos a, -sin a).
    static glm::vec3 SimulatedGravity(float angleDegrees);

private:
    bool UpdateInstantState();
    void UpdateSmoothedState();
    void Warn(const std::string& message);

    bool warned_ = false;
};

}  // namespace Lumo
