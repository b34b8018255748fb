#pragma once

namespace engine {

// Force (N) and Acceleration (m/s^2) act over the next step; Impulse (N*s) and VelocityChange
// (m/s) at once. The mass-independent modes ignore the body's mass.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

}  // namespace engine
