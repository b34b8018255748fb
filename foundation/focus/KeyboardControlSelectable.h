#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

#include <cstdint>

// A control registered for keyboard and remote focus. Header entries have negative sort orders;
// main content starts at 0.
struct KeyboardControlSelectable {
    engine::Ref<engine::ui::Selectable> selectable;
    int32_t sortOrder = 0;

    // Same element (alive or not) and same order.
    bool operator==(const KeyboardControlSelectable& other) const {
        return selectable == other.selectable && sortOrder == other.sortOrder;
    }
};
