#pragma once

#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/core/GameControlledBehaviour.h"

#include <optional>
#include <vector>

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace Fizzmoor::Common {
class CrazyMotionAdapter;
}

namespace Fizzmoor::BottleWaddle {

// A player's soda bottle: while the game is Playing or CountingDown it signals each shake
// above the threshold (at most every shakeUpdateInterval), shows the shaking look with a hold of
// shakeAnimatorUpdateInterval either way, and lights its charge levels as the charge grows.
// Main thread.
class SodaBottle : public Common::GameControlledBehaviour {
public:
    static constexpr const char* kIsShaking = "IsShaking";

    struct ShakeEnergyLevelEffects {
        // Charge fraction (0..1) at which the level shows.
        float fractionOfMaxEnergy01 = 0.0f;
        engine::Ref<engine::GameObject> activatedObject;
    };

    engine::Ref<Common::CrazyMotionAdapter> crazyMotionAdapter;
    float shakeEnergyMinimumThreshold = 3.0f;
    // Seconds.
    float shakeUpdateInterval = 0.1f;
    float shakeAnimatorUpdateInterval = 2.0f;
    engine::Ref<engine::Animator> bottleShakeAnimator;
    std::vector<ShakeEnergyLevelEffects> shakeEnergyLevelEffectsList;
    engine::Event<> onShakeAboveThreshold;
    // Game clock.
    std::optional<double> lastUpdateTime;
    std::optional<double> lastAnimationUpdateTime;
    bool isShaking = false;

    void OnFrame() override;
};

}  // namespace Fizzmoor::BottleWaddle
