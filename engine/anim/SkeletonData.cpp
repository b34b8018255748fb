/*
 * Turns skeleton JSON into bones and keyed animations, and evaluates an animation onto a
 * Skeleton's pose. Loading resolves bone names to indices once, so Apply needs no name lookups.
 * Apply settles the time, samples each timeline and combines the value with the bone's setup pose,
 * not its current one. Bones and properties without a timeline keep the pose they had, so a caller
 * that wants no leftovers resets to the setup pose first.
 */
#include "engine/anim/SkeletonData.h"

#include "engine/anim/Skeleton.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

glm::vec2 BoneTimeline::Sample(float time) const {
    // Without keys the result is neutral for the way Apply combines it: factor 1 for scale, offset
    // 0 otherwise.
    if (keys.empty()) return property == Property::Scale ? glm::vec2(1.0f) : glm::vec2(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than `time`; for a time strictly between the first and last key
    // both neighbours exist. With keys at 1 s (value 10) and 3 s (value 20), time 2 gives t = 0.5
    // and the result 15. Where inner keys share a time, the last of them becomes `a`, so the value
    // steps there.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Key& key) { return t < key.time; });
    const Key& b = *after;
    const Key& a = *(after - 1);
    const float span = b.time - a.time;
    const float t = span > 0.0f ? (time - a.time) / span : 1.0f;
    return a.value + (b.value - a.value) * t;
}

void SkeletonAnimation::Apply(Skeleton& skeleton, float time, bool loop) const {
    // A zero duration must skip this, since fmod by zero gives NaN. With a duration of 2, looping
    // turns time 5 into 1, and exactly 2 into 0, so the end pose of a loop gives way to its first.
    if (duration > 0.0f) {
        time = loop ? std::fmod(time, duration) : std::min(time, duration);
    }
    for (const BoneTimeline& timeline : timelines) {
        Skeleton::Bone* bone = skeleton.bone(timeline.bone);
        if (!bone) continue;
        const glm::vec2 value = timeline.Sample(time);
        const BoneData& setup = *bone->data;
        switch (timeline.property) {
            case BoneTimeline::Property::Rotate:
                // Working from the setup values keeps Apply repeatable: the same time gives the
                // same pose however often it runs. A setup scale of 2 with a key of 1.5 always
                // gives 3.
                bone->rotation = setup.rotation + value.x;
                break;
            case BoneTimeline::Property::Translate:
                bone->x = setup.x + value.x;
                bone->y = setup.y + value.y;
                break;
            case BoneTimeline::Property::Scale:
                bone->scaleX = setup.scaleX * value.x;
                bone->scaleY = setup.scaleY * value.y;
                break;
        }
    }
}

int SkeletonData::FindBone(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        // With duplicate names the first bone wins.
        if (bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

const SkeletonAnimation* SkeletonData::FindAnimation(std::string_view name) const {
    for (const SkeletonAnimation& animation : animations) {
        if (animation.name == name) return &animation;
    }
    return nullptr;
}

namespace {

// Reads the keys of one property, where `width` is the count of values after the time: 1 accepts
// [0.5, 90] and leaves y at 0, 2 accepts [0.5, 3, 4]. `where` prefixes the error text.
std::vector<BoneTimeline::Key> ReadKeys(const nlohmann::json& keys, size_t width, const std::string& where) {
    if (!keys.is_array()) throw std::invalid_argument(where + ": keys must be an array");
    std::vector<BoneTimeline::Key> out;
    for (const nlohmann::json& key : keys) {
        if (!key.is_array() || key.size() != width + 1) {
            throw std::invalid_argument(where + ": each key is [time" + (width == 1 ? ", value]" : ", x, y]"));
        }
        for (const nlohmann::json& number : key) {
            if (!number.is_number()) throw std::invalid_argument(where + ": keys hold numbers only");
        }
        BoneTimeline::Key parsed;
        parsed.time = key[0].get<float>();
        parsed.value.x = key[1].get<float>();
        parsed.value.y = width == 2 ? key[2].get<float>() : 0.0f;
        // Sample's binary search needs sorted times. Equal times pass, which is how a sudden step
        // is keyed.
        if (!out.empty() && parsed.time < out.back().time) {
            throw std::invalid_argument(where + ": key times must not decrease");
        }
        out.push_back(parsed);
    }
    return out;
}

}  // namespace

SkeletonData SkeletonData::FromJson(const nlohmann::json& json) {
    SkeletonData data;
    if (!json.is_object()) throw std::invalid_argument("skeleton: not a JSON object");
    // A missing "bones" entry counts as an empty list.
    for (const nlohmann::json& bone : json.value("bones", nlohmann::json::array())) {
        BoneData parsed;
        parsed.name = bone.at("name").get<std::string>();
        if (bone.contains("parent")) {
            const std::string parent = bone["parent"].get<std::string>();
            // Only bones parsed so far are searched, so a stored parent index is always lower than
            // the bone's own, and one pass in index order meets parents first.
            parsed.parent = data.FindBone(parent);
            if (parsed.parent < 0) {
                throw std::invalid_argument("skeleton: bone '" + parsed.name + "' names the unknown parent '" + parent + "'");
            }
        }
        parsed.x = bone.value("x", 0.0f);
        parsed.y = bone.value("y", 0.0f);
        parsed.rotation = bone.value("rotation", 0.0f);
        parsed.scaleX = bone.value("scaleX", 1.0f);
        parsed.scaleY = bone.value("scaleY", 1.0f);
        data.bones.push_back(std::move(parsed));
    }
    // The check matters because operator[] on a const JSON object requires the key to exist.
    if (json.contains("animations")) {
        for (const auto& [name, boneMap] : json["animations"].items()) {
            SkeletonAnimation animation;
            animation.name = name;
            for (const auto& [boneName, properties] : boneMap.items()) {
                const int bone = data.FindBone(boneName);
                if (bone < 0) {
                    throw std::invalid_argument("skeleton: animation '" + name + "' keys the unknown bone '" + boneName + "'");
                }
                for (const auto& [property, keys] : properties.items()) {
                    BoneTimeline timeline;
                    timeline.bone = bone;
                    const std::string where = "skeleton: " + name + "/" + boneName + "/" + property;
                    if (property == "rotate") {
                        timeline.property = BoneTimeline::Property::Rotate;
                        timeline.keys = ReadKeys(keys, 1, where);
                    } else if (property == "translate" || property == "scale") {
                        timeline.property = property == "translate" ? BoneTimeline::Property::Translate
                                                                    : BoneTimeline::Property::Scale;
                        timeline.keys = ReadKeys(keys, 2, where);
                    } else {
                        throw std::invalid_argument(where + ": unknown property");
                    }
                    // The duration is the latest last key of all timelines: rotation ending at 1 s
                    // and translation at 2.5 s give 2.5. Calling back() on an empty key list would
                    // be undefined.
                    if (!timeline.keys.empty()) animation.duration = std::max(animation.duration, timeline.keys.back().time);
                    // A timeline without keys is kept too, and on Apply it holds its property at
                    // the setup value.
                    animation.timelines.push_back(std::move(timeline));
                }
            }
            data.animations.push_back(std::move(animation));
        }
    }
    return data;
}

}  // namespace engine
