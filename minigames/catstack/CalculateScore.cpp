/*
 * Finds the highest landed cat by a fresh scan on each call, so the marker also sinks when a stack
 * topples.
 */
#include "minigames/catstack/CalculateScore.h"

#include "engine/core/GameObject.h"
#include "minigames/catstack/CatBehaviour.h"

#include <algorithm>

namespace Fizzmoor::CatStack {

float CalculateScore::HighestLandedCat() const {
    float highest = 0.0f;
    if (engine::GameObject* container = catsContainer.get()) {
        for (const CatBehaviour* cat : container->GetComponentsInChildren<CatBehaviour>(false)) {
            if (cat->landed) highest = std::max(highest, cat->transform().position().y);
        }
    }
    return highest;
}

void CalculateScore::UpdateScore(const std::shared_ptr<Common::RBEvent>&) {
    glm::vec3 position = transform().position();
    // The scene reads this y back from the marker to work out the points.
    position.y = HighestLandedCat();
    transform().SetPosition(position);
}

}  // namespace Fizzmoor::CatStack
