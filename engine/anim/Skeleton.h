#pragma once

#include "engine/anim/SkeletonData.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

// The current pose of one skeleton made from shared SkeletonData.
class Skeleton {
public:
    struct Bone {
        const BoneData* data = nullptr;
        float x = 0.0f;
        float y = 0.0f;
        float rotation = 0.0f;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
    };

    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }
    const std::vector<Bone>& bones() const { return bones_; }
    // Null when out of range.
    Bone* bone(int index);
    Bone* FindBone(std::string_view name);

    void SetToSetupPose();

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
};

}  // namespace engine
