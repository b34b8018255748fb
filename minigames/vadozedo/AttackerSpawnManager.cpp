/*
 * Runs two clocks for a thrower: a deadline in game time that OnFrame polls, and gameTimeElapsed,
 * counted in physics steps, which places the game on the spawn curve. A due deadline puts up a
 * raccoon and sets the next deadline without waiting for its throw. The throw hangs on the
 * raccoon's completion event, which leads through RaccoonAnimationDidComplete to SpawnNextObject.
 * Nothing appears until StartSpawn sets the deadline, and EndGame clears it again.
 */
#include "minigames/vadozedo/AttackerSpawnManager.h"

#include "engine/anim/FeedbackPlayer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "minigames/vadozedo/NestAttacker.h"
#include "minigames/vadozedo/RaccoonBehaviour.h"
#include "minigames/vadozedo/VadoZedoGameConfig.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::VadoZedo {

// The deadline is the present moment, so the first raccoon comes up on the next frame without a
// curve delay.
void AttackerSpawnManager::StartSpawn() {
    nextSpawnDeadline = engine::Time::time();
    gameTimeElapsed = 0.0f;
}

void AttackerSpawnManager::EndGame() {
    for (const engine::Ref<engine::GameObject>& object : spawnedObjects) {
        // A piece may already be on its way out after a hit or at a boundary, so it is not
        // destroyed twice.
        if (object && !object->IsDestroying()) engine::Destroy(object.get());
    }
    spawnedObjects.clear();
    nextSpawnDeadline.reset();
}

void AttackerSpawnManager::OnPhysicsStep() {
    // A negative value means the clock has not been started; StartSpawn sets it to zero.
    if (gameTimeElapsed >= 0.0f) gameTimeElapsed += engine::Time::fixedDeltaTime();
}

double AttackerSpawnManager::ComputeNextSpawnDeadline() const {
    double delay = 0.0;
    if (gameConfig) {
        // With a duration of 45, 9 seconds elapsed give progress 0.2. A duration of zero or less
        // reads the curve at its end, which also avoids the division.
        const float progress = gameConfig->gameDuration > 0 ? gameTimeElapsed / static_cast<float>(gameConfig->gameDuration) : 1.0f;
        delay = gameConfig->spawnRateCurve.Evaluate(progress);
    }
    return engine::Time::time() + std::max(delay, kMinimumSpawnDelay);
}

void AttackerSpawnManager::OnFrame() {
    if (!nextSpawnDeadline || engine::Time::time() < *nextSpawnDeadline) return;
    if (raccoonBehaviour) {
        // Player 0's raccoon stands at the left edge as modelled; the other player's stands at the
        // right, turned half round about the vertical axis.
        const glm::vec3 at(playerIndex == 0 ? -kRaccoonX : kRaccoonX, transform().position().y, 0.0f);
        const glm::quat rotation = playerIndex == 0 ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f)
                                                    : glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
        engine::GameObject& object = engine::Instantiate(*raccoonBehaviour, *gameObject().scene(), at, rotation);
        RaccoonBehaviour* raccoon = object.GetComponent<RaccoonBehaviour>();
        if (raccoon) {
            indicatorSpawned = raccoon;
            // The handler holds a reference rather than a bare pointer, so an animation that ends
            // after the thrower is gone does nothing.
            indicatorHandle_ = raccoon->animationDidComplete.Add([self = engine::Ref<AttackerSpawnManager>(this)] {
                if (AttackerSpawnManager* thrower = self.get()) thrower->RaccoonAnimationDidComplete();
            });
        } else {
            engine::LogError("AttackerSpawnManager: the raccoon template has no RaccoonBehaviour");
            engine::Destroy(&object);
        }
    } else {
        engine::LogError("AttackerSpawnManager: no raccoon template");
    }
    // Set after a failure too, so a missing template is logged once per delay and not every frame.
    nextSpawnDeadline = ComputeNextSpawnDeadline();
}

void AttackerSpawnManager::RaccoonAnimationDidComplete() {
    RaccoonBehaviour* raccoon = indicatorSpawned.get();
    if (!raccoon) return;
    raccoon->animationDidComplete.Remove(indicatorHandle_);
    indicatorHandle_ = 0;
    indicatorSpawned = nullptr;
    // Read before the raccoon is destroyed, because the throw needs its height.
    const glm::vec3 position = raccoon->transform().position();
    engine::Destroy(&raccoon->gameObject());
    SpawnNextObject(position);
}

engine::GameObject* AttackerSpawnManager::SpawnNextObject(const glm::vec3& indicatorPosition) {
    if (!gameConfig || gameConfig->attackerTemplates.empty()) {
        engine::LogError(kNoPrefabs);
        return nullptr;
    }
    // Pieces already removed (by a boundary) are dropped from the list, so it does not grow.
    std::erase_if(spawnedObjects, [](const engine::Ref<engine::GameObject>& object) { return !object; });
    const int count = static_cast<int>(gameConfig->attackerTemplates.size());
    // The clamp keeps the index valid even if the draw returns its upper bound: with 3 templates
    // it stays within 0 to 2.
    const int index = std::clamp(engine::Random::Range(0, count), 0, count - 1);
    const glm::vec3 at(transform().position().x, indicatorPosition.y, 0.0f);
    engine::GameObject& piece =
        engine::Instantiate(gameConfig->attackerTemplates[static_cast<size_t>(index)], *gameObject().scene(), at);
    spawnedObjects.emplace_back(&piece);

    glm::vec3 d = trajectoryApexTransform ? trajectoryApexTransform->transform().position() - indicatorPosition
                                          : glm::vec3(0.0f, 1.0f, 0.0f);
    if (playerIndex == 0) d.x = -d.x;
    // With the default settings this lies between 8.1 and 13.5, so the impulse length after
    // kImpulseFactor is about 43.7 to 72.9.
    const float m = gameConfig->initialVelocityMagnitude +
                    engine::Random::Range(-gameConfig->initialVelocityRandomRange, gameConfig->initialVelocityRandomRange);
    const float length = glm::length(d);
    // A raccoon exactly at the apex gives length zero; the zero vector then stands in for a
    // division that would put NaN into the physics.
    const glm::vec3 unit = length > 0.0f && std::isfinite(length) ? d / length : glm::vec3(0.0f);
    NestAttacker::Config config;
    config.timeScale = 1.0f;
    config.initialImpulseVelocity = unit * m * kImpulseFactor;
    // The spin's sign follows d.x as it stands after the flip for player 0; zero counts as
    // positive.
    config.initialTorque = (d.x < 0.0f ? -1.0f : 1.0f) * gameConfig->initialTorque;
    config.playerIndex = playerIndex;
    if (NestAttacker* attacker = piece.GetComponent<NestAttacker>()) {
        // Must happen before the piece's OnStarted, which reads the configuration once to launch
        // it.
        attacker->SetConfig(config);
    } else {
        engine::LogError("AttackerSpawnManager: the junk template has no NestAttacker");
    }
    if (soundFeedback) soundFeedback->PlayFeedbacks();
    return &piece;
}

}  // namespace Fizzmoor::VadoZedo
