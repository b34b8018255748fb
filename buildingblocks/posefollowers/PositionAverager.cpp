/*
 * Sums in double precision and divides by the number of live entries, so an object listed twice
 * weighs twice and a destroyed one does not pull toward the origin.
 */
#include "buildingblocks/posefollowers/PositionAverager.h"

#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void PositionAverager::OnFrame() {
    glm::dvec3 sum(0.0);
    int count = 0;
    for (const engine::Ref<engine::GameObject>& entry : transforms) {
        if (engine::GameObject* object = entry.get()) {
            sum += glm::dvec3(object->transform().position());
            ++count;
        }
    }
    if (count > 0) transform().SetPosition(glm::vec3(sum / static_cast<double>(count)));
}

}  // namespace Fizzmoor::Common
