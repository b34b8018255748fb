#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace engine {
class Rigidbody2D;
}

namespace Fizzmoor::VadoZedo {

// A thrown piece of junk (its object tagged "NestAttacker"): before its first frame it gives its
// 2D body the launch impulse and spin of its configuration. Main thread.
class NestAttacker : public engine::Component {
public:
    static constexpr const char* kTag = "NestAttacker";

    struct Config {
        float timeScale = 1.0f;  // not read by the junk
        glm::vec3 initialImpulseVelocity{0.0f};
        float initialTorque = 0.0f;
        int32_t playerIndex = 0;
    };

    Config config;
    engine::Ref<engine::Rigidbody2D> mRigidbody2D;

    void OnCreated() override;
    void SetConfig(const Config& newConfig) { config = newConfig; }
    void OnStarted() override;
};

}  // namespace Fizzmoor::VadoZedo
