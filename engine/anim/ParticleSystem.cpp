/*
 * Runs a particle simulation: OnFrame and Simulate hand a number of seconds to Step, which ages
 * and moves the live particles, bounces them, removes the dead, emits new ones and finally tests
 * the trigger colliders. state_ decides whether frames advance the system, while emitting_ decides
 * whether new particles are due, so a stopped system can still finish its old ones. Each particle
 * gets an id from nextId_, and touching_ and inside_ use it to tell a new contact from one that
 * lasted since the previous step. Handlers run in the middle of a step, so delivery relies on weak
 * references.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/time/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float kParticleSystemPi = 3.14159265358979f;
constexpr glm::vec3 kGravity{0.0f, -9.81f, 0.0f};
constexpr float kMaxStep = 3600.0f;
// Caps the emission loop in Step: with the shortest duration of 0.0001 s, a full 3600 s step would
// otherwise walk 36 million cycles.
constexpr int kMaxCyclesPerStep = 10000;
}  // namespace

template <class F>
void ParticleSystem::ForEach(bool withChildren, F f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* system : gameObject().GetComponentsInChildren<ParticleSystem>(true)) f(*system);
}

// Reseeding makes equal settings and equal step lengths draw the same particles again.
// startPending_ lets bursts at time 0 fire in the first emitting step.
void ParticleSystem::Restart() {
    particles_.clear();
    time_ = 0.0f;
    emitCarry_ = 0.0f;
    random_.seed(randomSeed);
    nextId_ = 1;
    startPending_ = true;
}

// A paused system resumes where it was, and one that is already emitting is left alone. If old
// particles are still alive, only the cycle starts over: they stay, and nextId_ goes on counting
// so that ids do not clash. With ids 1 to 40 given out, the next is 41.
void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        if (s.state_ == State::Paused) {
            s.state_ = State::Playing;
            return;
        }
        if (s.state_ == State::Playing && s.emitting_) return;
        if (s.particles_.empty()) s.Restart();
        else {
            s.time_ = 0.0f;
            s.emitCarry_ = 0.0f;
            s.startPending_ = true;
        }
        s.state_ = State::Playing;
        s.emitting_ = true;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        if (s.state_ == State::Playing) s.state_ = State::Paused;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& s) {
        s.emitting_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) s.particles_.clear();
        s.state_ = State::Stopped;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) { s.particles_.clear(); });
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
    ForEach(withChildren, [seconds, restart](ParticleSystem& s) {
        if (restart) {
            s.Restart();
            // Paused keeps Step from ending in Stopped when no particles are left, and keeps
            // OnFrame from advancing the result afterwards.
            s.state_ = State::Paused;
            s.emitting_ = true;
        }
        if (seconds > 0.0f) s.Step(seconds);
        // A Stop called by a handler during the step stays in force; otherwise the system is left
        // frozen at the simulated time.
        if (restart && s.state_ != State::Stopped) s.state_ = State::Paused;
    });
}

void ParticleSystem::Emit(int count) {
    // Room is negative when maxParticles was lowered below the live count, and then the loop does
    // not run. With a maximum of 1000 and 990 alive, a count of 25 emits 10.
    const int room = std::max(0, main.maxParticles) - static_cast<int>(particles_.size());
    for (int i = 0; i < std::min(count, room); ++i) EmitOne();
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& particle) const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) return particle.position;
    return transform().TransformPoint(particle.position);
}

// The order of the random draws is part of the replay: adding, dropping or moving one changes what
// is drawn after it from the same seed. With the shape off, the particle starts at the origin and
// heads along +z.
void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) return;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    glm::vec3 direction(0.0f, 0.0f, 1.0f);
    glm::vec3 offset(0.0f);
    if (shape.enabled) {
        const float turn = unit(random_) * 2.0f * kParticleSystemPi;
        // The square root spreads points evenly over a disc's area. A draw of 0.25 gives half the
        // radius, which encloses a quarter of the area; without the root, starts would crowd at
        // the centre.
        const float reach = std::sqrt(unit(random_)) * std::max(0.0f, shape.radius);
        switch (shape.shapeType) {
            case ParticleSystemShapeType::Cone: {
                // The same turn serves offset and direction, so particles fan outwards from where
                // they start. At turn 0 the offset lies on +x and the direction leans from +z
                // towards +x.
                const float spread = glm::radians(std::clamp(shape.angle, 0.0f, 90.0f)) * unit(random_);
                direction = glm::vec3(std::sin(spread) * std::cos(turn), std::sin(spread) * std::sin(turn), std::cos(spread));
                offset = glm::vec3(std::cos(turn), std::sin(turn), 0.0f) * reach;
                break;
            }
            case ParticleSystemShapeType::Sphere: {
                // An even z in -1..1 with an even turn gives evenly spread directions; drawing two
                // angles instead would crowd the poles. The max below keeps rounding from putting
                // a negative number under the root.
                const float z = unit(random_) * 2.0f - 1.0f;
                const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
                direction = glm::vec3(r * std::cos(turn), r * std::sin(turn), z);
                offset = direction * reach;
                break;
            }
            case ParticleSystemShapeType::Circle:
                direction = glm::vec3(std::cos(turn), std::sin(turn), 0.0f);
                offset = direction * reach;
                break;
        }
        const glm::quat rotation = EulerToQuat(shape.rotation);
        direction = rotation * direction;
        offset = rotation * offset;
    }
    // Settings come from data: a value that is not finite counts as 0.
    auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
    Particle particle;
    const float speed = finite(main.startSpeed.Evaluate(random_));
    // A lifetime of 0 is allowed: the particle is added, then removed when the next step ages it.
    particle.startLifetime = std::max(0.0f, finite(main.startLifetime.Evaluate(random_)));
    particle.remainingLifetime = particle.startLifetime;
    particle.startSize = std::max(0.0f, finite(main.startSize.Evaluate(random_)));
    particle.startColor = main.startColor;
    particle.randomSeed = nextId_++;
    // In world space the transform is applied once, here, so moving the object later does not drag
    // the particle along. The velocity is rotated but not scaled, which keeps its length equal to
    // the drawn speed.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        particle.position = transform().TransformPoint(offset);
        particle.velocity = transform().rotation() * direction * speed;
    } else {
        particle.position = offset;
        particle.velocity = direction * speed;
    }
    particles_.push_back(particle);
}

// Fires the bursts in the window from `from` (excluded unless includeStart) to `to` (included), so
// windows that meet never fire one twice. A burst at 0 with 3 cycles 0.5 s apart fires at 0 and
// 0.5 in a first window 0..0.5 with includeStart, and at 1.0 in the window 0.5..1.0.
void ParticleSystem::EmitBursts(float from, float to, bool includeStart) {
    for (const auto& burst : emission.bursts) {
        for (int cycle = 0; cycle < std::max(1, burst.cycles); ++cycle) {
            const float at = burst.time + static_cast<float>(cycle) * std::max(0.0f, burst.interval);
            if ((at > from || (includeStart && at >= from)) && at <= to) Emit(burst.count);
        }
    }
}

void ParticleSystem::Step(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) return;
    // Bounds the work of one step, whatever the speed or the Simulate call asked for.
    seconds = std::min(seconds, kMaxStep);
    // Ages what lives first, so particles emitted in this step start with their whole lifetime.
    const glm::vec3 gravity = main.gravityModifier * (main.simulationSpace == ParticleSystemSimulationSpace::World
                                                          ? kGravity
                                                          : transform().InverseTransformDirection(kGravity));
    // Matched to particles_ by index, so nothing may be added or removed between this copy and the
    // bounces in Collide.
    std::vector<glm::vec3> before;
    if (collision.enabled) {
        before.reserve(particles_.size());
        for (const auto& particle : particles_) before.push_back(particle.position);
    }
    for (auto& particle : particles_) {
        particle.remainingLifetime -= seconds;
        // Velocity changes before position, so the move already uses the new speed: from rest,
        // -9.81 over 0.1 s gives -0.981 and a move of -0.0981.
        particle.velocity += gravity * seconds;
        particle.position += particle.velocity * seconds;
    }
    if (collision.enabled) Collide(before);
    // Runs after Collide so that particles whose last lifetime was lost in a collision go in the
    // same step.
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0.0f; });
    if (emitting_ && emission.enabled) {
        float remaining = seconds;
        // The lower bound keeps a duration of 0 from giving spans of 0, with which the loop would
        // make no progress.
        const float duration = std::max(1e-4f, main.duration);
        // Walks cycle by cycle so every cycle's bursts fire.
        for (int cycles = 0; remaining > 0.0f && emitting_ && cycles < kMaxCyclesPerStep; ++cycles) {
            // Stops at the end of the cycle. With a duration of 5, a time of 4.9 and a step of
            // 0.3, the first pass covers 0.1 and the second 0.2 of the next cycle.
            const float span = std::min(remaining, duration - time_);
            const float from = time_;
            EmitBursts(from, from + span, startPending_);
            startPending_ = false;
            // Keeps the fraction of a particle between steps. At 10 per second and 0.016 s steps
            // the carry grows by 0.16; the seventh step reaches 1.12, emits one and keeps 0.12.
            // Without it, short steps would emit nothing.
            emitCarry_ += std::max(0.0f, emission.rateOverTime) * span;
            const float whole = std::floor(emitCarry_);
            emitCarry_ -= whole;
            // Limited while still a float, because converting a float too large for int is
            // undefined.
            Emit(static_cast<int>(std::min(whole, static_cast<float>(std::max(0, main.maxParticles)))));
            time_ += span;
            remaining -= span;
            if (time_ >= duration) {
                if (main.loop) {
                    time_ = 0.0f;
                    startPending_ = false;
                    // Bursts at time 0 of the next cycle belong to its start.
                    EmitBursts(-1.0f, 0.0f, true);
                } else {
                    time_ = duration;
                    emitting_ = false;
                }
            }
        }
    } else if (emitting_) {
        // With emission disabled the clock still runs, so a system that does not loop comes to its
        // end.
        time_ = std::min(time_ + seconds, std::max(0.0f, main.duration));
        if (!main.loop && time_ >= main.duration) emitting_ = false;
        else if (main.loop && time_ >= main.duration) time_ = 0.0f;
    }

    // Comes after emission, so particles born in this step are already tested against the
    // triggers, though not yet for collisions.
    if (trigger.enabled) CheckTriggers();
    if (!emitting_ && particles_.empty() && state_ == State::Playing) state_ = State::Stopped;
}

// Handles all bounces first and calls handlers afterwards, so no handler runs while particles_ is
// being walked. Only a collider that was not touched in the previous step counts as a hit; a
// lasting contact is recorded again but does not bounce or cost lifetime.
void ParticleSystem::Collide(const std::vector<glm::vec3>& before) {
    const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World;
    std::unordered_map<uint32_t, std::vector<int>> touching;
    struct Hit {
        Ref<Collider2D> collider;
        size_t particle;
    };
    std::vector<Hit> hits;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& particle = particles_[i];
        const glm::vec3 position = WorldPosition(particle);
        const float radius = std::max(0.0f, particle.startSize * 0.5f * collision.radiusScale);
        auto colliders = Physics2D::OverlapCircleAll(glm::vec2(position), std::max(radius, 1e-4f), collision.collidesWith);
        const std::vector<int>& was = touching_[particle.randomSeed];
        for (Collider2D* collider : colliders) {
            if (collider->isTrigger()) continue;
            const int id = collider->instanceId();
            touching[particle.randomSeed].push_back(id);
            if (std::find(was.begin(), was.end(), id) != was.end()) continue;
            // Back to where it was, velocity reflected about the surface normal there.
            const glm::vec3 from = world ? before[i] : transform().TransformPoint(before[i]);
            glm::vec2 normal = glm::vec2(from) - collider->ClosestPoint(glm::vec2(from));
            glm::vec3 velocity = world ? particle.velocity : transform().TransformDirection(particle.velocity);
            // With no distance between the old position and the surface there is no direction to
            // read, so the reversed velocity stands in as the normal.
            if (glm::dot(normal, normal) < 1e-12f) normal = -glm::vec2(velocity);
            if (glm::dot(normal, normal) > 1e-12f) {
                const glm::vec3 n(glm::normalize(normal), 0.0f);
                const float into = glm::dot(velocity, n);
                // Acts only on motion into the surface. With velocity (3, -4), normal (0, 1) and
                // bounce 0.5, `into` is -4 and the result is (3, 2); bounce 0 would give (3, 0).
                if (into < 0.0f) velocity -= (1.0f + std::clamp(collision.bounce, 0.0f, 1.0f)) * into * n;
            }
            particle.position = before[i];
            particle.velocity = world ? velocity : transform().InverseTransformDirection(velocity);
            // The loss is a share of the start lifetime, not of what remains: 0.2 of 5 s costs 1 s
            // per hit, and two colliders hit in one step cost it twice.
            particle.remainingLifetime -= particle.startLifetime * std::clamp(collision.lifetimeLoss, 0.0f, 1.0f);
            hits.push_back({Ref<Collider2D>(collider), i});
        }
    }
    // Drops the ids of dead particles and of ended contacts, so touching the same collider again
    // later is a new hit.
    touching_.swap(touching);
    if (hits.empty()) return;
    // Copies: handlers may destroy things or emit.
    std::vector<std::pair<Ref<Collider2D>, Particle>> delivered;
    for (const auto& hit : hits) delivered.emplace_back(hit.collider, particles_[hit.particle]);
    Ref<ParticleSystem> self(this);
    for (const auto& [collider, particle] : delivered) {
        if (!self || !collider) continue;
        particleCollided.Invoke(*this, *collider, particle);
        for (auto* receiver : collider->gameObject().GetComponents<ParticleCollisionReceiver>()) {
            try {
                receiver->OnParticleCollision(*this, particle);
            } catch (const std::exception& error) {
                LogError(fmt::format("ParticleSystem: a particle collision handler on '{}' failed: {}",
                                     collider->gameObject().GetSceneObjectPath(), error.what()));
            }
            if (!self || !collider) break;
        }
    }
}

// Sorts the particles into entered, exited and within by comparing this step's overlaps with
// inside_. One particle can be in several lists: moving from collider A to B puts it in exited
// with A, and in entered and within with B.
void ParticleSystem::CheckTriggers() {
    entered_ = {};
    exited_ = {};
    within_ = {};
    std::unordered_map<uint32_t, std::vector<int>> inside;
    for (const auto& particle : particles_) {
        const glm::vec2 position(WorldPosition(particle));
        const float radius = std::max(0.0f, particle.startSize * 0.5f * trigger.radiusScale);
        const std::vector<int>& was = inside_[particle.randomSeed];
        std::vector<Collider2D*> now, in, out;
        for (const auto& slot : trigger.colliders) {
            Collider2D* collider = slot.get();
            // A destroyed or shapeless collider is skipped before the comparison, so its
            // disappearance is not reported as an exit.
            if (!collider || !collider->hasShapes()) continue;
            const bool overlaps = glm::distance(collider->ClosestPoint(position), position) <= radius;
            const bool before = std::find(was.begin(), was.end(), collider->instanceId()) != was.end();
            if (overlaps) {
                now.push_back(collider);
                inside[particle.randomSeed].push_back(collider->instanceId());
                if (!before) in.push_back(collider);
            } else if (before) {
                out.push_back(collider);
            }
        }
        if (!now.empty()) {
            // Particle and collider list are pushed together, so index i means the same particle
            // in both vectors.
            within_.particles.push_back(particle);
            within_.data.colliders.push_back(std::move(now));
        }
        if (!in.empty()) {
            entered_.particles.push_back(particle);
            entered_.data.colliders.push_back(std::move(in));
        }
        if (!out.empty()) {
            exited_.particles.push_back(particle);
            exited_.data.colliders.push_back(std::move(out));
        }
    }
    // A particle that died inside a collider is no longer in particles_, so its id is forgotten
    // here without an exit.
    inside_.swap(inside);
    // Particles that merely stay inside cause no call, but within_ is filled and can be read.
    if (entered_.particles.empty() && exited_.particles.empty()) return;
    Ref<ParticleSystem> self(this);
    for (Component* component : gameObject().GetComponents<Component>()) {
        Ref<Component> alive(component);
        try {
            component->OnParticleOverlap();
        } catch (const std::exception& error) {
            LogError(fmt::format("ParticleSystem: OnParticleOverlap on '{}' failed: {}",
                                 gameObject().GetSceneObjectPath(), error.what()));
        }
        // A handler may have destroyed this system, after which no member may be touched.
        if (!self) return;
    }
}

// Replaces the contents of both outputs with copies. The collider pointers in `data` are plain
// ones and do not turn null when a collider is destroyed.
int ParticleSystem::GetTriggerParticles(ParticleSystemTriggerEventType type, std::vector<Particle>& particles,
                                        ParticleTriggerColliderData* data) const {
    const TriggerList& list = type == ParticleSystemTriggerEventType::Enter  ? entered_
                              : type == ParticleSystemTriggerEventType::Exit ? exited_
                                                                             : within_;
    particles = list.particles;
    if (data) *data = list.data;
    return static_cast<int>(particles.size());
}

// Starts this system alone, not its children; a paused system stays paused.
void ParticleSystem::OnActivated() {
    if (main.playOnAwake && state_ == State::Stopped) Play(false);
}

void ParticleSystem::OnFrame() {
    // A stopped system still moves its remaining particles until they die.
    if (state_ == State::Paused || (state_ == State::Stopped && particles_.empty())) return;
    const float delta = main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // A negative speed counts as 0, so time never runs backwards; speed 2 turns a 0.016 s frame
    // into a 0.032 s step.
    Step(delta * std::max(0.0f, main.simulationSpeed));
}

}  // namespace engine
