/*
 * Each frame places the target from the current positions of the two references, or hides it when
 * either is missing or inactive.
 */
#include "buildingblocks/poseutils/PoseExtensionNode.h"

#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void PoseExtensionNode::OnFrame() {
    engine::GameObject* first = firstReference.get();
    engine::GameObject* second = secondReference.get();
    engine::GameObject* moved = target.get();
    if (!moved) return;
    const bool shown = first && second && first->activeInHierarchy() && second->activeInHierarchy();
    // Switches only on a change. A hidden target keeps its last position until shown again.
    if (moved->activeSelf() != shown) moved->SetActive(shown);
    if (!shown) return;
    const glm::vec3 a = first->transform().position();
    const glm::vec3 b = second->transform().position();
    moved->transform().SetPosition(a + (b - a) * ratio);
}

}  // namespace Fizzmoor::Common
