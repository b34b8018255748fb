/*
 * Declares the selectable palm and hand-landmark models and the settings that go with them, each
 * with a default. A model is known in three places that must be kept in step: its enum, its name
 * function and its EnumValues list. The Next methods step a setting on to another value and change
 * nothing else.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bodytracking/pose/MlProcessorUtils.h"
#include "bodytracking/records/Extensions.h"

namespace Lumo {

// The value's name plus ".tflite" is the model file in "mlModels".
enum class PalmDetectorModel { palm_detection_192_lite = 0, palm_detection_192_full = 1, palm_detection_256 = 2 };
enum class HandPoseModel { hand_landmark_224_lite = 0, hand_landmark_224_full = 1, hand_landmark_256 = 2 };

// The names are string literals, so callers may keep the pointer and must not free it.
const char* PalmDetectorModelName(PalmDetectorModel model);
const char* HandPoseModelName(HandPoseModel model);

// A hand-written list: an enumerator missing here still compiles, but code that goes through the
// list won't see it.
template <>
struct EnumValues<PalmDetectorModel> {
    static constexpr std::array values{PalmDetectorModel::palm_detection_192_lite, PalmDetectorModel::palm_detection_192_full,
                                       PalmDetectorModel::palm_detection_256};
};
template <>
struct EnumValues<HandPoseModel> {
    static constexpr std::array values{HandPoseModel::hand_landmark_224_lite, HandPoseModel::hand_landmark_224_full,
                                       HandPoseModel::hand_landmark_256};
};

// Palm and hand-landmark settings shared by the palm and hand-pose engines.
class HandDetectionConfig {
public:
    bool usePadding = true;
    std::int32_t maxPalmsToDetect = 2;
    std::int32_t maxHandPosesToDetect = 2;
    std::int32_t desiredMinHandPosesToDetect = 2;
    float palmConfidenceThreshold = 0.5f;
    float handPoseConfidenceThreshold = 0.5f;
    // Intersection over union: two equal boxes sharing half their area score 50 / 150 = 0.33, just
    // above this.
    float iouThreshold = 0.3f;
    PalmDetectorModel palmModel = PalmDetectorModel::palm_detection_192_full;
    HandPoseModel handPoseModel = HandPoseModel::hand_landmark_224_full;
    ProcessorType processorType = ProcessorType::GPU;

    void SetPalmModelToNext() { palmModel = Extensions::Next(palmModel); }
    void SetHandPoseModelToNext() { handPoseModel = Extensions::Next(handPoseModel); }
    ProcessorType CurrentProcessorType() const { return processorType; }
    // Falls back to an empty string for a processor type without a name.
    std::string CurrentProcessorName() const { return MlProcessorUtils::ProcessorTypeString(processorType).value_or(""); }
    void SetProcessorToNext() { processorType = Extensions::Next(processorType); }
};

}  // namespace Lumo
