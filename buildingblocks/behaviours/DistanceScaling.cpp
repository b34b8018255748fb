/*
 * Takes the line's width at the start as the base and then writes base plus a distance-driven
 * extra each frame, so the width is recomputed and never accumulates. Both steps look the line up
 * afresh and do nothing to the width without one.
 */
#include "buildingblocks/behaviours/DistanceScaling.h"

#include "engine/base/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"

#include <glm/geometric.hpp>

namespace Fizzmoor::Common {

namespace {

engine::LineRenderer* LineOf(const engine::Ref<engine::GameObject>& object) {
    return object ? object->GetComponent<engine::LineRenderer>() : nullptr;
}

}  // namespace

void DistanceScaling::OnStarted() {
    engine::LineRenderer* line = LineOf(renderObject);
    if (!line) {
        engine::LogError(std::string("DistanceScaling: no line renderer with ") + kLineSizeProperty + " on the render object of " +
                         gameObject().name());
        return;
    }
    initialSize = line->startWidth;
}

void DistanceScaling::OnFrame() {
    engine::LineRenderer* line = LineOf(renderObject);
    if (!line) return;
    dist = glm::distance(transform().position(), renderObject->transform().position());
    // The maxDistance test also keeps the division away from 0. With maxDistance 10 and
    // scalingAmount 2, a distance of 15 gives 1.5 and adds 3 to the width.
    normalizedDistance = dist < minDistance || maxDistance <= 0.0f ? 0.0f : dist / maxDistance;
    scaledAmount = scalingAmount * normalizedDistance;
    scaledSize = initialSize + scaledAmount;
    line->SetWidth(scaledSize);
}

}  // namespace Fizzmoor::Common
