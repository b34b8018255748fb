#pragma once

#include "engine/anim/Ease.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class AudioSource;
class ParticleSystem;
class GameObject;
}  // namespace engine

namespace Fizzmoor::Common {
class CrazyMotionAdapter;
}

namespace Fizzmoor::BottleWaddle {

class SodaBottle;

// One bottle's spray, opened by activating its object: it takes the bottle's charge then and
// sprays at full strength for D = max(0.2, charge / max charge) x maxSprayDuration seconds
// (particle speed rising along waterHeightCurve), then winds down over animationDuration while
// the bottle's charge levels go out from the top, and stops. Main thread.
class WaterSprayController : public engine::Component {
public:
    static constexpr const char* kIsSpreading = "IsSpreading";

    engine::Ref<Common::CrazyMotionAdapter> crazyMotionTracker;
    engine::Ref<engine::ParticleSystem> waterSprayParticleSystem;
    engine::Ease waterHeightCurve = engine::Ease::Linear;
    // Not consulted.
    float sprayAttackZAngle = 45.0f;
    // The object whose transform shrinks to half while spraying.
    engine::Ref<engine::GameObject> scaleTransform;
    engine::Ref<engine::Animator> bottleSpreadingAnimator;
    engine::Ref<SodaBottle> sodaBottle;
    engine::Ref<engine::AudioSource> audioSource;
    // Particle start speed range.
    float minSpeed = 5.0f;
    float maxSpeed = 15.0f;
    // Spread of start speeds above the nominal.
    float sprayRandomRangeMultiplier = 0.2f;
    // Seconds of the wind-down.
    float animationDuration = 3.0f;
    // Seconds of spray at full charge.
    float maxSprayDuration = 15.0f;
    // The charge when the spray opened.
    float totalEnergy = 0.0f;
    // Game clock when it opened.
    double startTime = 0.0;

    float StoredEnergy01() const;
    float SprayDuration() const;
    // The spray's whole length: SprayDuration + animationDuration.
    float GetSprayDuration() const;
    // minSpeed + (maxSpeed - minSpeed) x waterHeightCurve(x).
    float Ease(float x) const;
    bool finished() const { return finished_; }

    void OnActivated() override;
    void OnFrame() override;

private:
    void SetSpeed(float s);

    bool opened_ = false;
    bool finished_ = false;
};

}  // namespace Fizzmoor::BottleWaddle
