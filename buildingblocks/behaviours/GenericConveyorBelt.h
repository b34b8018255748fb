#pragma once

#include "gameruntime/definitions/BestOfNMetagameConfig.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Ease.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// Makes its kinematic 2D body a conveyor surface: each physics step the body jumps back by one
// step of belt travel and is moved forward again, so what rests on it is carried while the body
// stays put. The belt speeds up from minSpeed to maxSpeed along speedCurve over one party-match
// game (defaultGameDuration seconds of scaled time) and stays at maxSpeed after it; the belt
// animators' playback speed and the loop's pitch follow. Main thread.
class GenericConveyorBelt : public engine::Component {
public:
    static constexpr const char* kStopSoundIfNeeded = "StopSoundIfNeeded";

    std::vector<engine::Ref<engine::Animator>> beltAnimators;
    float currentAnimationSpeed = 1.0f;
    std::shared_ptr<engine::AudioClip> loopingBgSound;
    engine::Ease speedCurve = engine::Ease::Linear;
    // Without one, the default party-match length.
    std::shared_ptr<const BestOfNMetagameConfig> bestOfNMetagameConfig;
    engine::Ref<engine::AudioSource> mAudioPlayer;
    bool isMovingRight = false;
    // World units per second.
    float minSpeed = 1.89f;
    float maxSpeed = 5.94f;
    engine::Ref<engine::Rigidbody2D> mRigidBody;
    double startTime = 0.0;

    GenericConveyorBelt();

    // The surface speed now.
    float CurrentSpeed() const;
    void StopSoundIfNeeded();

    void OnStarted() override;
    void OnPhysicsStep() override;

private:
    float GameDuration() const;
    bool reportedBadLength_ = false;
};

}  // namespace Fizzmoor::Common
