/*
 * Builds a mutable pose from shared bone data: one pose bone per data bone, at the same index,
 * starting from the setup pose.
 */
#include "engine/anim/Skeleton.h"

#include <stdexcept>

namespace engine {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) throw std::invalid_argument("Skeleton: no skeleton data");
    bones_.resize(data_->bones.size());
    // These pointers stay valid only while the data's bone vector is not resized.
    for (size_t i = 0; i < bones_.size(); ++i) bones_[i].data = &data_->bones[i];
    SetToSetupPose();
}

Skeleton::Bone* Skeleton::bone(int index) {
    if (index < 0 || index >= static_cast<int>(bones_.size())) return nullptr;
    return &bones_[static_cast<size_t>(index)];
}

// An unknown name gives -1, which bone() turns into null.
Skeleton::Bone* Skeleton::FindBone(std::string_view name) { return bone(data_->FindBone(name)); }

void Skeleton::SetToSetupPose() {
    for (Bone& bone : bones_) {
        bone.x = bone.data->x;
        bone.y = bone.data->y;
        bone.rotation = bone.data->rotation;
        bone.scaleX = bone.data->scaleX;
        bone.scaleY = bone.data->scaleY;
    }
}

}  // namespace engine
