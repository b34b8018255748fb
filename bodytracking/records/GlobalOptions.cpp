/*
 * Builds the single process-wide options object and fills it from build flags, device model and
 * processor count. The initialiser without arguments gathers the real build and device and passes
 * them to the one with arguments. That one only turns switches on, so running it again does not
 * clear a flag set earlier.
 */
#include "bodytracking/records/GlobalOptions.h"

#include <algorithm>
#include <thread>

namespace Lumo {

GlobalOptions& GlobalOptions::shared() {
    // The initialiser of a local static runs once, even if threads race to it. The object is never
    // deleted, so it stays usable while other statics are destroyed at exit.
    static GlobalOptions* instance = [] {
        auto* options = new GlobalOptions();
        options->InitializeDefaults();
        return options;
    }();
    return *instance;
}

void GlobalOptions::InitializeDefaults() {
    InitializeDefaults(PreprocessorSymbols::Build(), DeviceUtils::GetLumoDeviceModel());
}

int GlobalOptions::DefaultCpuThreads(unsigned processorCount) {
    // hardware_concurrency may report 0 when the count is unknown, which becomes 1; 2 stays 2 and
    // 8 becomes 4.
    return static_cast<int>(std::clamp(processorCount, 1u, 4u));
}

void GlobalOptions::InitializeDefaults(const PreprocessorSymbols& symbols, DeviceModel deviceModel) {
    cpuThreadsWithoutDelegate = DefaultCpuThreads(std::thread::hardware_concurrency());
    if (symbols.IsTrovaLumoEnableInternal || symbols.IsDevelopment || symbols.IsEditor) enableInternalFeatures = true;
    // The thread count and the internal switch are set before this return, so they apply on every
    // platform; the device cases need Android.
    if (!symbols.IsAndroid) return;
    switch (deviceModel) {
    case DeviceModel::TrovaBoxA:
    case DeviceModel::TrovaBoxB:
    case DeviceModel::TrovaBoxC:
    case DeviceModel::PartnerBoxD:
        enableTrovaCamera = true;
        break;
    case DeviceModel::MediaBoxE:
        enableTrovaCamera = true;
        runGpuPredictionOnDedicatedThread = true;
        break;
    case DeviceModel::Others:
        break;
    }
}

}  // namespace Lumo
