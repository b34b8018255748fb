#pragma once

#include "bodytracking/records/DeviceUtils.h"
#include "bodytracking/records/PreprocessorSymbols.h"

namespace Lumo {

// Process-wide body-tracking switches. Main thread.
class GlobalOptions {
public:
    bool enableInternalFeatures = false;
    bool enableTrovaCamera = false;
    bool disableAutoModelAndProcessorSelection = false;
    bool autoEnableRuntimeStatusBar = false;
    bool runGpuPredictionOnDedicatedThread = false;
    bool enableProcessDropFrame = false;
    // CPU threads for a network whose processor has no delegate on this platform (GPU, NNAPI and
    // Hexagon here); InitializeDefaults sets it from the machine's processor count.
    int cpuThreadsWithoutDelegate = 1;

    // min(4, processorCount), at least 1: what four-way parallel convolutions use well.
    static int DefaultCpuThreads(unsigned processorCount);

    // Created on first use with InitializeDefaults applied; lives for the process.
    static GlobalOptions& shared();

    // From the build flags and this device's model.
    void InitializeDefaults();
    void InitializeDefaults(const PreprocessorSymbols& symbols, DeviceModel deviceModel);
};

}  // namespace Lumo
