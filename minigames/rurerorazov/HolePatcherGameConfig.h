#pragma once

#include "engine/core/Prefab.h"
#include "minigames/rurerorazov/QuadrantSelectionCriteria.h"

#include <cstdint>
#include <vector>

namespace Fizzmoor::PortholePatch {

// Settings of the porthole-cleaning game, read by the quadrant spawners.
struct HolePatcherGameConfig {
    // Seconds over which the spawn interval shrinks.
    int32_t gameDuration = 60;
    // Live splats per player at most.
    int32_t maximumCracksPerPlayer = 4;
    // Seconds between splats at the start and from gameDuration on.
    float spawnIntervalAtStart = 3.5f;
    float spawnIntervalAtEnd = 0.75f;
    // Splat templates (each with a MudTarget); one is drawn at random per splat.
    std::vector<engine::Prefab> mudTargetTemplates;
    QuadrantSelectionCriteria quadrantSelectionCriteria = QuadrantSelectionCriteria::MinimumCurrentContents;
    // Margins of the quadrant layout, in play-area units.
    float quadrantHorizontalMargin = 0.2f;
    float quadrantVerticalMargin = 0.2f;
};

}  // namespace Fizzmoor::PortholePatch
