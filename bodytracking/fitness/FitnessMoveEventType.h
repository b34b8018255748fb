#pragma once

namespace Lumo {

enum class FitnessMoveEventType { NodeEvent = 0, MultiNodeEvent = 1, TwoNodeOffsetEvent = 2, TwoNodeDistanceEvent = 3 };

// Image directions: up is decreasing y.
enum class FitnessMoveEventDirection { Up = 0, Down = 1, Left = 2, Right = 3 };

enum class FitnessMoveEventValueDirection { Increase = 0, Decrease = 1 };

}  // namespace Lumo
