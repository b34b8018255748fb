#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <cstdint>

namespace engine {
class Animator;
class BoxCollider2D;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::PoopOutTheFire {

// A gingerbread runner out of the stove: it runs along the ground at a random speed, turns at
// walls, and is either saved by a player (walks off towards the saver's side and is removed 10 s
// later) or burnt (removed 2 s after it starts to burn). A saved runner cannot burn; once saved or
// burning it takes no contacts. Main thread.
class GingerbreadManBehaviour : public engine::Component {
public:
    enum class HitPlayer : int32_t { Player1 = 0, Player2 = 1, Unknown = 2 };

    static constexpr const char* kDie = "Die";
    static constexpr const char* kSaved = "Saved";
    static constexpr const char* kWalk = "Walk";
    static constexpr const char* kGroundTag = "Ground";
    static constexpr const char* kWallTag = "Wall";
    static constexpr double kSavedSeconds = 1.0;
    static constexpr double kWalkOffSeconds = 10.0;
    static constexpr double kBurnSeconds = 2.0;

    engine::Ref<engine::BoxCollider2D> boxCollider;
    engine::Ref<engine::Rigidbody2D> rigidbody2d;
    engine::Event<> savedByPlayerOne;
    engine::Event<> savedByPlayerTwo;
    float runningSpeed = 2.0f;
    float maxRunningSpeed = 4.0f;
    float walkingSpeed = 0.7f;
    // 1 right, -1 left.
    int32_t initialDirection = 1;
    engine::Ref<engine::Animator> animator;
    engine::Event<> burntIntoAshes;
    HitPlayer hitPlayer = HitPlayer::Unknown;
    bool isSaved = false;

    void OnCreated() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;

    void SetHitByPlayerOne();
    void SetHitByPlayerTwo();
    void SavedLife();
    void BurntIntoAshes();
    void StopRunning();
    void ChangeFacingDirection();

private:
    engine::Task<void> Save();
    engine::Task<void> Burn();
    void Trigger(int id);

    bool burning_ = false;
};

}  // namespace Fizzmoor::PoopOutTheFire
