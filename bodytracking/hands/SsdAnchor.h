#pragma once

#include <cstddef>
#include <string>

namespace Lumo {

// An SSD anchor: centre and size as fractions of the network input (size 1 when fixed).
struct SsdAnchor {
    static constexpr float kEpsilon = 1e-5f;

    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool operator==(const SsdAnchor& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    std::size_t Hash() const;
    // "(x,y,width,height)"
    std::string ToString() const;
};

}  // namespace Lumo
