#pragma once

#include <cstdint>
#include <string>

#include "bodytracking/pose/MlProcessorUtils.h"

namespace Lumo {

// Ball network settings shared by the ball engine and the debug panel.
class BallDetectionConfig {
public:
    // The model file is modelName + ".tflite" in "mlModels".
    std::string modelName = "ball_detector";
    // Index into MlProcessorUtils::processorTypes.
    std::int32_t processorIndex = 0;

    ProcessorType CurrentProcessorType() const {
        const int count = static_cast<int>(MlProcessorUtils::processorTypes.size());
        return MlProcessorUtils::processorTypes[static_cast<std::size_t>(((processorIndex % count) + count) % count)];
    }
    std::string CurrentProcessorlName() const { return MlProcessorUtils::ProcessorTypeString(CurrentProcessorType()).value_or(""); }
    void SetProcessorToNext() {
        const int count = static_cast<int>(MlProcessorUtils::processorTypes.size());
        processorIndex = (((processorIndex + 1) % count) + count) % count;
    }
};

}  // namespace Lumo
