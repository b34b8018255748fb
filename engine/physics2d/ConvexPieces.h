#pragma once

#include "engine/physics2d/Collider2D.h"

#include <string>
#include <vector>

namespace engine {

// Splits a simple polygon (body space, either winding) into convex pieces the world accepts (at
// most 8 vertices, edges not shorter than the world's tolerance). Returns an error text when no
// usable piece is left (fewer than three points, zero area, non-finite points).
std::string AppendConvexPieces(std::vector<glm::vec2> points, std::vector<Collider2D::Shape>& out);

// The shortest edge or size the world resolves (m).
float MinimumFeatureSize();

}  // namespace engine
