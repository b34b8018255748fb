#pragma once

#include <glm/vec2.hpp>

#include <vector>

namespace Fizzmoor::Common {

// A curve of (time, value) keys, linear between keys and flat beyond the ends; the value 1
// without keys. Keys are kept sorted by time.
class ScalingCurve {
public:
    ScalingCurve() = default;
    explicit ScalingCurve(std::vector<glm::vec2> keys);

    float Evaluate(float time) const;
    const std::vector<glm::vec2>& keys() const { return keys_; }

    // The same value everywhere.
    static ScalingCurve Constant(float value) { return ScalingCurve({{0.0f, value}}); }

private:
    std::vector<glm::vec2> keys_;
};

}  // namespace Fizzmoor::Common
