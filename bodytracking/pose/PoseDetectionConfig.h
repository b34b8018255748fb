#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core/types.hpp>

#include "bodytracking/pose/MlProcessorUtils.h"
#include "engine/reactive/Event.h"

namespace Lumo {

enum class ModelPreference { Accurate = 0, Fast = 1 };

// Which pose network back-end runs: the bottom-up network of poseModelNames, the two-stage
// top-down networks (person detector, then body landmarks), or the bottom-up one when its model
// file is present and the top-down one otherwise.
enum class PoseBackend { Auto = 0, BottomUp = 1, TopDown = 2 };

// Model name per preference.
struct ModelPreferenceMap {
    std::map<ModelPreference, std::string> preferredModelMap;
    std::string GetModel(ModelPreference preference) const { return preferredModelMap.at(preference); }
};

// Which pose model, processor and input size to use; one shared asset that every scene
// referencing it sees. Main thread.
class PoseDetectionConfig {
public:
    static inline const std::string MODEL_MNV1_FUSE3_256P = "mnv1_fuse3_256p";
    static inline const std::string MODEL_MNV1_A50_FUSE3_256P = "mnv1_a50_fuse3_256p";
    static inline const std::string MODEL_MNV1_A50_FUSE5_256P = "mnv1_a50_fuse5_256p";
    static inline const std::string MODEL_MNV1_FUSE3_INT8 = "mnv1_fuse3_int8";
    static inline const std::string MODEL_MNV1_A50_FUSE3_INT8 = "mnv1_a50_fuse3_int8";
    static inline const std::string MODEL_MNV1_A50_FUSE5_INT8 = "mnv1_a50_fuse5_int8";
    static const std::vector<std::string> poseModelNames;
    // Body-landmark models of the top-down back-end, lightest first.
    static inline const std::string MODEL_POSE_LANDMARK_LITE = "pose_landmark_lite";
    static inline const std::string MODEL_POSE_LANDMARK_FULL = "pose_landmark_full";
    static inline const std::string MODEL_POSE_LANDMARK_HEAVY = "pose_landmark_heavy";
    static const std::vector<std::string> topDownLandmarkModelNames;
    static const std::map<DeviceModel, ModelPreferenceMap> preferredModelMap;

    std::int32_t poseModelIndex = 0;
    bool autoModelSelection = true;
    bool autoProcessorSelection = true;
    // Shorter side of the network input.
    std::int32_t poseModelInputScaleLevel = 144;
    // Raised whenever the processor index is set through the operations below.
    engine::Event<> OnProcessorChange;
    std::int32_t processorIndex = 0;
    PoseBackend poseBackend = PoseBackend::Auto;
    // Index into topDownLandmarkModelNames.
    std::int32_t topDownLandmarkModelIndex = 1;

    // [(L*16/9, L), (L, L*16/9)] as (width, height), integer division.
    static std::vector<cv::Size> GetSizeOptions(int scaleLevel);

    std::string CurrentTopDownLandmarkModelName() const;
    void SetTopDownLandmarkModelToNext();
    // Sets the index; an unknown name logs "Model not found: " and the name and changes nothing.
    void SetTopDownLandmarkModel(const std::string& name);

    // Copies the values (not the event); raises nothing.
    void Set(const PoseDetectionConfig& target);
    std::string CurrentPoseModelName() const;
    void SetDefaultModelToNext();
    void SetDefaultModel(const std::string& name);
    static std::string PreferredModel(DeviceModel device, ModelPreference preference);
    std::string GetPreferredModelByDevice(ModelPreference preference) const;
    ProcessorType CurrentProcessorType() const;
    std::string CurrentProcessorName() const;
    void SetProcessorToNext();
    void SetDefaultProcessorType(ProcessorType type);
    // The device's preferred processor and model unless switched off; the choice is written into
    // this configuration.
    std::pair<ProcessorType, std::string> AutoSelect(ModelPreference modelPreference, bool hasOverwritePoseConfigForGPU);
};

}  // namespace Lumo
