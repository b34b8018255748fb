/*
 * Keeps a skeleton and its animation state as a pair made from one data asset, and copies their
 * pose onto the descendant transforms. The accessors create the pair on demand, so data assigned
 * after creation is picked up by the next OnFrame. That call advances the state, and OnLateFrame
 * then writes the pose.
 */
#include "engine/anim/SkeletonGraphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// Searches depth first and returns the first match; the root itself is not tested.
Transform* FindDescendant(Transform& root, const std::string& name) {
    for (Transform* child : root.children()) {
        if (child->gameObject().name() == name) return child;
        if (Transform* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

void SkeletonGraphic::Initialize(bool overwrite) {
    if (skeleton_ && !overwrite) return;
    // Clearing comes before the data check, so overwriting without data leaves both empty.
    skeleton_.reset();
    state_.reset();
    if (!skeletonDataAsset) return;
    skeleton_.emplace(skeletonDataAsset);
    state_.emplace(skeletonDataAsset);
    if (!startingAnimation.empty() && skeletonDataAsset->FindAnimation(startingAnimation)) {
        state_->SetAnimation(0, startingAnimation, startingLoop);
    }
}

Skeleton* SkeletonGraphic::skeleton() {
    Initialize(false);
    return skeleton_ ? &*skeleton_ : nullptr;
}

AnimationState* SkeletonGraphic::animationState() {
    Initialize(false);
    return state_ ? &*state_ : nullptr;
}

void SkeletonGraphic::OnCreated() { Initialize(false); }

void SkeletonGraphic::OnFrame() {
    if (AnimationState* state = animationState()) state->Update(Time::deltaTime() * timeScale);
}

void SkeletonGraphic::OnLateFrame() { WritePose(); }

void SkeletonGraphic::WritePose() {
    if (!skeleton_ || !state_) return;
    // The reset keeps values of the previous pose from lingering on bones the state does not write
    // this time.
    skeleton_->SetToSetupPose();
    state_->Apply(*skeleton_);
    for (const Skeleton::Bone& bone : skeleton_->bones()) {
        Transform* target = FindDescendant(transform(), bone.data->name);
        if (!target) continue;
        // The pose is flat: the object keeps its own z position, while its x and y rotation and z
        // scale are overwritten.
        target->SetLocalPosition({bone.x, bone.y, target->localPosition().z});
        target->SetLocalEulerAngles({0.0f, 0.0f, bone.rotation});
        target->SetLocalScale({bone.scaleX, bone.scaleY, 1.0f});
    }
}

}  // namespace engine
