/*
 * Decides which processor a network should use and writes that choice into the interpreter
 * options. The device model selects a preferred processor, and the options are then filled from a
 * processor type, with thread counts taken from the machine and the global options or passed in
 * directly.
 */
#include "bodytracking/pose/MlProcessorUtils.h"

#include <algorithm>
#include <thread>

#include <fmt/format.h>

#include "bodytracking/records/GlobalOptions.h"
#include "engine/base/Log.h"

namespace Lumo {

std::optional<const char*> MlProcessorUtils::ProcessorTypeString(ProcessorType type) {
    switch (type) {
    case ProcessorType::GPU: return "GPU";
    case ProcessorType::NNAPI: return "NNAPI";
    case ProcessorType::CPU: return "CPU";
    case ProcessorType::HEXAGON: return "HEXAGON";
    case ProcessorType::RKNN: return "RKNN";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return std::nullopt;
}

int MlProcessorUtils::IndexOf(ProcessorType type) {
    for (std::size_t i = 0; i < processorTypes.size(); ++i)
        if (processorTypes[i] == type) return static_cast<int>(i);
    return -1;
}

ProcessorType MlProcessorUtils::PreferredProcessor(DeviceModel device) {
    switch (device) {
    case DeviceModel::TrovaBoxA: return ProcessorType::NNAPI;
    case DeviceModel::TrovaBoxB:
    case DeviceModel::TrovaBoxC: return ProcessorType::RKNN;
    case DeviceModel::PartnerBoxD: return ProcessorType::HEXAGON;
    case DeviceModel::MediaBoxE:
    case DeviceModel::Others: return ProcessorType::GPU;
    }
    // A device value outside the enumerators gets the GPU too, like Others.
    return ProcessorType::GPU;
}

ProcessorType MlProcessorUtils::GetPreferredProcessorByDevice() {
    const DeviceModel device = DeviceUtils::GetLumoDeviceModel();
    const ProcessorType processor = PreferredProcessor(device);
    // value_or supplies an empty text for a type without a name, since the formatter needs a
    // string.
    engine::LogInfo(fmt::format("DeviceModel: {} Preferred Processor: {}", DeviceModelName(device),
                                ProcessorTypeString(processor).value_or("")));
    return processor;
}

void MlProcessorUtils::InitializeInterpreterOptions(platform::nn::InterpreterOptions& options, ProcessorType processorType) {
    // Reads the machine and the global options here, so the overload below gets its thread inputs
    // as plain arguments.
    InitializeInterpreterOptions(options, processorType, std::thread::hardware_concurrency(),
                                 GlobalOptions::shared().cpuThreadsWithoutDelegate);
}

void MlProcessorUtils::InitializeInterpreterOptions(platform::nn::InterpreterOptions& options, ProcessorType processorType,
                                                    unsigned processorCount, int threadsWithoutDelegate) {
    switch (processorType) {
    case ProcessorType::GPU:
        options.AddGpuDelegate();
        // At least one thread is requested: a setting of 0 or -2 gives 1, while 3 stays 3.
        options.threads = std::max(1, threadsWithoutDelegate);
        break;
    case ProcessorType::NNAPI:
        options.SetUseNNAPI(true);
        options.threads = std::max(1, threadsWithoutDelegate);
        break;
    // Only this case derives the thread count from the processor count; threadsWithoutDelegate is
    // ignored.
    case ProcessorType::CPU: options.threads = GlobalOptions::DefaultCpuThreads(processorCount); break;
    case ProcessorType::HEXAGON:
        options.AddHexagonDelegate();
        options.threads = std::max(1, threadsWithoutDelegate);
        break;
    // RKNN lands here, and PreferredProcessor can return it. The options are left as the caller
    // passed them.
    default:
        engine::LogError(fmt::format("ProcessorType:{} InitializeInterpreterOptions not implemented",
                                     ProcessorTypeString(processorType).value_or("")));
        break;
    }
}

}  // namespace Lumo
