/*
 * Records requests for accelerators this platform lacks and logs that the CPU runs instead. The
 * setters change nothing but flags, and passing false for NNAPI clears its flag without a log
 * line.
 */
#include "platform/nn/InterpreterOptions.h"

#include "engine/base/Log.h"

namespace platform::nn {

void InterpreterOptions::AddGpuDelegate() {
    gpuDelegate_ = true;
    engine::LogInfo("Interpreter: no GPU delegate on this platform; the CPU runs instead");
}

void InterpreterOptions::AddHexagonDelegate() {
    hexagonDelegate_ = true;
    engine::LogInfo("Interpreter: no Hexagon delegate on this platform; the CPU runs instead");
}

void InterpreterOptions::SetUseNNAPI(bool use) {
    useNNAPI_ = use;
    if (use) engine::LogInfo("Interpreter: no NNAPI on this platform; the CPU runs instead");
}

}  // namespace platform::nn
