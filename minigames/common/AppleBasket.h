#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "minigames/common/AppleCatchGameConfig.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Collider2D;
class GameObject;
class TextRenderer;
}  // namespace engine

namespace Fizzmoor::Common {

// A player's basket in the apple-catching game: every apple (an object tagged "Egg") that falls in
// scores at once, and a full batch scores a bonus, empties the basket and pops the bonus.
class AppleBasket : public engine::Component {
public:
    static constexpr const char* kAppleTag = "Egg";
    static constexpr float kPopDistance = 3.0f;
    static constexpr float kMinimumTilt = 20.0f;  // degrees from straight up
    static constexpr float kMaximumTilt = 45.0f;
    static constexpr double kBatchPopDelay = 0.5;  // seconds

    int32_t objectsRequired = 5;
    engine::Ref<engine::TextRenderer> textMeshPro;  // the "{0}/{1}" counter
    std::optional<engine::Prefab> popScoreTemplate;  // an object with a PopScore
    engine::Ref<PointsScoreController> pointsScoreController;
    AppleCatchGameConfig appleCatchConfig;
    engine::Event<> onBatchCollected;
    std::vector<engine::Ref<engine::GameObject>> objectsContained;

    void OnStarted() override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;
    void OnOverlapEnded2D(engine::Collider2D& other) override;

    static bool IsGolden(const engine::GameObject& apple);

private:
    bool Contains(const engine::GameObject& apple) const;
    void RefreshCounter();
    void AddPoints(int points);
    engine::GameObject* Pop(int points, glm::vec3 at, std::optional<float> tiltDegrees);
    engine::Task<void> PopBatchLater(int points);
};

}  // namespace Fizzmoor::Common
