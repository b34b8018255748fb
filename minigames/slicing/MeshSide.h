/*
 * Names the two sides a plane divides a mesh into.
 */
#pragma once

namespace Fizzmoor::Slicing {

enum class MeshSide { Positive = 0, Negative = 1 };

}  // namespace Fizzmoor::Slicing
