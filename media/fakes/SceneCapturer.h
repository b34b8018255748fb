#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

// Picture captures of the game view.
class SceneCapturer {
public:
    // Lines of a capture: 240 or 720 (16:9 gives 1280 x 720 at P720).
    enum class Size : int32_t { P240 = 0, P720 = 1 };
};

}  // namespace Fizzmoor::Common
