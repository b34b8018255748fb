#pragma once

#include "buildingblocks/poseutils/Expirable.h"
#include "engine/core/Prefab.h"

#include <cstdint>
#include <vector>

namespace Fizzmoor::Common {

// A costume theme: outfits of head, hand and knee parts, drawn per part kind or as whole outfits.
// A seasonal collection is available in its season (and outside it when availableOutsideSeason)
// and weighs three times as much while its season runs.
struct CostumeCollection {
    enum class CostumeSelectionMode : int32_t { UniformRandomComponents = 0, UniformRandomOutfit = 1 };

    // Templates; an empty prefab (no builder) is an absent part.
    struct CostumeOutfit {
        engine::Prefab headCostume;
        // The nose part that comes with this head part; made right after it.
        engine::Prefab matchingNoseCostume;
        engine::Prefab noseCostume;  // not used by the dressing
        // CostumePairContainer templates.
        engine::Prefab handCostume;
        engine::Prefab kneeCostume;
    };

    static constexpr float SEASONAL_PERIOD_OCCURENCE_MULTIPLIER = 3.0f;

    CostumeSelectionMode selectionMode = CostumeSelectionMode::UniformRandomComponents;
    std::vector<CostumeOutfit> outfits;
    bool isExpirable = false;
    Expirable expirableDefinition;
    bool availableOutsideSeason = false;

    float OccurrenceWeight() const;
    bool IsAvailable() const;
};

}  // namespace Fizzmoor::Common
