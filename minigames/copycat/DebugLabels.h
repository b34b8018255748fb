#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <vector>

namespace Fizzmoor::CopyCat {

// One player's per-component similarity texts.
struct DebugLabels {
    std::vector<engine::Ref<engine::ui::Text>> scoreBreakdownTextBoxes;
};

}  // namespace Fizzmoor::CopyCat
