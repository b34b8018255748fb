#pragma once

#include <nlohmann/json_fwd.hpp>

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Skeleton;

// Setup pose of one bone of a 2D skeleton: offset from its parent in parent units, rotation in
// degrees (counter-clockwise), scale.
struct BoneData {
    std::string name;
    int parent = -1;  // index into SkeletonData::bones, -1 for the root
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// Keys of one bone property over an animation's time, interpolated linearly. Rotation keys are
// degrees added to the setup rotation (value.x), translation keys offsets added to the setup
// position, scale keys factors on the setup scale.
struct BoneTimeline {
    enum class Property { Rotate, Translate, Scale };
    struct Key {
        float time = 0.0f;
        glm::vec2 value{0.0f};
    };
    int bone = 0;
    Property property = Property::Rotate;
    std::vector<Key> keys;  // ascending time

    glm::vec2 Sample(float time) const;
};

// A named moment of an animation, reported to listeners as the animation passes it.
struct SkeletonEventKey {
    float time = 0.0f;  // seconds into the animation
    std::string name;
};

// A named animation of the skeleton's bones.
struct SkeletonAnimation {
    std::string name;
    float duration = 0.0f;  // seconds
    std::vector<BoneTimeline> timelines;
    // In any order; keys past the duration are never reached.
    std::vector<SkeletonEventKey> events;

    // Poses the keyed bones at `time` (wrapped into the duration when `loop`, else held at the end).
    void Apply(Skeleton& skeleton, float time, bool loop) const;
};

// Bones and animations of a 2D skeleton, shared by every skeleton made from it.
//
// JSON form: {"bones": [{"name", "parent"?, "x"?, "y"?, "rotation"?, "scaleX"?, "scaleY"?}, ...],
// "animations": {"<name>": {"<bone>": {"rotate": [[t, deg], ...], "translate": [[t, x, y], ...],
// "scale": [[t, sx, sy], ...]}}}}. Parents must come before their children. An animation's
// duration is its last key time.
class SkeletonData {
public:
    std::vector<BoneData> bones;
    std::vector<SkeletonAnimation> animations;

    // Index of the bone, -1 when there is none of that name.
    int FindBone(std::string_view name) const;
    // The animation of that name, null when there is none.
    const SkeletonAnimation* FindAnimation(std::string_view name) const;

    // Throws std::invalid_argument naming what is wrong (unknown parent or bone, malformed key).
    static SkeletonData FromJson(const nlohmann::json& json);
};

}  // namespace engine
