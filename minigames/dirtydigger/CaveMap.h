#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Fizzmoor::DirtyDigger {

class BreakableBlock;
class CaveTilemap;
class InteractableBlock;
struct DirtyDiggerGameConfig;
struct InteractableBlockDefinition;

// One player's cave: its breakable blocks and interactable blocks (children of its object),
// drawn over its tile map. It counts the blocks hit and broken and reports every `blocksPerRow`
// of them as a row, at the row's centre; a broken block's cell of the tile map is cleared. When it
// starts it gives each interactable block a kind drawn by the kinds' weights. Main thread.
class CaveMap : public engine::Component {
public:
    static constexpr const char* kNoInteractableBlocks = "No interactable blocks have been set";

    std::shared_ptr<const DirtyDiggerGameConfig> config;
    int playerIndex = 0;
    engine::Ref<CaveTilemap> tilemap;
    std::function<void(int, const glm::vec3&)> rowHitForPlayer;
    std::function<void(int, const glm::vec3&)> rowBrokenForPlayer;
    // Collected from the children at creation.
    std::vector<engine::Ref<BreakableBlock>> blocks;
    std::vector<engine::Ref<InteractableBlock>> interactableBlocks;
    int blocksHit = 0;
    int blocksBroken = 0;

    // -0.89 for player 0, +0.89 for any other.
    float RowCenterX() const { return playerIndex == 0 ? -0.89f : 0.89f; }

    void HandleBlockHit(float yPosition);
    void HandleBlockBroken(const glm::vec3& position);
    void SetupInteractableBlocks();
    // The cumulative share of each kind's weight, the last one exactly 1; empty without kinds.
    static std::vector<float> Thresholds(std::span<const InteractableBlockDefinition> kinds);
    // The first index whose threshold is at least `rng`; the last index when none is.
    static int GetIndexOfMatchingThreshold(std::span<const float> thresholds, float rng);

    void OnCreated() override;
    void OnStarted() override;
};

}  // namespace Fizzmoor::DirtyDigger
