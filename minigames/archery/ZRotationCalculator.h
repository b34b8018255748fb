#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Archery {

// Measures every frame the angle of the line from pointB to pointA against the reversed reference
// direction about the view axis (degrees, -180..180, counter-clockwise positive) and hands it to
// every listener.
class ZRotationCalculator : public engine::Component {
public:
    // Empty entries are skipped.
    std::vector<std::function<void(float)>> angleListeners;
    engine::Ref<engine::GameObject> pointA;
    engine::Ref<engine::GameObject> pointB;
    glm::vec3 referenceLine{-1.0f, 0.0f, 0.0f};
    // A line pointing left gives no angle (the listeners keep the last one).
    bool ignoreFlippedPose = false;
    bool printDebug = false;

    // The angle of `line` measured from -referenceLine; none when either has no direction.
    static std::optional<float> AngleToReference(const glm::vec3& line, const glm::vec3& referenceLine);

    void OnFrame() override;
};

}  // namespace Fizzmoor::Archery
