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

    // Created on first use with InitializeDefaults applied; lives for the process.
    static GlobalOptions& shared();

    // From the build flags and this device's model.
    void InitializeDefaults();
    void InitializeDefaults(const PreprocessorSymbols& symbols, DeviceModel deviceModel);
};

}  // namespace Lumo
