/*
 * Holds the choice of pose model, landmark model and processor as indexes into fixed lists, and
 * can fill in model and processor from the device it runs on. Setters look a name or type up and
 * store its position, and the Current methods turn the position back into a value. AutoSelect ties
 * these together: it settles the processor first, because the model step depends on it, and
 * returns what is then in force. Processor changes made through the setters raise
 * OnProcessorChange, while model changes raise nothing.
 */
#include "bodytracking/pose/PoseDetectionConfig.h"

#include <algorithm>

#include <fmt/format.h>

#include "bodytracking/records/GlobalOptions.h"
#include "engine/base/Log.h"

namespace Lumo {

// poseModelIndex stores a position in this list, so reordering the entries changes which model an
// existing index selects.
const std::vector<std::string> PoseDetectionConfig::poseModelNames = {
    MODEL_MNV1_FUSE3_256P, MODEL_MNV1_A50_FUSE3_256P, MODEL_MNV1_A50_FUSE5_256P,
    MODEL_MNV1_FUSE3_INT8, MODEL_MNV1_A50_FUSE3_INT8, MODEL_MNV1_A50_FUSE5_INT8};

const std::vector<std::string> PoseDetectionConfig::topDownLandmarkModelNames = {
    MODEL_POSE_LANDMARK_LITE, MODEL_POSE_LANDMARK_FULL, MODEL_POSE_LANDMARK_HEAVY};

// PreferredModel reads this with at(), so a device without an entry, or an entry lacking a
// preference, throws std::out_of_range. A new DeviceModel value needs a row here with both
// preferences.
const std::map<DeviceModel, ModelPreferenceMap> PoseDetectionConfig::preferredModelMap = {
    {DeviceModel::TrovaBoxA, {{{ModelPreference::Accurate, MODEL_MNV1_FUSE3_INT8}, {ModelPreference::Fast, MODEL_MNV1_FUSE3_INT8}}}},
    {DeviceModel::TrovaBoxB, {{{ModelPreference::Accurate, MODEL_MNV1_FUSE3_256P}, {ModelPreference::Fast, MODEL_MNV1_FUSE3_256P}}}},
    {DeviceModel::TrovaBoxC, {{{ModelPreference::Accurate, MODEL_MNV1_FUSE3_256P}, {ModelPreference::Fast, MODEL_MNV1_FUSE3_256P}}}},
    {DeviceModel::PartnerBoxD, {{{ModelPreference::Accurate, MODEL_MNV1_FUSE3_INT8}, {ModelPreference::Fast, MODEL_MNV1_A50_FUSE5_INT8}}}},
    {DeviceModel::MediaBoxE, {{{ModelPreference::Accurate, MODEL_MNV1_FUSE3_256P}, {ModelPreference::Fast, MODEL_MNV1_A50_FUSE5_256P}}}},
    {DeviceModel::Others, {{{ModelPreference::Accurate, MODEL_MNV1_FUSE3_256P}, {ModelPreference::Fast, MODEL_MNV1_A50_FUSE5_256P}}}},
};

std::vector<cv::Size> PoseDetectionConfig::GetSizeOptions(int scaleLevel) {
    // Multiplying first matters, as 16 / 9 alone is 1 in integers. Level 144 gives 2304 / 9 = 256,
    // so the sizes are 256x144 and 144x256.
    const int longer = scaleLevel * 16 / 9;
    return {cv::Size(longer, scaleLevel), cv::Size(scaleLevel, longer)};
}

// Copies field by field, so a new setting must be added here by hand. Listeners to
// OnProcessorChange are not told, even if processorIndex changes.
void PoseDetectionConfig::Set(const PoseDetectionConfig& target) {
    poseModelIndex = target.poseModelIndex;
    autoModelSelection = target.autoModelSelection;
    autoProcessorSelection = target.autoProcessorSelection;
    poseModelInputScaleLevel = target.poseModelInputScaleLevel;
    processorIndex = target.processorIndex;
    poseBackend = target.poseBackend;
    topDownLandmarkModelIndex = target.topDownLandmarkModelIndex;
}

std::string PoseDetectionConfig::CurrentTopDownLandmarkModelName() const {
    const auto count = static_cast<std::int32_t>(topDownLandmarkModelNames.size());
    // An index outside the list is pulled to the nearest end, so 7 selects the last of the three
    // models and -1 the first.
    return topDownLandmarkModelNames.at(static_cast<std::size_t>(std::clamp(topDownLandmarkModelIndex, 0, count - 1)));
}

void PoseDetectionConfig::SetTopDownLandmarkModelToNext() {
    topDownLandmarkModelIndex = (topDownLandmarkModelIndex + 1) % static_cast<int>(topDownLandmarkModelNames.size());
}

void PoseDetectionConfig::SetTopDownLandmarkModel(const std::string& name) {
    const auto it = std::find(topDownLandmarkModelNames.begin(), topDownLandmarkModelNames.end(), name);
    if (it == topDownLandmarkModelNames.end()) {
        engine::LogError("Model not found: " + name);
        return;
    }
    topDownLandmarkModelIndex = static_cast<int>(it - topDownLandmarkModelNames.begin());
}

// Unlike the landmark lookup this does not clamp: an index past the end throws std::out_of_range,
// and so does a negative one, which becomes a huge unsigned value.
std::string PoseDetectionConfig::CurrentPoseModelName() const {
    return poseModelNames.at(static_cast<std::size_t>(poseModelIndex));
}

void PoseDetectionConfig::SetDefaultModelToNext() {
    poseModelIndex = (poseModelIndex + 1) % static_cast<int>(poseModelNames.size());
}

void PoseDetectionConfig::SetDefaultModel(const std::string& name) {
    const auto it = std::find(poseModelNames.begin(), poseModelNames.end(), name);
    if (it == poseModelNames.end()) {
        engine::LogError("Model not found: " + name);
        return;
    }
    poseModelIndex = static_cast<int>(it - poseModelNames.begin());
}

std::string PoseDetectionConfig::PreferredModel(DeviceModel device, ModelPreference preference) {
    return preferredModelMap.at(device).GetModel(preference);
}

std::string PoseDetectionConfig::GetPreferredModelByDevice(ModelPreference preference) const {
    const DeviceModel device = DeviceUtils::GetLumoDeviceModel();
    engine::LogInfo(std::string("DeviceModel: ") + DeviceModelName(device));
    return PreferredModel(device, preference);
}

ProcessorType PoseDetectionConfig::CurrentProcessorType() const {
    return MlProcessorUtils::processorTypes.at(static_cast<std::size_t>(processorIndex));
}

std::string PoseDetectionConfig::CurrentProcessorName() const {
    return MlProcessorUtils::ProcessorTypeString(CurrentProcessorType()).value_or("");
}

void PoseDetectionConfig::SetProcessorToNext() {
    processorIndex = (processorIndex + 1) % static_cast<int>(MlProcessorUtils::processorTypes.size());
    // Raised after the index is stored, so a handler that reads CurrentProcessorType sees the new
    // processor.
    OnProcessorChange.Invoke();
}

void PoseDetectionConfig::SetDefaultProcessorType(ProcessorType type) {
    const int index = MlProcessorUtils::IndexOf(type);
    // An unlisted type keeps the old processor and raises no event. A listed type raises it even
    // when the index stays the same.
    if (index < 0) {
        engine::LogError(fmt::format("processorType not found: {}", static_cast<int>(type)));
        return;
    }
    processorIndex = index;
    OnProcessorChange.Invoke();
}

std::pair<ProcessorType, std::string> PoseDetectionConfig::AutoSelect(ModelPreference modelPreference,
                                                                      bool hasOverwritePoseConfigForGPU) {
    const bool disable = GlobalOptions::shared().disableAutoModelAndProcessorSelection;
    engine::LogInfo(fmt::format("disableAutoModelAndProcessorSelection: {}", disable));
    engine::LogInfo(fmt::format("autoProcessorSelection: {}", autoProcessorSelection));
    engine::LogInfo(fmt::format("autoModelSelection: {}", autoModelSelection));
    if (!disable && autoProcessorSelection) SetDefaultProcessorType(MlProcessorUtils::GetPreferredProcessorByDevice());
    const ProcessorType processor = CurrentProcessorType();
    // On the GPU with an overriding pose configuration the current model is kept. The test uses
    // the processor in force after the step above, which may still be the old one if the preferred
    // type was not in the list.
    if (autoModelSelection && !disable && !(processor == ProcessorType::GPU && hasOverwritePoseConfigForGPU))
        SetDefaultModel(GetPreferredModelByDevice(modelPreference));
    return {processor, CurrentPoseModelName()};
}

}  // namespace Lumo
