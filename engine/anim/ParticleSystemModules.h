#pragma once

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace engine {

// A constant, or a value drawn uniformly between two constants for each particle.
struct ParticleRange {
    float min = 0.0f;
    float max = 0.0f;
    ParticleRange(float constant = 0.0f) : min(constant), max(constant) {}
    ParticleRange(float low, float high) : min(low), max(high) {}
    float Evaluate(std::mt19937& random) const {
        if (min == max || !std::isfinite(min) || !std::isfinite(max)) return min;
        return std::uniform_real_distribution<float>(std::min(min, max), std::max(min, max))(random);
    }
};

// `count` particles at `time` seconds into each cycle of the system, repeated `cycles` times
// `interval` seconds apart.
struct ParticleBurst {
    float time = 0.0f;
    int count = 0;
    int cycles = 1;
    float interval = 0.01f;
};

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };
// Cone: along the shape's +z within `angle` degrees, from a disc of `radius`; Sphere: every
// direction from a ball of `radius`; Circle: every direction of the shape's xy plane.
enum class ParticleSystemShapeType { Cone, Sphere, Circle };

struct ParticleMainModule {
    // Seconds of one cycle.
    float duration = 5.0f;
    bool loop = true;
    ParticleRange startLifetime{5.0f};
    ParticleRange startSpeed{5.0f};
    ParticleRange startSize{1.0f};
    glm::vec4 startColor{1.0f};
    // Times the world gravity (0, -9.81, 0).
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    bool playOnAwake = true;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
};

struct ParticleEmissionModule {
    bool enabled = true;
    // Particles per second.
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
};

struct ParticleShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    // Degrees.
    float angle = 25.0f;
    float radius = 1.0f;
    // Euler degrees, relative to the system's transform.
    glm::vec3 rotation{0.0f};
};

}  // namespace engine
