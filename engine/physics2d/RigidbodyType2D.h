#pragma once

namespace engine {

// How a 2D body moves: by forces (Dynamic), only by its velocity and moves (Kinematic), or not at
// all (Static).
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

}  // namespace engine
