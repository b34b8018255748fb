#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Lumo {

// Chooses the alternative-runtime pose runner when present with useAltRuntime on.
class AltRuntimeConfig {
public:
    bool useAltRuntime = false;
    // The runtime's model asset.
    std::shared_ptr<const std::vector<std::uint8_t>> model;
};

}  // namespace Lumo
