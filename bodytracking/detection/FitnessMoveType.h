#pragma once

namespace Lumo {

// The fitness move the analysers look for; its values are defined with the fitness-move
// analysers. WalkWithArmSwing is 0.
enum class FitnessMoveType;

inline constexpr FitnessMoveType kWalkWithArmSwing = static_cast<FitnessMoveType>(0);

}  // namespace Lumo
