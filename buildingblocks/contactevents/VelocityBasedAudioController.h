#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace Fizzmoor::Common {

// Sets a sound's pitch from a body's horizontal speed every frame: abs(vx) * velocityFactor.
class VelocityBasedAudioController : public engine::Component {
public:
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Rigidbody2D> trackedRigidbody;
    float velocityFactor = 0.0f;

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
