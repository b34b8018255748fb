#pragma once

#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "gameruntime/core/GameControlledBehaviour.h"

#include <glm/vec3.hpp>

namespace engine {
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::Common {

// The volleyball: 2 s after play begins it is served on the left; a serve stops the ball, hangs it
// at (-6, 12) or (6, 12) without gravity for serveBallDelay seconds and then lets it fall with
// gravityScale. While the ball is above the top of the picture (y > 11.8) a marker shows where it
// is along x. Main thread.
class VolleyballBehaviour : public GameControlledBehaviour {
public:
    static constexpr float kIndicatorHeight = 11.8f;
    static constexpr double kOpeningServeSeconds = 2.0;
    static constexpr glm::vec3 kLeftServe{-6.0f, 12.0f, 0.0f};
    static constexpr glm::vec3 kRightServe{6.0f, 12.0f, 0.0f};

    // The marker that follows the ball along x, and its picture shown while the ball is high.
    engine::Ref<engine::GameObject> ballIndicator;
    engine::Ref<engine::GameObject> indicatorImage;
    float gravityScale = 1.5f;
    float serveBallDelay = 1.5f;
    engine::Ref<engine::Rigidbody2D> rigidbody2d;
    glm::vec3 originalIndicatorPos{0.0f};

    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;
    void GameIsPlaying() override;

    void ServeOnLeftSide();
    void ServeOnRightSide();

private:
    engine::Task<void> OpeningServe();
    engine::Task<void> Serve(glm::vec3 position);
};

}  // namespace Fizzmoor::Common
