#include "platform/nn/Interpreter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <mutex>
#include <pthreadpool.h>
#include <xnnpack.h>

#include "platform/nn/InterpreterError.h"
#include "platform/nn/ModelGraph.h"

namespace platform::nn {
namespace {

constexpr int kMaxThreads = 64;
// XNNPACK kernels may read (never write) this far past the end of any tensor they are given.
constexpr size_t kPaddingFloats = (XNN_EXTRA_BYTES + sizeof(float) - 1) / sizeof(float);

[[noreturn]] void Fail(const std::string& message) { throw InterpreterError(message); }

void InitializeXnnpack() {
    static std::once_flag once;
    static xnn_status status = xnn_status_success;
    std::call_once(once, [] { status = xnn_initialize(nullptr); });
    if (status != xnn_status_success)
        Fail(fmt::format("XNNPACK is not usable on this processor (status {})", static_cast<int>(status)));
}

struct SubgraphDeleter {
    void operator()(xnn_subgraph* subgraph) const { xnn_delete_subgraph(subgraph); }
};
struct RuntimeDeleter {
    void operator()(xnn_runtime* runtime) const { xnn_delete_runtime(runtime); }
};
struct PoolDeleter {
    void operator()(pthreadpool* pool) const { pthreadpool_destroy(pool); }
};

}  // namespace

struct Interpreter::Impl {
    // One step of Invoke: an XNNPACK runtime for a run of operators, or an operator run here.
    struct Step {
        std::vector<int> operators;
        bool onHost = false;
        std::unique_ptr<xnn_runtime, RuntimeDeleter> runtime;
    };

    ModelGraph graph;
    std::vector<int> producerOp;  // by tensor index; -1 for inputs and constants
    std::vector<bool> outputComputed;  // by output position
    int threads = 1;
    bool allocated = false;
    std::unique_ptr<pthreadpool, PoolDeleter> pool;
    // Memory for model inputs and outputs and for tensors passed between steps, by tensor index.
    std::vector<std::vector<float>> hostData;
    // Constants handed to XNNPACK, padded; they must outlive the runtimes.
    std::vector<std::vector<float>> staticData;
    std::vector<Step> steps;

    void IndexProducers();
    void Plan();
    // `last`: no XNNPACK step follows in an Invoke.
    void BuildRuntime(Step& step, bool last);
    void RunOnHost(const ModelGraph::Operator& op);
    std::vector<size_t> XnnShape(int tensor) const;

    const ModelGraph::Tensor& InputTensor(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= graph.inputs.size())
            Fail(fmt::format("input tensor index {} is out of range (the model has {})", index, graph.inputs.size()));
        return graph.tensors[graph.inputs[index]];
    }
    const ModelGraph::Tensor& OutputTensor(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= graph.outputs.size())
            Fail(fmt::format("output tensor index {} is out of range (the model has {})", index, graph.outputs.size()));
        return graph.tensors[graph.outputs[index]];
    }
    void RequireAllocated(const char* call) const {
        if (!allocated) Fail(fmt::format("{} called before AllocateTensors", call));
    }
};

namespace {

TensorInfo InfoOf(const ModelGraph::Tensor& tensor) {
    TensorInfo info;
    info.name = tensor.name;
    info.type = tensor.type;
    for (size_t dim : tensor.shape) info.shape.push_back(static_cast<int>(dim));
    return info;
}

// TensorFlow's SAME padding: the total is split with the smaller half before.
std::pair<uint32_t, uint32_t> SamePadding(size_t input, size_t output, int kernel, int stride, int dilation) {
    const size_t effective = static_cast<size_t>(kernel - 1) * static_cast<size_t>(dilation) + 1;
    const size_t needed = (output - 1) * static_cast<size_t>(stride) + effective;
    const size_t total = needed > input ? needed - input : 0;
    return {static_cast<uint32_t>(total / 2), static_cast<uint32_t>(total - total / 2)};
}

}  // namespace

std::vector<size_t> Interpreter::Impl::XnnShape(int tensor) const {
    // XNNPACK's global average pooling keeps the pooled dimensions; the memory is the same.
    const int op = producerOp[tensor];
    if (op >= 0 && graph.operators[op].kind == ModelGraph::OpKind::Mean) {
        const auto& input = graph.tensors[graph.operators[op].inputs[0]].shape;
        return {input[0], 1, 1, input[3]};
    }
    return graph.tensors[tensor].shape;
}

void Interpreter::Impl::IndexProducers() {
    producerOp.assign(graph.tensors.size(), -1);
    for (size_t i = 0; i < graph.operators.size(); ++i) producerOp[graph.operators[i].outputs[0]] = static_cast<int>(i);
}

void Interpreter::Impl::Plan() {
    // Operators XNNPACK lacks run on the host. They are deferred until an XNNPACK operator needs
    // their result, so the XNNPACK operators stay in as few runtimes as possible.
    std::vector<int> pendingHost;
    Step current;
    auto closeCurrent = [&] {
        if (!current.operators.empty()) steps.push_back(std::move(current));
        current = Step{};
    };
    auto flushPending = [&] {
        for (int op : pendingHost) {
            Step host;
            host.onHost = true;
            host.operators.push_back(op);
            steps.push_back(std::move(host));
        }
        pendingHost.clear();
    };
    for (size_t i = 0; i < graph.operators.size(); ++i) {
        const auto& op = graph.operators[i];
        if (op.kind == ModelGraph::OpKind::Concatenation) {
            pendingHost.push_back(static_cast<int>(i));
            continue;
        }
        const bool needsPending = std::any_of(op.inputs.begin(), op.inputs.end(), [&](int t) {
            return std::any_of(pendingHost.begin(), pendingHost.end(),
                               [&](int p) { return graph.operators[p].outputs[0] == t; });
        });
        if (needsPending) {
            closeCurrent();
            flushPending();
        }
        current.operators.push_back(static_cast<int>(i));
    }
    closeCurrent();
    flushPending();
}

void Interpreter::Impl::BuildRuntime(Step& step, bool last) {
    std::vector<bool> inStep(graph.tensors.size(), false);
    std::vector<bool> producedHere(graph.tensors.size(), false);
    for (int opIndex : step.operators) {
        const auto& op = graph.operators[opIndex];
        for (int t : op.inputs)
            if (t >= 0) inStep[t] = true;
        inStep[op.outputs[0]] = true;
        producedHere[op.outputs[0]] = true;
    }
    std::vector<uint32_t> externalId(graph.tensors.size(), XNN_INVALID_VALUE_ID);
    std::vector<xnn_external_value> externals;
    for (size_t t = 0; t < graph.tensors.size(); ++t) {
        if (!inStep[t] || graph.tensors[t].isConstant || hostData[t].empty()) continue;
        externalId[t] = static_cast<uint32_t>(externals.size());
        externals.push_back({externalId[t], hostData[t].data()});
    }

    xnn_subgraph_t rawSubgraph = nullptr;
    if (xnn_create_subgraph(static_cast<uint32_t>(externals.size()), 0, &rawSubgraph) != xnn_status_success)
        Fail("XNNPACK could not create a subgraph");
    std::unique_ptr<xnn_subgraph, SubgraphDeleter> subgraph(rawSubgraph);

    std::vector<uint32_t> valueId(graph.tensors.size(), XNN_INVALID_VALUE_ID);
    auto defineStatic = [&](const std::vector<float>& values, const std::vector<size_t>& dims, const std::string& name) {
        std::vector<float>& copy = staticData.emplace_back(values.size() + kPaddingFloats, 0.0f);
        std::copy(values.begin(), values.end(), copy.begin());
        uint32_t id = XNN_INVALID_VALUE_ID;
        if (xnn_define_tensor_value(subgraph.get(), xnn_datatype_fp32, dims.size(), dims.data(), copy.data(),
                                    XNN_INVALID_VALUE_ID, 0, &id) != xnn_status_success)
            Fail(fmt::format("XNNPACK refused constant tensor '{}'", name));
        return id;
    };
    auto value = [&](int t) -> uint32_t {
        if (t < 0) return XNN_INVALID_VALUE_ID;
        if (valueId[t] != XNN_INVALID_VALUE_ID) return valueId[t];
        const auto& tensor = graph.tensors[t];
        const std::vector<size_t> dims = XnnShape(t);
        if (tensor.isConstant) return valueId[t] = defineStatic(tensor.floatData, dims, tensor.name);
        uint32_t flags = 0;
        if (externalId[t] != XNN_INVALID_VALUE_ID)
            flags = producedHere[t] ? XNN_VALUE_FLAG_EXTERNAL_OUTPUT : XNN_VALUE_FLAG_EXTERNAL_INPUT;
        uint32_t id = XNN_INVALID_VALUE_ID;
        if (xnn_define_tensor_value(subgraph.get(), xnn_datatype_fp32, dims.size(), dims.data(), nullptr,
                                    externalId[t], flags, &id) != xnn_status_success)
            Fail(fmt::format("XNNPACK refused tensor '{}'", tensor.name));
        return valueId[t] = id;
    };

    for (int opIndex : step.operators) {
        const auto& op = graph.operators[opIndex];
        using Kind = ModelGraph::OpKind;
        const uint32_t in = value(op.inputs[0]);
        const uint32_t out = value(op.outputs[0]);
        const auto& inShape = graph.tensors[op.inputs[0]].shape;
        const auto& outShape = graph.tensors[op.outputs[0]].shape;
        auto padding = [&](int kernelH, int kernelW, int dilationH, int dilationW) -> std::array<uint32_t, 4> {
            if (!op.samePadding) return {0, 0, 0, 0};
            auto [top, bottom] = SamePadding(inShape[1], outShape[1], kernelH, op.strideH, dilationH);
            auto [left, right] = SamePadding(inShape[2], outShape[2], kernelW, op.strideW, dilationW);
            return {top, right, bottom, left};
        };
        xnn_status status = xnn_status_success;
        switch (op.kind) {
        case Kind::Conv2D: {
            const auto pad = padding(op.filterH, op.filterW, op.dilationH, op.dilationW);
            const uint32_t filter = value(op.inputs[1]);
            const uint32_t bias = value(op.inputs.size() > 2 ? op.inputs[2] : -1);
            status = xnn_define_convolution_2d(subgraph.get(), pad[0], pad[1], pad[2], pad[3], op.filterH, op.filterW,
                                               op.strideH, op.strideW, op.dilationH, op.dilationW, 1, inShape[3],
                                               outShape[3], op.outputMin, op.outputMax, in, filter, bias, out, 0);
            break;
        }
        case Kind::DepthwiseConv2D: {
            const auto pad = padding(op.filterH, op.filterW, op.dilationH, op.dilationW);
            const uint32_t filter = value(op.inputs[1]);
            const uint32_t bias = value(op.inputs.size() > 2 ? op.inputs[2] : -1);
            status = xnn_define_depthwise_convolution_2d(subgraph.get(), pad[0], pad[1], pad[2], pad[3], op.filterH,
                                                         op.filterW, op.strideH, op.strideW, op.dilationH,
                                                         op.dilationW, op.depthMultiplier, inShape[3], op.outputMin,
                                                         op.outputMax, in, filter, bias, out, 0);
            break;
        }
        case Kind::PRelu: {
            const auto& slope = graph.tensors[op.inputs[1]];
            const uint32_t slopeId = defineStatic(slope.floatData, {slope.ElementCount()}, slope.name);
            status = xnn_define_prelu(subgraph.get(), in, slopeId, out, 0);
            break;
        }
        case Kind::Add:
            status = xnn_define_add2(subgraph.get(), op.outputMin, op.outputMax, in, value(op.inputs[1]), out, 0);
            break;
        case Kind::MaxPool2D: {
            const auto pad = padding(op.filterH, op.filterW, 1, 1);
            status = xnn_define_max_pooling_2d(subgraph.get(), pad[0], pad[1], pad[2], pad[3], op.filterH, op.filterW,
                                               op.strideH, op.strideW, 1, 1, op.outputMin, op.outputMax, in, out, 0);
            break;
        }
        case Kind::Pad:
            status = xnn_define_static_constant_pad(subgraph.get(), op.padBefore.data(), op.padAfter.data(), 0.0f, in,
                                                    out, 0);
            break;
        case Kind::ResizeBilinear: {
            uint32_t flags = 0;
            if (op.alignCorners) flags = XNN_FLAG_ALIGN_CORNERS;
            else if (!op.halfPixelCenters) flags = XNN_FLAG_TENSORFLOW_LEGACY_MODE;
            status = xnn_define_static_resize_bilinear_2d(subgraph.get(), op.newHeight, op.newWidth, in, out, flags);
            break;
        }
        case Kind::Reshape:
            status = xnn_define_static_reshape(subgraph.get(), outShape.size(), outShape.data(), in, out, 0);
            break;
        case Kind::Mean:
            status = xnn_define_global_average_pooling_2d(subgraph.get(), -std::numeric_limits<float>::infinity(),
                                                          std::numeric_limits<float>::infinity(), in, out, 0);
            break;
        case Kind::FullyConnected: {
            const uint32_t weights = value(op.inputs[1]);
            const uint32_t bias = value(op.inputs.size() > 2 ? op.inputs[2] : -1);
            const uint32_t flags = op.keepNumDims ? 0 : XNN_FLAG_TENSORFLOW_RESHAPE_2D;
            status = xnn_define_fully_connected(subgraph.get(), op.outputMin, op.outputMax, in, weights, bias, out,
                                                flags);
            break;
        }
        case Kind::Logistic:
            status = xnn_define_sigmoid(subgraph.get(), in, out, 0);
            break;
        case Kind::DepthToSpace:
            status = xnn_define_depth_to_space(subgraph.get(), in, out, static_cast<uint32_t>(op.blockSize), 0);
            break;
        case Kind::Concatenation:
            Fail("internal error: CONCATENATION planned for XNNPACK");
        }
        if (status != xnn_status_success)
            Fail(fmt::format("{} (operator {}) is not supported by XNNPACK with these parameters (status {})", op.name,
                             op.index, static_cast<int>(status)));
    }

    xnn_runtime_t rawRuntime = nullptr;
    // After an Invoke's last runtime the workers sleep instead of spinning until the next Invoke,
    // which on a busy machine (or beside other interpreters) is most of the time.
    const uint32_t flags = last ? XNN_FLAG_YIELD_WORKERS : 0;
    const xnn_status created = xnn_create_runtime_v2(subgraph.get(), pool.get(), flags, &rawRuntime);
    if (created != xnn_status_success)
        Fail(fmt::format("XNNPACK could not build the network (status {})", static_cast<int>(created)));
    step.runtime.reset(rawRuntime);
    if (xnn_setup_runtime(step.runtime.get(), externals.size(), externals.data()) != xnn_status_success)
        Fail("XNNPACK could not bind the tensor memory");
}

void Interpreter::Impl::RunOnHost(const ModelGraph::Operator& op) {
    // CONCATENATION, the only host operator.
    const auto& outTensor = graph.tensors[op.outputs[0]];
    float* out = hostData[op.outputs[0]].data();
    size_t outer = 1;
    for (int d = 0; d < op.axis; ++d) outer *= outTensor.shape[d];
    size_t written = 0;
    for (size_t o = 0; o < outer; ++o) {
        for (int t : op.inputs) {
            const auto& tensor = graph.tensors[t];
            const float* source = tensor.isConstant ? tensor.floatData.data() : hostData[t].data();
            const size_t chunk = tensor.ElementCount() / outer;
            std::copy_n(source + o * chunk, chunk, out + written);
            written += chunk;
        }
    }
    if (std::isfinite(op.outputMin) || std::isfinite(op.outputMax))
        for (size_t i = 0; i < written; ++i) out[i] = std::clamp(out[i], op.outputMin, op.outputMax);
}

Interpreter::Interpreter(std::span<const std::uint8_t> modelData, const InterpreterOptions& options)
    : impl_(std::make_unique<Impl>()) {
    impl_->graph = ModelGraph::Parse(modelData);
    impl_->IndexProducers();
    impl_->outputComputed.assign(impl_->graph.outputs.size(), true);
    impl_->threads = std::clamp(options.threads, 1, kMaxThreads);
}

Interpreter::~Interpreter() = default;

int Interpreter::GetInputTensorCount() const { return static_cast<int>(impl_->graph.inputs.size()); }
int Interpreter::GetOutputTensorCount() const { return static_cast<int>(impl_->graph.outputs.size()); }
TensorInfo Interpreter::GetInputTensorInfo(int index) const { return InfoOf(impl_->InputTensor(index)); }
TensorInfo Interpreter::GetOutputTensorInfo(int index) const { return InfoOf(impl_->OutputTensor(index)); }
int Interpreter::ThreadCount() const { return impl_->threads; }

void Interpreter::ComputeOnlyOutputs(std::span<const int> outputs) {
    Impl& impl = *impl_;
    if (impl.allocated) Fail("ComputeOnlyOutputs called after AllocateTensors");
    if (outputs.empty()) Fail("ComputeOnlyOutputs needs at least one output");
    std::vector<bool> computed(impl.graph.outputs.size(), false);
    std::vector<bool> live(impl.graph.tensors.size(), false);
    for (int index : outputs) {
        impl.OutputTensor(index);  // range check
        if (!impl.outputComputed[index])
            Fail(fmt::format("output {} was left out by an earlier ComputeOnlyOutputs", index));
        computed[index] = true;
        live[impl.graph.outputs[index]] = true;
    }
    auto& ops = impl.graph.operators;
    std::vector<bool> keep(ops.size(), false);
    for (size_t i = ops.size(); i-- > 0;) {
        if (!live[ops[i].outputs[0]]) continue;
        keep[i] = true;
        for (int t : ops[i].inputs)
            if (t >= 0) live[t] = true;
    }
    // An output left out that a kept operator computes anyway stays readable.
    for (size_t o = 0; o < computed.size(); ++o) computed[o] = computed[o] || live[impl.graph.outputs[o]];
    std::vector<ModelGraph::Operator> kept;
    for (size_t i = 0; i < ops.size(); ++i)
        if (keep[i]) kept.push_back(std::move(ops[i]));
    ops = std::move(kept);
    impl.outputComputed = std::move(computed);
    impl.IndexProducers();
}

void Interpreter::AllocateTensors() {
    Impl& impl = *impl_;
    if (impl.allocated) return;
    InitializeXnnpack();
    if (impl.threads > 1 && !impl.pool) {
        impl.pool.reset(pthreadpool_create(static_cast<size_t>(impl.threads)));
        if (!impl.pool) Fail(fmt::format("could not start {} interpreter threads", impl.threads));
    }
    impl.steps.clear();
    impl.staticData.clear();
    impl.Plan();

    const auto& graph = impl.graph;
    std::vector<int> producerStep(graph.tensors.size(), -1);
    std::vector<bool> host(graph.tensors.size(), false);
    for (int t : graph.inputs) host[t] = true;
    for (size_t o = 0; o < graph.outputs.size(); ++o)
        if (impl.outputComputed[o]) host[graph.outputs[o]] = true;
    for (size_t s = 0; s < impl.steps.size(); ++s)
        for (int op : impl.steps[s].operators) producerStep[graph.operators[op].outputs[0]] = static_cast<int>(s);
    for (size_t s = 0; s < impl.steps.size(); ++s) {
        for (int opIndex : impl.steps[s].operators) {
            const auto& op = graph.operators[opIndex];
            if (impl.steps[s].onHost) host[op.outputs[0]] = true;
            for (int t : op.inputs)
                if (t >= 0 && !graph.tensors[t].isConstant &&
                    (impl.steps[s].onHost || producerStep[t] != static_cast<int>(s)))
                    host[t] = true;
        }
    }
    impl.hostData.assign(graph.tensors.size(), {});
    for (size_t t = 0; t < graph.tensors.size(); ++t)
        if (host[t]) impl.hostData[t].assign(graph.tensors[t].ElementCount() + kPaddingFloats, 0.0f);

    size_t lastRuntime = impl.steps.size();
    for (size_t s = 0; s < impl.steps.size(); ++s)
        if (!impl.steps[s].onHost) lastRuntime = s;
    for (size_t s = 0; s < impl.steps.size(); ++s)
        if (!impl.steps[s].onHost) impl.BuildRuntime(impl.steps[s], s == lastRuntime);
    impl.allocated = true;
}

void Interpreter::SetInputTensorData(int index, std::span<const float> data) {
    const auto& tensor = impl_->InputTensor(index);
    impl_->RequireAllocated("SetInputTensorData");
    if (data.size() != tensor.ElementCount())
        Fail(fmt::format("input {} ('{}') of shape [{}] holds {} floats, got {}", index, tensor.name,
                         fmt::join(tensor.shape, ", "), tensor.ElementCount(), data.size()));
    std::copy(data.begin(), data.end(), impl_->hostData[impl_->graph.inputs[index]].begin());
}

void Interpreter::Invoke() {
    impl_->RequireAllocated("Invoke");
    for (auto& step : impl_->steps) {
        if (step.onHost) {
            impl_->RunOnHost(impl_->graph.operators[step.operators[0]]);
            continue;
        }
        const xnn_status status = xnn_invoke_runtime(step.runtime.get());
        if (status != xnn_status_success) Fail(fmt::format("XNNPACK failed to run (status {})", static_cast<int>(status)));
    }
}

void Interpreter::GetOutputTensorData(int index, std::span<float> data) const {
    const auto& tensor = impl_->OutputTensor(index);
    impl_->RequireAllocated("GetOutputTensorData");
    if (!impl_->outputComputed[index])
        Fail(fmt::format("output {} ('{}') is not computed: ComputeOnlyOutputs left it out", index, tensor.name));
    if (data.size() != tensor.ElementCount())
        Fail(fmt::format("output {} ('{}') of shape [{}] holds {} floats, got room for {}", index, tensor.name,
                         fmt::join(tensor.shape, ", "), tensor.ElementCount(), data.size()));
    const auto& source = impl_->hostData[impl_->graph.outputs[index]];
    std::copy_n(source.begin(), data.size(), data.begin());
}

}  // namespace platform::nn
