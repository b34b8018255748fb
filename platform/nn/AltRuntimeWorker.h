#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nn/AltRuntimeTensor.h"
#include "platform/nn/Interpreter.h"

namespace platform::nn {

// Stand-in for a worker of the engine's alternative neural-network runtime. The model asset is
// a TensorFlow Lite model run on the CPU; the outputs a worker is asked for are the model's
// output tensors of those names. Construction throws InterpreterError for a model that cannot
// be read or lacks one of the named outputs.
class AltRuntimeWorker {
public:
    enum class Kind {
        PrecompiledCompute,  // the runtime's precompiled GPU-compute worker; runs on the CPU here
        Cpu,
    };

    AltRuntimeWorker(std::span<const std::uint8_t> modelAsset, Kind kind, std::vector<std::string> additionalOutputs);

    // input must have the model input's shape.
    void Execute(const AltRuntimeTensor& input);
    // The named output of the last Execute.
    const AltRuntimeTensor& PeekOutput(std::string_view name) const;
    // Releases the model; the worker cannot run afterwards.
    void Dispose();
    bool IsDisposed() const { return !interpreter_; }

private:
    std::unique_ptr<Interpreter> interpreter_;
    std::vector<std::string> outputNames_;
    std::vector<int> outputIndexes_;
    std::vector<AltRuntimeTensor> outputs_;
    TensorInfo input_;
};

}  // namespace platform::nn
