#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>
#include <opencv2/core/types.hpp>

#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// An axis-aligned box around marker objects that follow pose nodes, widened by the paddings once
// per marker after the first; optionally the play area's full height. Recomputed every frame.
// Main thread.
class PoseBox : public engine::Component {
public:
    static constexpr const char* kTooFewVertices = "Vertices must have at least 2 members";

    std::vector<engine::Ref<engine::GameObject>> vertices;
    bool isFullScreenHeight = false;
    // Invalid while any marker after the first is inactive.
    bool requireAllVertices = false;
    float paddingLeft = 0.05f;
    float paddingRight = 0.05f;
    glm::vec3 position{0.0f};
    glm::vec3 size{0.0f};
    // Keeps the scene's position and size and counts as valid.
    bool isDebugging = false;
    engine::Ref<engine::GameObject> debugView;
    bool isValid = false;

    glm::vec3 Position() const { return position; }
    glm::vec3 Size() const { return size; }
    bool IsValid() const { return isValid || isDebugging; }
    cv::Rect2f ToRect() const { return {position.x, position.y, size.x, size.y}; }

    // Throws std::invalid_argument with fewer than two vertices.
    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
