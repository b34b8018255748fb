#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Collider3D;
class SpriteRenderer;
}  // namespace engine

namespace Fizzmoor::DirtyDigger {

struct DirtyDiggerGameConfig;

// One block of a cave. A digger (an object tagged "Player1" or "Player2") landing on it cracks it
// one stage, at most once per jump cooldown; the hit that reaches the last stage breaks it: its
// collider goes off and its picture goes. Main thread (3D contacts in the physics step).
class BreakableBlock : public engine::Component {
public:
    static constexpr const char* kStagesMissing = "Sprite stages not set";

    std::shared_ptr<const DirtyDiggerGameConfig> config;
    // Told the top of the block at each hit that does not break it.
    std::function<void(float)> blockHit;
    // Told the block's centre when it breaks.
    std::function<void(const glm::vec3&)> blockBroken;
    // Taken from the block's object at creation.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::Collider3D> blockCollider;
    int currentStageIndex = 0;
    // Game-clock seconds of the last hit.
    std::optional<double> lastHitTime;

    bool isBroken() const { return broken_; }
    // Shows damage stage `index`; logs kStagesMissing when there is no picture for it.
    void SetSprite(int index);

    void OnCreated() override;
    void OnContactBegan3D(const engine::Collision3D& collision) override;

private:
    bool broken_ = false;
};

}  // namespace Fizzmoor::DirtyDigger
