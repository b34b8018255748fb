#pragma once

#include <array>
#include <optional>

#include "bodytracking/records/DeviceUtils.h"
#include "bodytracking/records/Extensions.h"
#include "platform/nn/InterpreterOptions.h"

namespace Lumo {

enum class ProcessorType { GPU = 0, NNAPI = 1, CPU = 2, HEXAGON = 3, RKNN = 4 };

// Processor choice shared by every network.
struct MlProcessorUtils {
    static constexpr std::array<ProcessorType, 5> processorTypes = {
        ProcessorType::GPU, ProcessorType::NNAPI, ProcessorType::CPU, ProcessorType::HEXAGON, ProcessorType::RKNN};

    // "GPU", "NNAPI", "CPU", "HEXAGON", "RKNN"; none for other values.
    static std::optional<const char*> ProcessorTypeString(ProcessorType type);
    // Index in processorTypes, or -1.
    static int IndexOf(ProcessorType type);

    static ProcessorType PreferredProcessor(DeviceModel device);
    // Logs "DeviceModel: {device} Preferred Processor: {processor}".
    static ProcessorType GetPreferredProcessorByDevice();

    // CPU threads = min(4, processorCount); RKNN is logged as not implemented. GPU, NNAPI and
    // Hexagon have no delegate here: the request is recorded and the CPU runs with
    // GlobalOptions.cpuThreadsWithoutDelegate threads.
    static void InitializeInterpreterOptions(platform::nn::InterpreterOptions& options, ProcessorType processorType);
    static void InitializeInterpreterOptions(platform::nn::InterpreterOptions& options, ProcessorType processorType,
                                             unsigned processorCount, int threadsWithoutDelegate);
};

template <>
struct EnumValues<ProcessorType> {
    static constexpr std::array values = MlProcessorUtils::processorTypes;
};

}  // namespace Lumo
