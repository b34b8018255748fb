#pragma once

namespace engine {

// Force: applied over the next step (N, or N*m for torque). Impulse: applied at once (N*s).
enum class ForceMode2D { Force, Impulse };

}  // namespace engine
