/*
 * Turns each hand model value into its name by switches without a default, which lets compilers
 * warn when a new value has no case.
 */
#include "bodytracking/hands/HandDetectionConfig.h"

namespace Lumo {

const char* PalmDetectorModelName(PalmDetectorModel model) {
    switch (model) {
    case PalmDetectorModel::palm_detection_192_lite: return "palm_detection_192_lite";
    case PalmDetectorModel::palm_detection_192_full: return "palm_detection_192_full";
    case PalmDetectorModel::palm_detection_256: return "palm_detection_256";
    }
    // Reached by a value outside the enumerators, such as one cast from an unknown integer.
    return "";
}

const char* HandPoseModelName(HandPoseModel model) {
    switch (model) {
    case HandPoseModel::hand_landmark_224_lite: return "hand_landmark_224_lite";
    case HandPoseModel::hand_landmark_224_full: return "hand_landmark_224_full";
    case HandPoseModel::hand_landmark_256: return "hand_landmark_256";
    }
    return "";
}

}  // namespace Lumo
