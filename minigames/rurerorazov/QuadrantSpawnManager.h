#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigames/rurerorazov/HolePatcherGameConfig.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Collider2D;
}

namespace Fizzmoor::PortholePatch {

class MudTarget;

// One player's splat spawner: splits the player's half of the play area into four quadrants,
// places each new splat at a random point of a quadrant picked by the configured criterion,
// keeps at most maximumCracksPerPlayer splats live and spawns faster as the game goes on (the
// interval runs linearly from spawnIntervalAtStart to spawnIntervalAtEnd over gameDuration).
// A cleaned splat makes the next one due at once. Idle until StartSpawn; the clock then runs
// every frame for the rest of the scene. Main thread only.
//
// Quadrants (play-area units, one unit = 5.4 world units; the area spans x -1.8..1.8, y 0..2),
// with c = -0.89 for player 0 and +0.89 otherwise: 0 upper right, 1 upper left, 2 lower left,
// 3 lower right, each beyond the horizontal margin from c and the vertical margin from y 1.
class QuadrantSpawnManager : public engine::Component {
public:
    static constexpr float kPlayAreaUnit = 5.4f;
    static constexpr float kHalfCentre = 0.89f;
    static constexpr float kHalfWidth = 1.8f;
    static constexpr float kHeight = 2.0f;

    std::shared_ptr<const HolePatcherGameConfig> config;
    // Positions are pulled into it when set.
    engine::Ref<engine::Collider2D> colliderBounds;
    // 0 the left half, any other value the right half.
    int playerIndex = 0;

    int totalSpawnedTargets = 0;
    std::array<int, 4> totalSpawnedTargetsPerQuadrant{};
    std::array<int, 4> currentTargetsPerQuadrant{};
    std::optional<int> lastDismissedTargetFromQuadrant;
    std::vector<engine::Ref<MudTarget>> liveTargets;
    // Game clock, seconds.
    std::optional<double> gameStartTime;
    std::optional<double> nextSpawnDeadline;

    void StartSpawn();
    // Destroys the object of every live target; the list keeps them.
    void EndGame();
    void HandleTargetCompleted(MudTarget& mudTarget);

    void SpawnNextTarget();
    int ChooseNextSpawnQuadrant(const glm::vec4& weights);
    int ChooseSpawnQuadrantByMinContents(bool allTime);
    int ChooseSpawnQuadrantByWeights(const glm::vec4& weights);
    glm::vec4 ComputeInverseTotalSpawnWeights() const;
    void IncrementTargetsAtQuadrant(int quadrant);
    float GetNextSpawnTime(double playStartTime) const;
    static glm::vec4 ArrayToVector4(const std::array<int, 4>& values);

    // The quadrant's x and y ranges in play-area units.
    struct Range {
        glm::vec2 x;
        glm::vec2 y;
    };
    Range QuadrantRange(int quadrant) const;

    void OnFrame() override;
};

}  // namespace Fizzmoor::PortholePatch
