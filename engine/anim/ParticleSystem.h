#pragma once

#include "engine/anim/Particle.h"
#include "engine/anim/ParticleSystemModules.h"
#include "engine/anim/ParticleSystemPhysics.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <random>
#include <unordered_map>
#include <vector>

namespace engine {

// Emits and moves particles on the main thread, once per OnFrame (scaled time unless the main
// module says unscaled, times its simulation speed). Each step first ages and moves the live
// particles (removing those whose lifetime ended), then emits the step's new ones. Random draws come
// from `randomSeed`, so a system replays the same particles. Positions are readable for drawing
// (in the simulation space; WorldPosition converts).
//
// Settings are plain fields, read and written at any time; they apply from the next frame.
//
// After each frame step: with the collision module, particles that now touch a solid 2D collider
// bounce and lose lifetime, `particleCollided` is raised and the collider object's
// ParticleCollisionReceiver components are called, once per particle and collision; with the
// trigger module, when particles entered or left one of its colliders, OnParticleOverlap runs on
// the components of this system's object, and GetTriggerParticles lists them until the next step.
class ParticleSystem : public Component {
public:
    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    ParticleCollisionModule collision;
    ParticleTriggerModule trigger;
    // Changing it takes effect at the next Play from a stop or at a restart.
    uint32_t randomSeed = 0;

    // With `withChildren`, the systems of the object's descendants too.
    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Removes every particle; playing goes on.
    void Clear(bool withChildren = true);
    // Runs `seconds` of simulation at once; with `restart` it first goes back to time 0 with no
    // particles (Simulate(0, true, true) resets a system and its children).
    void Simulate(float seconds, bool withChildren = true, bool restart = true);
    // Emits `count` particles now, playing or not (never past maxParticles).
    void Emit(int count);

    // Playing: emitting, or with live particles after a cycle that does not loop ended. Stop ends
    // it at once, though the particles left go on moving until their lifetimes end.
    bool isPlaying() const { return state_ == State::Playing; }
    bool isEmitting() const { return state_ == State::Playing && emitting_; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }
    glm::vec3 WorldPosition(const Particle& particle) const;

    // The particles of the last step that entered, left or are inside the trigger colliders, and
    // (with `data`) the colliders of each; returns the count.
    int GetTriggerParticles(ParticleSystemTriggerEventType type, std::vector<Particle>& particles,
                            ParticleTriggerColliderData* data = nullptr) const;
    // A particle hit a collider (the particle as it is after the bounce).
    Event<ParticleSystem&, Collider2D&, const Particle&> particleCollided;

    void OnActivated() override;
    void OnFrame() override;

private:
    enum class State { Stopped, Playing, Paused };
    template <class F>
    void ForEach(bool withChildren, F f);
    void Step(float seconds);
    void EmitBursts(float from, float to, bool includeStart);
    void EmitOne();
    void Restart();
    void Collide(const std::vector<glm::vec3>& before);
    void CheckTriggers();
    struct TriggerList {
        std::vector<Particle> particles;
        ParticleTriggerColliderData data;
    };

    State state_ = State::Stopped;
    bool emitting_ = false;
    bool startPending_ = false;  // the cycle's first step includes bursts at time 0
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;
    uint32_t nextId_ = 1;
    std::mt19937 random_{0};
    std::vector<Particle> particles_;
    // Per particle id: instance ids of the colliders it touches (collision) or is inside (trigger).
    std::unordered_map<uint32_t, std::vector<int>> touching_;
    std::unordered_map<uint32_t, std::vector<int>> inside_;
    TriggerList entered_, exited_, within_;
};

}  // namespace engine
