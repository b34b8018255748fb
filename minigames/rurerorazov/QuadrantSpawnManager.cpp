/*
 * Spawns one player's splats on a deadline checked each frame, at intervals that shrink as the
 * game goes on. Each spawn picks a quadrant from the live and all-time counts, draws a point
 * inside it and subscribes to the new splat's completion. That completion lowers the live count
 * and pulls the deadline to the present, so a replacement follows without waiting out the
 * interval. StartSpawn must run first; until then the frame update does nothing.
 */
#include "minigames/rurerorazov/QuadrantSpawnManager.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/time/Time.h"
#include "minigames/rurerorazov/MudTarget.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::PortholePatch {

void QuadrantSpawnManager::StartSpawn() {
    const double now = engine::Time::time();
    gameStartTime = now;
    // A deadline of now makes the first splat due on the next frame update.
    nextSpawnDeadline = now;
}

void QuadrantSpawnManager::EndGame() {
    for (engine::Ref<MudTarget>& target : liveTargets) {
        if (target) engine::Destroy(&target->gameObject());
    }
}

void QuadrantSpawnManager::OnFrame() {
    if (!gameStartTime || !nextSpawnDeadline || !config) return;
    const double now = engine::Time::time();
    if (now < *nextSpawnDeadline) return;
    // The deadline is left in the past while the player is at the limit, so the frame update keeps
    // checking until a splat is gone.
    if (static_cast<int>(liveTargets.size()) >= config->maximumCracksPerPlayer) return;
    SpawnNextTarget();
    // Counted from now rather than from the old deadline, so time spent at the limit does not
    // cause a burst of spawns. It also moves on after a failed spawn, which keeps the error from
    // being logged every frame.
    nextSpawnDeadline = now + GetNextSpawnTime(*gameStartTime);
}

float QuadrantSpawnManager::GetNextSpawnTime(double playStartTime) const {
    if (!config) return 0.0f;
    const double elapsed = engine::Time::time() - playStartTime;
    // A duration of 0 or less goes straight to the end interval.
    const float left = config->gameDuration > 0 ? std::clamp(1.0f - static_cast<float>(elapsed / config->gameDuration), 0.0f, 1.0f) : 0.0f;
    return config->spawnIntervalAtEnd + (config->spawnIntervalAtStart - config->spawnIntervalAtEnd) * left;
}

void QuadrantSpawnManager::HandleTargetCompleted(MudTarget& mudTarget) {
    const auto found = std::find_if(liveTargets.begin(), liveTargets.end(),
                                    [&](const engine::Ref<MudTarget>& t) { return t.get() == &mudTarget; });
    // A splat not on the list is ignored, so its quadrant's count cannot be lowered twice.
    if (found == liveTargets.end()) return;
    liveTargets.erase(found);
    const int quadrant = mudTarget.quadrantMetadata.quadrantIndex;
    if (quadrant >= 0 && quadrant < 4) {
        currentTargetsPerQuadrant[size_t(quadrant)] = std::max(0, currentTargetsPerQuadrant[size_t(quadrant)] - 1);
        lastDismissedTargetFromQuadrant = quadrant;
    }
    nextSpawnDeadline = engine::Time::time();
}

glm::vec4 QuadrantSpawnManager::ArrayToVector4(const std::array<int, 4>& values) {
    return {float(values[0]), float(values[1]), float(values[2]), float(values[3])};
}

glm::vec4 QuadrantSpawnManager::ComputeInverseTotalSpawnWeights() const {
    glm::vec4 w(0.0f);
    // A quadrant used less gets more weight: after 10 spawns, one that had 4 of them gets 6.
    for (int i = 0; i < 4; ++i) w[i] = float(totalSpawnedTargets - totalSpawnedTargetsPerQuadrant[size_t(i)]);
    // HandleTargetCompleted stores only indices from 0 to 3, so this stays within the vector.
    if (lastDismissedTargetFromQuadrant) w[*lastDismissedTargetFromQuadrant] = 0.0f;
    return w;
}

void QuadrantSpawnManager::IncrementTargetsAtQuadrant(int quadrant) {
    if (quadrant < 0 || quadrant > 3) return;
    ++currentTargetsPerQuadrant[size_t(quadrant)];
    ++totalSpawnedTargetsPerQuadrant[size_t(quadrant)];
    ++totalSpawnedTargets;
}

int QuadrantSpawnManager::ChooseNextSpawnQuadrant(const glm::vec4& weights) {
    // Without a config the choice falls back to the quadrant with the fewest live splats.
    switch (config ? config->quadrantSelectionCriteria : QuadrantSelectionCriteria::MinimumCurrentContents) {
        case QuadrantSelectionCriteria::MinimumCurrentContents:
            return ChooseSpawnQuadrantByMinContents(false);
        case QuadrantSelectionCriteria::MinimumAllTimeContents:
            return ChooseSpawnQuadrantByMinContents(true);
        case QuadrantSelectionCriteria::WeightedAllTimeContents:
            return ChooseSpawnQuadrantByWeights(weights);
    }
    return 3;
}

int QuadrantSpawnManager::ChooseSpawnQuadrantByMinContents(bool allTime) {
    const std::array<int, 4>& counts = allTime ? totalSpawnedTargetsPerQuadrant : currentTargetsPerQuadrant;
    const int smallest = *std::min_element(counts.begin(), counts.end());
    std::vector<int> candidates;
    for (int i = 0; i < 4; ++i) {
        // Every quadrant tied for the minimum takes part in the draw: counts of 1, 0, 2, 0 leave
        // quadrants 1 and 3. The list is never empty, since the minimum is one of the counts.
        if (counts[size_t(i)] == smallest) candidates.push_back(i);
    }
    return candidates[size_t(engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

int QuadrantSpawnManager::ChooseSpawnQuadrantByWeights(const glm::vec4& weights) {
    std::vector<int> candidates;
    for (int i = 0; i < 4; ++i) {
        // An empty quadrant is preferred, except the one last cleaned, so a new splat does not
        // reappear where the player has just scrubbed. The weights matter only when no such
        // quadrant exists.
        if (currentTargetsPerQuadrant[size_t(i)] == 0 && lastDismissedTargetFromQuadrant != i) candidates.push_back(i);
    }
    if (!candidates.empty()) return candidates[size_t(engine::Random::Range(0, static_cast<int>(candidates.size())))];
    glm::vec4 u(0.0f);
    for (int i = 0; i < 4; ++i) u[i] = float(totalSpawnedTargetsPerQuadrant[size_t(i)]) * weights[i];
    const float length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z + u.w * u.w);
    // The length is 0 when every product is 0; the check avoids dividing by it.
    u = length > 0.00001f ? u / length : glm::vec4(0.0f);
    const float r = engine::Random::Range(0.0f, 1.0f);
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        sum += 1.0f - u[i];
        if (r <= sum) return i;
    }
    return 3;
}

// Gives a quadrant's x and y limits before scaling by kPlayAreaUnit. Numbering runs upper right,
// upper left, lower left, lower right within the player's own half, which is the negative x side
// for player 0. The margins keep splats off the dividing lines: a vertical margin of 0.2 ends the
// lower part at 0.8 and starts the upper at 1.2.
QuadrantSpawnManager::Range QuadrantSpawnManager::QuadrantRange(int quadrant) const {
    const bool left = playerIndex == 0;
    const float c = left ? -kHalfCentre : kHalfCentre;
    const float h = config ? config->quadrantHorizontalMargin : 0.0f;
    const float v = config ? config->quadrantVerticalMargin : 0.0f;
    const glm::vec2 rightPart{c + h, left ? 0.0f : kHalfWidth};
    const glm::vec2 leftPart{left ? -kHalfWidth : 0.0f, c - h};
    const glm::vec2 upper{1.0f + v, kHeight};
    const glm::vec2 lower{0.0f, 1.0f - v};
    switch (quadrant) {
        case 0:
            return {rightPart, upper};
        case 1:
            return {leftPart, upper};
        case 2:
            return {leftPart, lower};
        default:
            return {rightPart, lower};
    }
}

void QuadrantSpawnManager::SpawnNextTarget() {
    if (!config || config->mudTargetTemplates.empty()) {
        engine::LogError(fmt::format("QuadrantSpawnManager '{}': no mud target template; nothing spawned", name()));
        return;
    }
    // Weights and choice must come before the increment, or the new splat would count against its
    // own quadrant.
    const glm::vec4 w = ComputeInverseTotalSpawnWeights();
    const int q = ChooseNextSpawnQuadrant(w);
    IncrementTargetsAtQuadrant(q);
    const Range range = QuadrantRange(q);
    const float x = engine::Random::Range(range.x.x, range.x.y) * kPlayAreaUnit;
    const float y = engine::Random::Range(range.y.x, range.y.y) * kPlayAreaUnit;
    glm::vec2 at{x, y};
    // Moves a point drawn outside the allowed collider to the nearest point on it.
    if (colliderBounds) at = colliderBounds->ClosestPoint(at);
    const auto& templates = config->mudTargetTemplates;
    const engine::Prefab& chosen = templates[size_t(engine::Random::Range(0, static_cast<int>(templates.size())))];
    engine::GameObject& object = engine::Instantiate(chosen, *gameObject().scene(), glm::vec3(at, 0.0f));
    MudTarget* target = object.GetComponent<MudTarget>();
    if (!target) {
        engine::LogError(fmt::format("QuadrantSpawnManager '{}': template '{}' has no MudTarget", name(), chosen.name));
        engine::Destroy(&object);
        // Gives back the live count taken above, since this object never joins liveTargets and so
        // can never report completion.
        currentTargetsPerQuadrant[size_t(q)] = std::max(0, currentTargetsPerQuadrant[size_t(q)] - 1);
        return;
    }
    // The callback captures this, so the subscription ends when the spawner is destroyed.
    target->onAppearOut.Subscribe([this](MudTarget& done) { HandleTargetCompleted(done); })
        .AddTo(destroyCancellationToken());
    // MudTarget::OnStarted derives its player from this, and completion uses the quadrant index to
    // lower the right count.
    target->quadrantMetadata = QuadrantTargetMetadata{playerIndex, q};
    liveTargets.emplace_back(target);
}

}  // namespace Fizzmoor::PortholePatch
