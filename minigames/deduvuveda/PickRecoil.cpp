/*
 * Keeps a list of blocks whose collisions with this pick are switched off. A contact adds the
 * block and disables the pair; each physics step measures the distance and enables the pair again
 * once the pick is far enough away.
 */
#include "minigames/deduvuveda/PickRecoil.h"

#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "minigames/deduvuveda/IceBlock.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace Fizzmoor::RezOzovida {

void PickRecoil::OnCreated() { own_ = GetComponent<engine::Collider2D>(); }

void PickRecoil::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!own_ || !collision.collider || !collision.gameObject || !collision.gameObject->GetComponent<IceBlock>()) return;
    for (const Recoil& recoil : recoiling_) {
        // One entry per collider, so a repeated contact does not grow the list.
        if (recoil.collider.get() == collision.collider) return;
    }
    engine::Physics2D::IgnoreCollision(*own_, *collision.collider, true);
    recoiling_.push_back({collision.gameObject, collision.collider});
}

void PickRecoil::OnPhysicsStep() {
    const glm::vec3 at = transform().position();
    recoiling_.erase(std::remove_if(recoiling_.begin(), recoiling_.end(),
                                    [&](const Recoil& recoil) {
                                        engine::GameObject* block = recoil.block.get();
                                        engine::Collider2D* collider = recoil.collider.get();
                                        // With the block or its collider gone there is no pair
                                        // left to restore, so the entry is just dropped.
                                        if (!block || !collider) return true;  // broken meanwhile
                                        const glm::vec3 centre = block->transform().position();
                                        // Measured between centres in x and y, depth ignored; with
                                        // the defaults the pair stays off below 1.1 + 2.5 = 3.6
                                        // units.
                                        if (glm::length(glm::vec2(at - centre)) < touchDistance + clearance) return false;
                                        if (own_) engine::Physics2D::IgnoreCollision(*own_, *collider, false);
                                        return true;
                                    }),
                     recoiling_.end());
}

}  // namespace Fizzmoor::RezOzovida
