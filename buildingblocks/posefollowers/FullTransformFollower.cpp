/*
 * Runs the copy as three independent steps; a step whose flag is off, or whose source reference is
 * empty, leaves that part of the follower's transform as it was.
 */
#include "buildingblocks/posefollowers/FullTransformFollower.h"

#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void FullTransformFollower::UpdatePosition() {
    engine::GameObject* input = inputTransform.get();
    if (followPosition && input) transform().SetPosition(input->transform().position());
}

void FullTransformFollower::UpdateRotation() {
    engine::GameObject* input = inputTransform.get();
    if (followRotation && input) transform().SetRotation(input->transform().rotation());
}

void FullTransformFollower::UpdateScale() {
    engine::GameObject* input = inputTransform.get();
    // Local scale to local scale: the world sizes agree only if both parents scale alike.
    if (followScale && input) transform().SetLocalScale(input->transform().localScale());
}

void FullTransformFollower::OnFrame() {
    UpdatePosition();
    UpdateRotation();
    UpdateScale();
}

}  // namespace Fizzmoor::Common
