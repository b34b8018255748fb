/*
 * Runs a model through Interpreter and keeps the named outputs in buffers of its own. The
 * constructor turns each output name into an index and a buffer of the right size, so
 * outputNames_, outputIndexes_ and outputs_ run in parallel and must keep the same order. Execute
 * checks the input's shape, runs the model and overwrites the buffers, and PeekOutput returns a
 * reference into them. A null interpreter_ marks a disposed worker.
 */
#include "platform/nn/AltRuntimeWorker.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "platform/nn/InterpreterError.h"

namespace platform::nn {
namespace {

AltRuntimeTensor TensorOf(const TensorInfo& info) {
    // Shapes of fewer than four dimensions fill from the channel end: [n, c] is 1 x 1 x c.
    AltRuntimeTensor tensor;
    int* dims[] = {&tensor.batch, &tensor.height, &tensor.width, &tensor.channels};
    for (int* d : dims) *d = 1;
    const size_t rank = info.shape.size();
    // Checked before the loop below, where 4 - rank is unsigned and would wrap around.
    if (rank > 4) throw InterpreterError("alternative runtime: tensor of more than 4 dimensions: " + info.ToString());
    // A shape [5, 7] sets width to 5 and channels to 7, while batch and height stay 1.
    for (size_t i = 0; i < rank; ++i) *dims[4 - rank + i] = info.shape[i];
    // The cast comes first so that the whole product is computed in size_t and not in int.
    tensor.data.assign(static_cast<size_t>(tensor.batch) * tensor.height * tensor.width * tensor.channels, 0.0f);
    return tensor;
}

}  // namespace

AltRuntimeWorker::AltRuntimeWorker(std::span<const std::uint8_t> modelAsset, Kind kind,
                                   std::vector<std::string> additionalOutputs)
    : outputNames_(std::move(additionalOutputs)) {
    // The kind changes nothing but this message.
    if (kind == Kind::PrecompiledCompute)
        engine::LogInfo("Alternative runtime: no GPU compute on this platform; the CPU runs instead");
    interpreter_ = std::make_unique<Interpreter>(modelAsset);
    input_ = interpreter_->GetInputTensorInfo(0);
    for (const auto& name : outputNames_) {
        int found = -1;
        // The loop runs to the end, so the last output wins if several share the name.
        for (int i = 0; i < interpreter_->GetOutputTensorCount(); ++i)
            if (interpreter_->GetOutputTensorInfo(i).name == name) found = i;
        if (found < 0) throw InterpreterError(fmt::format("alternative runtime: the model has no output '{}'", name));
        outputIndexes_.push_back(found);
        outputs_.push_back(TensorOf(interpreter_->GetOutputTensorInfo(found)));
    }
    interpreter_->AllocateTensors();
}

void AltRuntimeWorker::Execute(const AltRuntimeTensor& input) {
    if (!interpreter_) throw InterpreterError("alternative runtime: Execute on a disposed worker");
    // Built by the same rule as the outputs, so a model input of fewer dimensions is compared in
    // its filled-up form. The data size is compared too, since a tensor's fields can disagree with
    // its vector.
    const AltRuntimeTensor expected = TensorOf(input_);
    if (input.batch != expected.batch || input.height != expected.height || input.width != expected.width ||
        input.channels != expected.channels || input.data.size() != expected.data.size())
        throw InterpreterError(fmt::format("alternative runtime: input {}x{}x{}x{} does not fit the model input {}",
                                           input.batch, input.height, input.width, input.channels, input_.ToString()));
    interpreter_->SetInputTensorData(0, input.data);
    interpreter_->Invoke();
    // Written in place: a reference from an earlier PeekOutput stays valid but shows the new
    // values.
    for (size_t i = 0; i < outputs_.size(); ++i) interpreter_->GetOutputTensorData(outputIndexes_[i], outputs_[i].data);
}

// Reads only the worker's own buffers, so the values are zeros before the first Execute and the
// last results remain readable after Dispose.
const AltRuntimeTensor& AltRuntimeWorker::PeekOutput(std::string_view name) const {
    for (size_t i = 0; i < outputNames_.size(); ++i)
        if (outputNames_[i] == name) return outputs_[i];
    throw InterpreterError(fmt::format("alternative runtime: '{}' is not an output of this worker", name));
}

void AltRuntimeWorker::Dispose() { interpreter_.reset(); }

}  // namespace platform::nn
