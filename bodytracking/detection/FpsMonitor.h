#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace Lumo {

// Logs "FPS: {0}" once per wall-clock second with the frames counted in the second before.
class FpsMonitor : public engine::Component {
public:
    std::int32_t frameCount = 0;
    std::int32_t curSecond = 0;

    void OnFrame() override;
    // One frame at wall-clock second `second` (0 to 59).
    void CountFrame(std::int32_t second);
};

}  // namespace Lumo
