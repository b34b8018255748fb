/*
 * Joins the blocks of one cave to row reports and to the tile map. OnCreated collects the blocks,
 * and OnStarted hooks their callbacks to the two handlers and draws a kind for the interactable
 * ones. From then on a hit or break goes from the block to its handler, which counts it and passes
 * on a full row.
 */
#include "minigames/dirtydigger/CaveMap.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "minigames/dirtydigger/BreakableBlock.h"
#include "minigames/dirtydigger/CaveTilemap.h"
#include "minigames/dirtydigger/DirtyDiggerGameConfig.h"
#include "minigames/dirtydigger/InteractableBlock.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::DirtyDigger {

namespace {

// At least 1, so the remainder in the handlers never divides by zero.
int BlocksPerRow(const DirtyDiggerGameConfig* config) { return config ? std::max(config->blocksPerRow, 1) : 1; }

}  // namespace

void CaveMap::OnCreated() {
    blocks.clear();
    interactableBlocks.clear();
    for (BreakableBlock* block : gameObject().GetComponentsInChildren<BreakableBlock>(true)) blocks.emplace_back(block);
    for (InteractableBlock* block : gameObject().GetComponentsInChildren<InteractableBlock>(true)) interactableBlocks.emplace_back(block);
}

void CaveMap::OnStarted() {
    // The callbacks hold a Ref and test it, so a block that outlives its map does nothing.
    engine::Ref<CaveMap> self(this);
    for (const engine::Ref<BreakableBlock>& block : blocks) {
        if (!block) continue;
        block->blockHit = [self](float y) {
            if (self) self->HandleBlockHit(y);
        };
        block->blockBroken = [self](const glm::vec3& position) {
            if (self) self->HandleBlockBroken(position);
        };
    }
    SetupInteractableBlocks();
}

void CaveMap::HandleBlockHit(float yPosition) {
    // Counts hits, not distinct blocks, so two hits on one block count twice. With 4 blocks per
    // row, hits 4, 8 and 12 report a row, at the height of the hit that completed it.
    ++blocksHit;
    if (blocksHit % BlocksPerRow(config.get()) == 0 && rowHitForPlayer) rowHitForPlayer(playerIndex, {RowCenterX(), yPosition, 0.0f});
}

void CaveMap::HandleBlockBroken(const glm::vec3& position) {
    if (CaveTilemap* map = tilemap.get()) map->ClearTileAt(position);
    ++blocksBroken;
    if (blocksBroken % BlocksPerRow(config.get()) == 0 && rowBrokenForPlayer) {
        rowBrokenForPlayer(playerIndex, {RowCenterX(), position.y, 0.0f});
    }
}

// Weights 1, 1 and 2 give 0.25, 0.5 and 1. The last is set outright, so rounding cannot leave a
// draw near 1 without a kind.
std::vector<float> CaveMap::Thresholds(std::span<const InteractableBlockDefinition> kinds) {
    std::vector<float> thresholds;
    if (kinds.empty()) return thresholds;
    int64_t total = 0;
    for (const InteractableBlockDefinition& kind : kinds) total += kind.spawnRateWeight;
    int64_t sum = 0;
    for (const InteractableBlockDefinition& kind : kinds) {
        sum += kind.spawnRateWeight;
        thresholds.push_back(total > 0 ? static_cast<float>(sum) / static_cast<float>(total) : 0.0f);
    }
    thresholds.back() = 1.0f;
    return thresholds;
}

// With thresholds 0.25, 0.5 and 1, a draw of 0.3 gives index 1, and a draw of exactly 0.25 still
// gives 0.
int CaveMap::GetIndexOfMatchingThreshold(std::span<const float> thresholds, float rng) {
    for (size_t i = 0; i < thresholds.size(); ++i) {
        if (rng <= thresholds[i]) return static_cast<int>(i);
    }
    return thresholds.empty() ? 0 : static_cast<int>(thresholds.size()) - 1;
}

void CaveMap::SetupInteractableBlocks() {
    if (!config || config->interactableBlocks.empty()) {
        engine::LogWarning(kNoInteractableBlocks);
        return;
    }
    int64_t total = 0;
    for (const InteractableBlockDefinition& kind : config->interactableBlocks) total += kind.spawnRateWeight;
    // Checked before Thresholds, which for a total of 0 would give 0 for all but the last kind,
    // and nearly every draw would then land on that one.
    if (total <= 0) {
        // No kind has any weight: nothing to draw from (the blocks keep kind 0).
        engine::LogWarning(fmt::format("CaveMap: the interactable block weights add up to {}, so no kinds are drawn", total));
        return;
    }
    const std::vector<float> thresholds = Thresholds(config->interactableBlocks);
    for (const engine::Ref<InteractableBlock>& block : interactableBlocks) {
        if (!block) continue;
        block->SetBlockValueIndex(GetIndexOfMatchingThreshold(thresholds, engine::Random::Range(0.0f, 1.0f)));
    }
}

}  // namespace Fizzmoor::DirtyDigger
