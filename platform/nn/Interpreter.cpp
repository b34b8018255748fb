#include "platform/nn/Interpreter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <mutex>
#include <pthreadpool.h>
#include <xnnpack.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/nn/DepthwiseConvolution.h"
#include "platform/nn/DirectConvolution.h"
#include "platform/nn/HugePageArena.h"
#include "platform/nn/InterpreterError.h"
#include "platform/nn/ModelGraph.h"
#include "platform/nn/PointwiseConvolution.h"

namespace platform::nn {
namespace {

constexpr int kMaxThreads = 64;
// XNNPACK kernels may read (never write) this far past the end of any tensor they are given.
constexpr size_t kPaddingFloats = (XNN_EXTRA_BYTES + sizeof(float) - 1) / sizeof(float);
constexpr size_t kLineBytes = 64;
constexpr size_t kLineFloats = kLineBytes / sizeof(float);

[[noreturn]] void InterpreterFail(const std::string& message) { throw InterpreterError(message); }

void InitializeXnnpack() {
    static std::once_flag once;
    static xnn_status status = xnn_status_success;
    std::call_once(once, [] { status = xnn_initialize(nullptr); });
    if (status != xnn_status_success)
        InterpreterFail(fmt::format("XNNPACK is not usable on this processor (status {})", static_cast<int>(status)));
}

struct SubgraphDeleter {
    void operator()(xnn_subgraph* subgraph) const { xnn_delete_subgraph(subgraph); }
};

}  // namespace

struct Interpreter::Impl {
    // Members' types, outside the anonymous namespace: Impl itself is not in it.
    struct RuntimeDeleter {
        void operator()(xnn_runtime* runtime) const { xnn_delete_runtime(runtime); }
    };
    struct PoolDeleter {
        void operator()(pthreadpool* pool) const { pthreadpool_destroy(pool); }
    };

    // One step of Invoke: an XNNPACK runtime for a run of operators (one per batch size), or
    // operators run here: a CONCATENATION, a 1x1 CONV_2D of stride 1, a DEPTHWISE_CONV_2D of
    // multiplier 1 and a window of 5x5 or more, a CONV_2D of a few input channels (with the PRELU
    // that is its only reader), or an ADD of two tensors of one shape, alone or with the PRELU that
    // is its only reader, and with the PAD of zero channels that feeds it (such an ADD may follow
    // the 1x1 CONV_2D whose result it reads, in its step).
    struct Step {
        std::vector<int> operators;
        bool onHost = false;
        std::vector<std::unique_ptr<xnn_runtime, RuntimeDeleter>> runtimes;  // by items - 1
        std::unique_ptr<PointwiseConvolution> pointwise;
        std::unique_ptr<DepthwiseConvolution> depthwise;
        std::unique_ptr<DirectConvolution> direct;
        // A 1x1 CONV_2D may be followed by the [PAD,] ADD[, PRELU] it does as it stores its results;
        // the PRELU's slopes padded to whole panels.
        std::vector<float> slope;
    };

    ModelGraph graph;
    std::vector<int> producerOp;  // by tensor index; -1 for inputs and constants
    std::vector<bool> outputComputed;  // by output position
    int threads = 1;
    int maxItems = 1;
    bool allocated = false;
    std::unique_ptr<pthreadpool, PoolDeleter> pool;
    // Memory for model inputs and outputs and for tensors passed between steps: hostData by tensor
    // index (null for the others) into buffers one after another in hostMemory. Tensors passed
    // between steps share buffers when their lifetimes do not overlap. Each buffer starts on a
    // cache line (kLineFloats), so a kernel's 64-byte stores of one channel panel fill whole lines
    // and threads writing adjacent panels never share one.
    std::vector<float*> hostData;
    std::unique_ptr<HugePageArena> hostMemory;
    // The host 1x1 convolutions' packed weights, one after another.
    std::unique_ptr<HugePageArena> weightMemory;
    // Index of the last step that uses the worker threads; it lets them sleep when it ends.
    size_t lastParallelStep = 0;
    // Constants handed to XNNPACK, padded, by tensor index; they must outlive the runtimes, which
    // share them.
    std::vector<std::vector<float>> staticData;
    std::vector<Step> steps;
    bool timeSteps = false;
    std::vector<Interpreter::StepTime> stepTimes;  // by step, while timeSteps
    Interpreter::StepTime DescribeStep(const Step& step) const;

    void IndexProducers();
    // How many operators read each tensor, a model output counting as one more.
    std::vector<int> ReaderCounts() const;
    void MovePointwiseBeforeResize();
    void FoldSpatialPads();
    void DropUnreadChannels();
    // A copy of a constant with only `kept` of its `axis` dimension, added to the graph; its index.
    int KeepChannels(int tensor, size_t axis, const std::vector<size_t>& kept);
    void Plan();
    void FuseResidualAdds();
    // `last`: no XNNPACK step follows in an Invoke.
    void BuildRuntime(Step& step, bool last, size_t items);
    void RunOnHost(const Step& step, size_t stepIndex, size_t items);
    void Concatenate(const ModelGraph::Operator& op, size_t items);
    // ADD of two tensors of one shape, one of them through the channel PAD when pad >= 0, then
    // the PRELU when prelu >= 0, on the worker threads.
    void AddOnHost(const ModelGraph::Operator& add, int pad, int prelu, size_t items, bool last);
    // The PAD that only appends zero channels to `tensor` and is read by nothing else, or -1.
    int ChannelPadOnlyFor(int tensor, const std::vector<int>& readers) const;
    bool AddRunsOnHost(const ModelGraph::Operator& op) const;
    bool IsPointwise(const ModelGraph::Operator& op) const;
    bool IsHostDepthwise(const ModelGraph::Operator& op) const;
    bool IsHostDirect(const ModelGraph::Operator& op) const;
    // The convolution, with the PRELU after it when prelu >= 0.
    std::unique_ptr<DirectConvolution> MakeDirect(const ModelGraph::Operator& op, int prelu) const;
    std::unique_ptr<DepthwiseConvolution> MakeDepthwise(const ModelGraph::Operator& op) const;
    void PlaceHostTensors();
    std::vector<size_t> XnnShape(int tensor, size_t items) const;
    void CheckBatchable() const;

    const ModelGraph::Tensor& InputTensor(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= graph.inputs.size())
            InterpreterFail(fmt::format("input tensor index {} is out of range (the model has {})", index, graph.inputs.size()));
        return graph.tensors[graph.inputs[index]];
    }
    const ModelGraph::Tensor& OutputTensor(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= graph.outputs.size())
            InterpreterFail(fmt::format("output tensor index {} is out of range (the model has {})", index, graph.outputs.size()));
        return graph.tensors[graph.outputs[index]];
    }
    void RequireAllocated(const char* call) const {
        if (!allocated) InterpreterFail(fmt::format("{} called before AllocateTensors", call));
    }
    void RequireItem(int item) const {
        if (item < 0 || item >= maxItems)
            InterpreterFail(fmt::format("item {} is out of range (the batch holds {}; SetMaxBatchSize)", item, maxItems));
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

// The fields the convolution kernels' shapes share, from a windowed operator: image sizes,
// window, stride and the padding before (a folded PAD's, else SAME's smaller half).
template <class Shape>
Shape WindowShape(const ModelGraph& graph, const ModelGraph::Operator& op) {
    const auto& in = graph.tensors[op.inputs[0]].shape;
    const auto& out = graph.tensors[op.outputs[0]].shape;
    Shape shape;
    shape.inHeight = in[1];
    shape.inWidth = in[2];
    shape.kernelHeight = static_cast<size_t>(op.filterH);
    shape.kernelWidth = static_cast<size_t>(op.filterW);
    shape.strideH = static_cast<size_t>(op.strideH);
    shape.strideW = static_cast<size_t>(op.strideW);
    shape.outHeight = out[1];
    shape.outWidth = out[2];
    if (!op.padBefore.empty()) {
        shape.padTop = op.padBefore[1];
        shape.padLeft = op.padBefore[2];
    } else if (op.samePadding) {
        shape.padTop = SamePadding(in[1], out[1], op.filterH, op.strideH, 1).first;
        shape.padLeft = SamePadding(in[2], out[2], op.filterW, op.strideW, 1).first;
    }
    return shape;
}

// A convolution's bias values, or none.
std::span<const float> BiasOf(const ModelGraph& graph, const ModelGraph::Operator& op) {
    const int bias = op.inputs.size() > 2 ? op.inputs[2] : -1;
    return bias >= 0 ? std::span<const float>(graph.tensors[bias].floatData) : std::span<const float>();
}

}  // namespace

std::vector<size_t> Interpreter::Impl::XnnShape(int tensor, size_t items) const {
    // XNNPACK's global average pooling keeps the pooled dimensions; the memory is the same.
    const int op = producerOp[tensor];
    if (op >= 0 && graph.operators[op].kind == ModelGraph::OpKind::Mean) {
        const auto& input = graph.tensors[graph.operators[op].inputs[0]].shape;
        return {input[0] * items, 1, 1, input[3]};
    }
    std::vector<size_t> shape = graph.tensors[tensor].shape;
    // Items lie one after another along the batch dimension (1 in the model, CheckBatchable).
    if (!graph.tensors[tensor].isConstant && !shape.empty()) shape[0] *= items;
    return shape;
}

void Interpreter::Impl::CheckBatchable() const {
    for (const auto& op : graph.operators) {
        if (op.kind == ModelGraph::OpKind::Concatenation && op.axis == 0)
            InterpreterFail(fmt::format("{} (operator {}) joins tensors along the batch dimension; the model cannot run a batch",
                             op.name, op.index));
        for (int t : op.inputs) {
            if (t < 0 || graph.tensors[t].isConstant) continue;
            const auto& shape = graph.tensors[t].shape;
            if (shape.empty() || shape[0] != 1)
                InterpreterFail(fmt::format("tensor '{}' of {} (operator {}) has no batch dimension of 1; the model cannot run a batch",
                                 graph.tensors[t].name, op.name, op.index));
        }
        const auto& out = graph.tensors[op.outputs[0]];
        if (out.shape.empty() || out.shape[0] != 1)
            InterpreterFail(fmt::format("tensor '{}' of {} (operator {}) has no batch dimension of 1; the model cannot run a batch",
                             out.name, op.name, op.index));
    }
}

void Interpreter::Impl::IndexProducers() {
    producerOp.assign(graph.tensors.size(), -1);
    for (size_t i = 0; i < graph.operators.size(); ++i) producerOp[graph.operators[i].outputs[0]] = static_cast<int>(i);
}

std::vector<int> Interpreter::Impl::ReaderCounts() const {
    std::vector<int> readers(graph.tensors.size(), 0);
    for (const auto& op : graph.operators)
        for (int t : op.inputs)
            if (t >= 0) ++readers[t];
    for (int t : graph.outputs) ++readers[t];
    return readers;
}

void Interpreter::Impl::MovePointwiseBeforeResize() {
    // A bilinear resize read by nothing but a 1x1 convolution is moved after it: each resized
    // pixel is a blend of input pixels with weights summing to 1, so the convolution (bias
    // included) gives the same values run on the smaller image and resized, with a fraction of
    // the work. The convolution's clamp, which does not commute with the blend, moves to the
    // resize's result.
    std::vector<int> readers = ReaderCounts();
    auto& ops = graph.operators;
    for (size_t r = 0; r < ops.size(); ++r) {
        if (ops[r].kind != ModelGraph::OpKind::ResizeBilinear || std::isfinite(ops[r].outputMin) ||
            std::isfinite(ops[r].outputMax))
            continue;
        const int resized = ops[r].outputs[0];
        if (readers[resized] != 1) continue;
        size_t c = r + 1;
        while (c < ops.size() && std::find(ops[c].inputs.begin(), ops[c].inputs.end(), resized) == ops[c].inputs.end()) ++c;
        if (c == ops.size() || !IsPointwise(ops[c]) || ops[c].inputs[0] != resized || ops[c].dilationH != 1 ||
            ops[c].dilationW != 1)
            continue;
        ModelGraph::Operator resize = ops[r], conv = ops[c];
        const auto& source = graph.tensors[resize.inputs[0]];
        ModelGraph::Tensor small;
        small.name = graph.tensors[conv.outputs[0]].name + " before the resize";
        small.shape = {source.shape[0], source.shape[1], source.shape[2], graph.tensors[conv.outputs[0]].shape[3]};
        graph.tensors.push_back(std::move(small));
        readers.push_back(1);
        const int smallIndex = static_cast<int>(graph.tensors.size() - 1);
        const int result = conv.outputs[0];
        conv.inputs[0] = resize.inputs[0];
        conv.outputs[0] = smallIndex;
        resize.outputMin = conv.outputMin;
        resize.outputMax = conv.outputMax;
        conv.outputMin = -std::numeric_limits<float>::infinity();
        conv.outputMax = std::numeric_limits<float>::infinity();
        resize.inputs[0] = smallIndex;
        resize.outputs[0] = result;
        --readers[resized];
        // The convolution reads only what the resize read, so it can take the resize's place; the
        // resize follows it at once, still ahead of every reader of the convolution's result.
        ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(c));
        ops[r] = std::move(conv);
        ops.insert(ops.begin() + static_cast<std::ptrdiff_t>(r + 1), std::move(resize));
        ++r;
    }
    IndexProducers();
}

void Interpreter::Impl::FoldSpatialPads() {
    // A PAD of zero rows and columns read by nothing but a depthwise or few-channel convolution
    // run here without padding of its own becomes that convolution's padding, which it reads as
    // zeros in place of a copy. (XNNPACK does the same for its own convolutions.)
    std::vector<int> readers = ReaderCounts();
    auto& ops = graph.operators;
    std::vector<bool> folded(ops.size(), false);
    for (auto& op : ops) {
        if ((!IsHostDepthwise(op) && !IsHostDirect(op)) || op.samePadding || !op.padBefore.empty()) continue;
        const int padded = op.inputs[0];
        const int producer = producerOp[padded];
        if (producer < 0 || readers[padded] != 1) continue;
        const auto& pad = ops[static_cast<size_t>(producer)];
        if (pad.kind != ModelGraph::OpKind::Pad || graph.tensors[pad.inputs[0]].isConstant || pad.padBefore.size() != 4 ||
            pad.padBefore[0] != 0 || pad.padAfter[0] != 0 || pad.padBefore[3] != 0 || pad.padAfter[3] != 0)
            continue;
        op.padBefore = pad.padBefore;
        op.padAfter = pad.padAfter;
        op.inputs[0] = pad.inputs[0];
        folded[static_cast<size_t>(producer)] = true;
    }
    std::vector<ModelGraph::Operator> kept;
    for (size_t i = 0; i < ops.size(); ++i)
        if (!folded[i]) kept.push_back(std::move(ops[i]));
    ops = std::move(kept);
    IndexProducers();
}

int Interpreter::Impl::KeepChannels(int tensor, size_t axis, const std::vector<size_t>& kept) {
    const ModelGraph::Tensor& from = graph.tensors[tensor];
    size_t outer = 1, inner = 1;
    for (size_t d = 0; d < axis; ++d) outer *= from.shape[d];
    for (size_t d = axis + 1; d < from.shape.size(); ++d) inner *= from.shape[d];
    const size_t count = from.shape[axis];
    ModelGraph::Tensor to;
    to.name = from.name + " (channels read)";
    to.type = from.type;
    to.shape = from.shape;
    to.shape[axis] = kept.size();
    to.isConstant = true;
    to.floatData.reserve(outer * kept.size() * inner);
    for (size_t i = 0; i < outer; ++i)
        for (size_t c : kept) {
            const auto first = from.floatData.begin() + static_cast<std::ptrdiff_t>((i * count + c) * inner);
            to.floatData.insert(to.floatData.end(), first, first + static_cast<std::ptrdiff_t>(inner));
        }
    graph.tensors.push_back(std::move(to));
    return static_cast<int>(graph.tensors.size() - 1);
}

void Interpreter::Impl::DropUnreadChannels() {
    // Pruned networks leave channels that only zero weights read: hand_landmark's 1152-channel
    // blocks have 41% of them, its head (a MEAN read by four FULLY_CONNECTEDs) 56%. Where such a
    // channel is made by a 1x1 convolution and passes channel by channel (depthwise convolutions,
    // a MEAN) to nothing but 1x1 convolutions and FULLY_CONNECTEDs, each result on the way read
    // by nothing else, none of them computes it: every other channel is computed as before, and
    // a zero weight times a finite value added nothing to a sum. The channels kept are a whole
    // number of groups of eight, as the kernels take them (a few unread ones stay).
    auto& ops = graph.operators;
    std::vector<std::vector<size_t>> readersOf(graph.tensors.size());
    for (size_t i = 0; i < ops.size(); ++i)
        for (int t : ops[i].inputs)
            if (t >= 0) readersOf[static_cast<size_t>(t)].push_back(i);
    std::vector<bool> isOutput(graph.tensors.size(), false);
    for (int t : graph.outputs) isOutput[static_cast<size_t>(t)] = true;
    auto constant = [&](const ModelGraph::Operator& op, size_t input) {
        return op.inputs.size() > input && op.inputs[input] >= 0 && graph.tensors[op.inputs[input]].isConstant;
    };
    for (size_t e = 0; e < ops.size(); ++e) {
        if (!IsPointwise(ops[e])) continue;
        std::vector<size_t> passes;  // the depthwise convolutions and MEANs on the way
        std::vector<int> carried{ops[e].outputs[0]};
        for (;;) {
            const auto t = static_cast<size_t>(carried.back());
            if (isOutput[t] || readersOf[t].size() != 1) break;
            const auto& op = ops[readersOf[t][0]];
            if (op.inputs[0] != carried.back() ||
                !((op.kind == ModelGraph::OpKind::DepthwiseConv2D && op.depthMultiplier == 1 && constant(op, 1)) ||
                  op.kind == ModelGraph::OpKind::Mean))
                break;
            passes.push_back(readersOf[t][0]);
            carried.push_back(op.outputs[0]);
        }
        const int last = carried.back();
        const auto& reaching = graph.tensors[last];
        const size_t channels = reaching.shape.back();
        if (isOutput[static_cast<size_t>(last)] || readersOf[static_cast<size_t>(last)].empty()) continue;
        // The channels some weight of a final reader is not zero for; none when a reader is neither.
        std::vector<bool> read(channels, false);
        bool readersKnown = true;
        for (size_t r : readersOf[static_cast<size_t>(last)]) {
            const auto& op = ops[r];
            const bool conv = IsPointwise(op) && op.inputs[0] == last;
            // A FULLY_CONNECTED's weights are read by channel when the tensor is one row of them.
            const bool dense = op.kind == ModelGraph::OpKind::FullyConnected && op.inputs[0] == last && constant(op, 1) &&
                               (op.inputs.size() < 3 || op.inputs[2] < 0 || constant(op, 2)) &&
                               reaching.ElementCount() == channels && graph.tensors[op.inputs[1]].shape[1] == channels;
            if (!conv && !dense) {
                readersKnown = false;
                break;
            }
            const auto& weights = graph.tensors[op.inputs[1]];
            const size_t outputs = weights.shape[0];
            for (size_t o = 0; o < outputs; ++o)
                for (size_t c = 0; c < channels; ++c) read[c] = read[c] || weights.floatData[o * channels + c] != 0.0f;
        }
        if (!readersKnown) continue;
        size_t count = static_cast<size_t>(std::count(read.begin(), read.end(), true));
        const size_t wanted = std::min(channels, (count + 7) / 8 * 8);
        if (wanted == channels) continue;
        for (size_t c = 0; count < wanted; ++c)
            if (!read[c]) read[c] = true, ++count;
        std::vector<size_t> kept;
        for (size_t c = 0; c < channels; ++c)
            if (read[c]) kept.push_back(c);
        ops[e].inputs[1] = KeepChannels(ops[e].inputs[1], 0, kept);
        if (constant(ops[e], 2)) ops[e].inputs[2] = KeepChannels(ops[e].inputs[2], 0, kept);
        for (size_t p : passes) {
            if (ops[p].kind != ModelGraph::OpKind::DepthwiseConv2D) continue;
            ops[p].inputs[1] = KeepChannels(ops[p].inputs[1], 3, kept);
            if (constant(ops[p], 2)) ops[p].inputs[2] = KeepChannels(ops[p].inputs[2], 0, kept);
        }
        for (size_t r : readersOf[static_cast<size_t>(last)]) {
            const auto& weights = graph.tensors[ops[r].inputs[1]];
            ops[r].inputs[1] = KeepChannels(ops[r].inputs[1], weights.shape.size() - 1, kept);
        }
        for (int t : carried) graph.tensors[t].shape.back() = kept.size();
    }
    IndexProducers();
}

bool Interpreter::Impl::AddRunsOnHost(const ModelGraph::Operator& op) const {
    // XNNPACK runs an ADD of two tensors of one shape as a single block on one thread (its
    // dimensions collapse into one), which leaves the other threads waiting; here it is split.
    if (op.kind != ModelGraph::OpKind::Add) return false;
    const auto& a = graph.tensors[op.inputs[0]];
    const auto& b = graph.tensors[op.inputs[1]];
    return !a.isConstant && !b.isConstant && a.shape == b.shape && !a.shape.empty();
}

bool Interpreter::Impl::IsPointwise(const ModelGraph::Operator& op) const {
    // XNNPACK's matrix kernel for these keeps one of its sums on the stack; ours runs twice as fast.
    if (op.kind != ModelGraph::OpKind::Conv2D || op.filterH != 1 || op.filterW != 1 || op.strideH != 1 || op.strideW != 1 ||
        !op.padBefore.empty())
        return false;
    const auto& input = graph.tensors[op.inputs[0]];
    const auto& weights = graph.tensors[op.inputs[1]];
    const int bias = op.inputs.size() > 2 ? op.inputs[2] : -1;
    return !input.isConstant && weights.isConstant && weights.shape.size() == 4 && input.shape.size() == 4 &&
           weights.shape[3] == input.shape[3] && (bias < 0 || graph.tensors[bias].isConstant);
}

bool Interpreter::Impl::IsHostDepthwise(const ModelGraph::Operator& op) const {
    // XNNPACK's depthwise kernel of 25 taps chains them all through one sum; ours keeps eight
    // apart and is faster from 5x5 windows on. Of 3x3 windows ours wins at stride 1 on 32
    // channels or fewer, up to the camera networks' first layers (112x112 and 128x128 images of
    // 24 channels: 2-2.5x), and on whole groups of eight channels, which it reads pixel by pixel
    // in place, from 4x4 images up to those of 2 MB (in the networks 1.0-2.7x at 1 thread and
    // 1.0-1.7x at 4). XNNPACK's is faster at stride 2, on other channel counts, on larger images
    // (64x64x128 and x192: 10% at 1 and 4 threads), and on par on 2x2.
    if (op.kind != ModelGraph::OpKind::DepthwiseConv2D || op.depthMultiplier != 1 || op.dilationH != 1 ||
        op.dilationW != 1)
        return false;
    const auto& input = graph.tensors[op.inputs[0]];
    const bool stride1 = op.filterH == 3 && op.filterW == 3 && op.strideH == 1 && op.strideW == 1 && input.shape.size() == 4;
    const bool small3x3 = stride1 && input.shape[3] <= 32 && input.ElementCount() <= 512 * 1024;
    const bool whole3x3 = stride1 && input.shape[3] % 8 == 0 && input.shape[1] >= 4 && input.shape[2] >= 4 &&
                          input.ElementCount() < 512 * 1024;
    if (op.filterH * op.filterW < 25 && !small3x3 && !whole3x3) return false;
    const auto& weights = graph.tensors[op.inputs[1]];
    const int bias = op.inputs.size() > 2 ? op.inputs[2] : -1;
    return !input.isConstant && input.shape.size() == 4 && weights.isConstant && weights.shape.size() == 4 &&
           weights.shape[0] == 1 && weights.shape[3] == input.shape[3] && (bias < 0 || graph.tensors[bias].isConstant);
}

bool Interpreter::Impl::IsHostDirect(const ModelGraph::Operator& op) const {
    // XNNPACK runs these as a matrix product of a few channels per tap, at a tenth of the
    // processor's speed; ours broadcasts each input value to all the output channels.
    if (op.kind != ModelGraph::OpKind::Conv2D || op.filterH * op.filterW < 2 || op.dilationH != 1 || op.dilationW != 1)
        return false;
    const auto& input = graph.tensors[op.inputs[0]];
    const auto& weights = graph.tensors[op.inputs[1]];
    const int bias = op.inputs.size() > 2 ? op.inputs[2] : -1;
    return !input.isConstant && input.shape.size() == 4 && input.shape[3] >= 1 && input.shape[3] <= 4 && weights.isConstant &&
           weights.shape.size() == 4 && weights.shape[3] == input.shape[3] && (bias < 0 || graph.tensors[bias].isConstant);
}

std::unique_ptr<DirectConvolution> Interpreter::Impl::MakeDirect(const ModelGraph::Operator& op, int prelu) const {
    auto shape = WindowShape<DirectConvolution::Shape>(graph, op);
    shape.inChannels = graph.tensors[op.inputs[0]].shape[3];
    shape.outChannels = graph.tensors[op.outputs[0]].shape[3];
    return std::make_unique<DirectConvolution>(
        shape, graph.tensors[op.inputs[1]].floatData, BiasOf(graph, op), op.outputMin, op.outputMax,
        prelu >= 0 ? std::span<const float>(graph.tensors[graph.operators[prelu].inputs[1]].floatData) : std::span<const float>());
}

std::unique_ptr<DepthwiseConvolution> Interpreter::Impl::MakeDepthwise(const ModelGraph::Operator& op) const {
    auto shape = WindowShape<DepthwiseConvolution::Shape>(graph, op);
    shape.channels = graph.tensors[op.inputs[0]].shape[3];
    return std::make_unique<DepthwiseConvolution>(shape, graph.tensors[op.inputs[1]].floatData, BiasOf(graph, op),
                                                  op.outputMin, op.outputMax);
}

int Interpreter::Impl::ChannelPadOnlyFor(int tensor, const std::vector<int>& readers) const {
    const int op = producerOp[tensor];
    if (op < 0 || readers[tensor] != 1) return -1;
    const auto& pad = graph.operators[op];
    if (pad.kind != ModelGraph::OpKind::Pad || graph.tensors[pad.inputs[0]].isConstant) return -1;
    const size_t last = pad.padBefore.size() - 1;
    for (size_t d = 0; d <= last; ++d)
        if (pad.padBefore[d] != 0 || (d < last && pad.padAfter[d] != 0)) return -1;
    return op;
}

void Interpreter::Impl::Plan() {
    // Operators XNNPACK lacks run on the host. They are deferred until an XNNPACK operator needs
    // their result, so the XNNPACK operators stay in as few runtimes as possible.
    std::vector<int> readers = ReaderCounts();
    std::vector<bool> fused(graph.operators.size(), false);
    std::vector<int> padFor(graph.operators.size(), -1);  // by ADD: its fused PAD
    for (size_t i = 0; i < graph.operators.size(); ++i) {
        const auto& op = graph.operators[i];
        if (!AddRunsOnHost(op)) continue;
        for (int input : op.inputs) {
            const int pad = ChannelPadOnlyFor(input, readers);
            if (pad < 0) continue;
            padFor[i] = pad;
            fused[static_cast<size_t>(pad)] = true;
            break;
        }
    }
    std::vector<Step> pendingHost;
    Step current;
    auto closeCurrent = [&] {
        if (!current.operators.empty()) steps.push_back(std::move(current));
        current = Step{};
    };
    auto flushPending = [&] {
        for (Step& host : pendingHost) steps.push_back(std::move(host));
        pendingHost.clear();
    };
    for (size_t i = 0; i < graph.operators.size(); ++i) {
        if (fused[i]) continue;
        const auto& op = graph.operators[i];
        if (op.kind == ModelGraph::OpKind::Concatenation || AddRunsOnHost(op) || IsPointwise(op) || IsHostDepthwise(op) ||
            IsHostDirect(op)) {
            Step host;
            host.onHost = true;
            if (padFor[i] >= 0) host.operators.push_back(padFor[i]);
            host.operators.push_back(static_cast<int>(i));
            const bool direct = IsHostDirect(op);
            if ((op.kind == ModelGraph::OpKind::Add || direct) && readers[op.outputs[0]] == 1) {
                for (size_t j = i + 1; j < graph.operators.size(); ++j) {
                    const auto& next = graph.operators[j];
                    if (std::find(next.inputs.begin(), next.inputs.end(), op.outputs[0]) == next.inputs.end()) continue;
                    // The convolution takes one constant slope per output channel.
                    auto perChannel = [&] {
                        const auto& slope = graph.tensors[next.inputs[1]];
                        return slope.isConstant && slope.ElementCount() == graph.tensors[op.outputs[0]].shape.back();
                    };
                    if (next.kind == ModelGraph::OpKind::PRelu && next.inputs[0] == op.outputs[0] && (!direct || perChannel())) {
                        host.operators.push_back(static_cast<int>(j));
                        fused[j] = true;
                    }
                    break;
                }
            }
            pendingHost.push_back(std::move(host));
            continue;
        }
        const bool needsPending = std::any_of(op.inputs.begin(), op.inputs.end(), [&](int t) {
            return std::any_of(pendingHost.begin(), pendingHost.end(), [&](const Step& p) {
                return graph.operators[p.operators.back()].outputs[0] == t;
            });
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

void Interpreter::Impl::FuseResidualAdds() {
    // A host ADD of a 1x1 convolution's result that nothing else reads is done by the convolution
    // as it stores each result, when the ADD's other input is ready before the convolution runs:
    // one pass over memory and one wait for the threads fewer.
    std::vector<int> readers = ReaderCounts();
    std::vector<int> stepOf(graph.tensors.size(), -1);
    for (size_t s = 0; s < steps.size(); ++s)
        for (int op : steps[s].operators) stepOf[graph.operators[op].outputs[0]] = static_cast<int>(s);
    std::vector<bool> merged(steps.size(), false);
    for (size_t s = 0; s < steps.size(); ++s) {
        Step& step = steps[s];
        if (!step.onHost) continue;
        const bool padded = graph.operators[step.operators[0]].kind == ModelGraph::OpKind::Pad;
        const auto& add = graph.operators[step.operators[padded ? 1 : 0]];
        if (add.kind != ModelGraph::OpKind::Add) continue;
        const int padOutput = padded ? graph.operators[step.operators[0]].outputs[0] : -1;
        for (int which = 0; which < 2; ++which) {
            const int t = add.inputs[which];
            const int p = stepOf[t];
            if (t == padOutput || p < 0 || readers[t] != 1 || merged[static_cast<size_t>(p)]) continue;
            Step& conv = steps[static_cast<size_t>(p)];
            if (!conv.onHost || conv.operators.size() != 1 || !IsPointwise(graph.operators[conv.operators[0]])) continue;
            const int other = add.inputs[1 - which];
            const int residual = other == padOutput ? graph.operators[step.operators[0]].inputs[0] : other;
            if (stepOf[residual] >= p) continue;
            conv.operators.insert(conv.operators.end(), step.operators.begin(), step.operators.end());
            merged[s] = true;
            break;
        }
    }
    std::vector<Step> kept;
    for (size_t s = 0; s < steps.size(); ++s)
        if (!merged[s]) kept.push_back(std::move(steps[s]));
    steps = std::move(kept);
}

void Interpreter::Impl::BuildRuntime(Step& step, bool last, size_t items) {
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
        if (!inStep[t] || graph.tensors[t].isConstant || !hostData[t]) continue;
        externalId[t] = static_cast<uint32_t>(externals.size());
        externals.push_back({externalId[t], hostData[t]});
    }

    xnn_subgraph_t rawSubgraph = nullptr;
    if (xnn_create_subgraph(static_cast<uint32_t>(externals.size()), 0, &rawSubgraph) != xnn_status_success)
        InterpreterFail("XNNPACK could not create a subgraph");
    std::unique_ptr<xnn_subgraph, SubgraphDeleter> subgraph(rawSubgraph);

    std::vector<uint32_t> valueId(graph.tensors.size(), XNN_INVALID_VALUE_ID);
    auto defineStatic = [&](int t, const std::vector<size_t>& dims) {
        const auto& tensor = graph.tensors[t];
        std::vector<float>& copy = staticData[t];
        if (copy.empty()) {
            copy.assign(tensor.floatData.size() + kPaddingFloats, 0.0f);
            std::copy(tensor.floatData.begin(), tensor.floatData.end(), copy.begin());
        }
        uint32_t id = XNN_INVALID_VALUE_ID;
        if (xnn_define_tensor_value(subgraph.get(), xnn_datatype_fp32, dims.size(), dims.data(), copy.data(),
                                    XNN_INVALID_VALUE_ID, 0, &id) != xnn_status_success)
            InterpreterFail(fmt::format("XNNPACK refused constant tensor '{}'", tensor.name));
        return id;
    };
    auto value = [&](int t) -> uint32_t {
        if (t < 0) return XNN_INVALID_VALUE_ID;
        if (valueId[t] != XNN_INVALID_VALUE_ID) return valueId[t];
        const auto& tensor = graph.tensors[t];
        const std::vector<size_t> dims = XnnShape(t, items);
        if (tensor.isConstant) return valueId[t] = defineStatic(t, dims);
        uint32_t flags = 0;
        if (externalId[t] != XNN_INVALID_VALUE_ID)
            flags = producedHere[t] ? XNN_VALUE_FLAG_EXTERNAL_OUTPUT : XNN_VALUE_FLAG_EXTERNAL_INPUT;
        uint32_t id = XNN_INVALID_VALUE_ID;
        if (xnn_define_tensor_value(subgraph.get(), xnn_datatype_fp32, dims.size(), dims.data(), nullptr,
                                    externalId[t], flags, &id) != xnn_status_success)
            InterpreterFail(fmt::format("XNNPACK refused tensor '{}'", tensor.name));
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
            const uint32_t slopeId = defineStatic(op.inputs[1], {slope.ElementCount()});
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
            if (!std::isfinite(op.outputMin) && !std::isfinite(op.outputMax)) {
                status = xnn_define_static_resize_bilinear_2d(subgraph.get(), op.newHeight, op.newWidth, in, out, flags);
                break;
            }
            // The clamp of the 1x1 convolution moved ahead of this resize (MovePointwiseBeforeResize).
            const std::vector<size_t> dims = XnnShape(op.outputs[0], items);
            uint32_t blended = XNN_INVALID_VALUE_ID;
            status = xnn_define_tensor_value(subgraph.get(), xnn_datatype_fp32, dims.size(), dims.data(), nullptr,
                                             XNN_INVALID_VALUE_ID, 0, &blended);
            if (status == xnn_status_success)
                status = xnn_define_static_resize_bilinear_2d(subgraph.get(), op.newHeight, op.newWidth, in, blended, flags);
            if (status == xnn_status_success)
                status = xnn_define_clamp(subgraph.get(), op.outputMin, op.outputMax, blended, out, 0);
            break;
        }
        case Kind::Reshape: {
            const std::vector<size_t> dims = XnnShape(op.outputs[0], items);
            status = xnn_define_static_reshape(subgraph.get(), dims.size(), dims.data(), in, out, 0);
            break;
        }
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
            InterpreterFail("internal error: CONCATENATION planned for XNNPACK");
        }
        if (status != xnn_status_success)
            InterpreterFail(fmt::format("{} (operator {}) is not supported by XNNPACK with these parameters (status {})", op.name,
                             op.index, static_cast<int>(status)));
    }

    xnn_runtime_t rawRuntime = nullptr;
    // After an Invoke's last runtime the workers sleep instead of spinning until the next Invoke,
    // which on a busy machine (or beside other interpreters) is most of the time.
    const uint32_t flags = last ? XNN_FLAG_YIELD_WORKERS : 0;
    const xnn_status created = xnn_create_runtime_v2(subgraph.get(), pool.get(), flags, &rawRuntime);
    if (created != xnn_status_success)
        InterpreterFail(fmt::format("XNNPACK could not build the network (status {})", static_cast<int>(created)));
    step.runtimes.emplace_back(rawRuntime);
    if (xnn_setup_runtime(rawRuntime, externals.size(), externals.data()) != xnn_status_success)
        InterpreterFail("XNNPACK could not bind the tensor memory");
}

void Interpreter::Impl::PlaceHostTensors() {
    const size_t count = graph.tensors.size();
    constexpr int kNone = -1;
    std::vector<int> producerStep(count, kNone), lastReader(count, kNone);
    for (size_t s = 0; s < steps.size(); ++s) {
        for (int opIndex : steps[s].operators) {
            const auto& op = graph.operators[opIndex];
            producerStep[op.outputs[0]] = static_cast<int>(s);
            for (int t : op.inputs)
                if (t >= 0) lastReader[t] = static_cast<int>(s);
        }
    }
    // Host memory: model inputs and outputs (each their own), a host step's result, and every
    // tensor read by a step that does not produce it.
    std::vector<bool> host(count, false), own(count, false);
    for (int t : graph.inputs) own[t] = true;
    for (size_t o = 0; o < graph.outputs.size(); ++o)
        if (outputComputed[o]) own[graph.outputs[o]] = true;
    for (size_t s = 0; s < steps.size(); ++s) {
        const Step& step = steps[s];
        if (step.onHost) host[graph.operators[step.operators.back()].outputs[0]] = true;
        for (int opIndex : step.operators)
            for (int t : graph.operators[opIndex].inputs)
                if (t >= 0 && !graph.tensors[t].isConstant && producerStep[t] != static_cast<int>(s)) host[t] = true;
    }
    const size_t items = static_cast<size_t>(maxItems);
    hostData.assign(count, nullptr);
    std::vector<size_t> bufferOf(count, 0), capacity;
    for (size_t t = 0; t < count; ++t) {
        if (!own[t]) continue;
        bufferOf[t] = capacity.size();
        capacity.push_back(graph.tensors[t].ElementCount() * items);
    }
    // The others by the step that writes them; a buffer is free again after the last step that
    // reads its tensor, so a step never reads and writes one buffer.
    std::vector<int> order;
    for (size_t t = 0; t < count; ++t)
        if (host[t] && !own[t]) order.push_back(static_cast<int>(t));
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return producerStep[x] < producerStep[y]; });
    std::vector<std::pair<size_t, int>> busy;  // buffer, last step reading it
    std::vector<size_t> free;
    for (int t : order) {
        for (size_t i = busy.size(); i-- > 0;) {
            if (busy[i].second < producerStep[t]) {
                free.push_back(busy[i].first);
                busy.erase(busy.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        const size_t needed = graph.tensors[t].ElementCount() * items;
        // The smallest free buffer that holds it, else the largest one (grown).
        auto best = free.end();
        for (auto it = free.begin(); it != free.end(); ++it) {
            const bool fits = capacity[*it] >= needed;
            if (best == free.end()) {
                best = it;
                continue;
            }
            const bool bestFits = capacity[*best] >= needed;
            if ((fits && (!bestFits || capacity[*it] < capacity[*best])) || (!fits && !bestFits && capacity[*it] > capacity[*best]))
                best = it;
        }
        size_t buffer;
        if (best != free.end()) {
            buffer = *best;
            free.erase(best);
            capacity[buffer] = std::max(capacity[buffer], needed);
        } else {
            buffer = capacity.size();
            capacity.push_back(needed);
        }
        bufferOf[t] = buffer;
        busy.emplace_back(buffer, std::max(lastReader[t], producerStep[t]));
    }
    // Each buffer's floats, XNNPACK's reads past the end, rounded up to whole lines.
    auto lines = [&](size_t b) { return (capacity[b] + kPaddingFloats + kLineFloats - 1) / kLineFloats * kLineFloats; };
    size_t floats = 0;
    for (size_t b = 0; b < capacity.size(); ++b) floats += lines(b);
    hostMemory = std::make_unique<HugePageArena>(floats * sizeof(float));
    std::vector<float*> lineStart(capacity.size());
    float* next = reinterpret_cast<float*>(hostMemory->Data());
    for (size_t b = 0; b < capacity.size(); ++b) {
        lineStart[b] = next;
        next += lines(b);
    }
    for (size_t t = 0; t < count; ++t)
        if (host[t] || own[t]) hostData[t] = lineStart[bufferOf[t]];
}

void Interpreter::Impl::RunOnHost(const Step& step, size_t stepIndex, size_t items) {
    const auto& op = graph.operators[step.operators[0]];
    if (op.kind == ModelGraph::OpKind::Concatenation) {
        Concatenate(op, items);
        return;
    }
    uint32_t flags = PTHREADPOOL_FLAG_DISABLE_DENORMALS;
    if (stepIndex == lastParallelStep) flags |= PTHREADPOOL_FLAG_YIELD_WORKERS;
    if (step.pointwise) {
        const size_t rows = graph.tensors[op.outputs[0]].ElementCount() / step.pointwise->OutChannels() * items;
        if (step.operators.size() == 1) {
            step.pointwise->Run(pool.get(), hostData[op.inputs[0]], hostData[op.outputs[0]], rows, flags);
            return;
        }
        // CONV_2D, [PAD,] ADD[, PRELU]
        const auto& second = graph.operators[step.operators[1]];
        const bool padded = second.kind == ModelGraph::OpKind::Pad;
        const auto& add = padded ? graph.operators[step.operators[2]] : second;
        int residual = add.inputs[0] == op.outputs[0] ? add.inputs[1] : add.inputs[0];
        if (padded && residual == second.outputs[0]) residual = second.inputs[0];
        PointwiseConvolution::Residual fused;
        fused.data = hostData[residual];
        fused.channels = graph.tensors[residual].shape.back();
        fused.outputMin = add.outputMin;
        fused.outputMax = add.outputMax;
        if (!step.slope.empty()) fused.slope = step.slope.data();
        step.pointwise->Run(pool.get(), hostData[op.inputs[0]], hostData[graph.operators[step.operators.back()].outputs[0]],
                            rows, flags, &fused);
        return;
    }
    if (step.direct) {
        step.direct->Run(pool.get(), hostData[op.inputs[0]], hostData[graph.operators[step.operators.back()].outputs[0]], items,
                         flags);
        return;
    }
    if (step.depthwise) {
        step.depthwise->Run(pool.get(), hostData[op.inputs[0]], hostData[op.outputs[0]], items, flags);
        return;
    }
    // [PAD,] ADD[, PRELU]
    const bool padded = op.kind == ModelGraph::OpKind::Pad;
    const size_t add = padded ? 1 : 0;
    AddOnHost(graph.operators[step.operators[add]], padded ? step.operators[0] : -1,
              step.operators.size() > add + 1 ? step.operators[add + 1] : -1, items, stepIndex == lastParallelStep);
}

void Interpreter::Impl::Concatenate(const ModelGraph::Operator& op, size_t items) {
    // Never along the batch dimension when items > 1 (CheckBatchable).
    const auto& outTensor = graph.tensors[op.outputs[0]];
    float* out = hostData[op.outputs[0]];
    size_t outer = 1;
    for (int d = 0; d < op.axis; ++d) outer *= outTensor.shape[d];
    size_t written = 0;
    for (size_t o = 0; o < outer * items; ++o) {
        for (int t : op.inputs) {
            const auto& tensor = graph.tensors[t];
            const size_t chunk = tensor.ElementCount() / outer;
            // Constants are one item, shared by all.
            const float* source = tensor.isConstant ? tensor.floatData.data() + (o % outer) * chunk : hostData[t] + o * chunk;
            std::copy_n(source, chunk, out + written);
            written += chunk;
        }
    }
    if (std::isfinite(op.outputMin) || std::isfinite(op.outputMax))
        for (size_t i = 0; i < written; ++i) out[i] = std::clamp(out[i], op.outputMin, op.outputMax);
}

namespace {

struct AddTask {
    const float* a;
    const float* b;  // bChannels per row: the channels after them are zeros (a fused PAD)
    float* out;
    const float* slope;  // per channel, or null without PRELU
    size_t channels, bChannels;
    float outputMin, outputMax;
};

// PRELU as XNNPACK computes it: the slope applies where the sign bit is set.
float AddOne(const AddTask& task, float a, float b, size_t c) {
    const float x = std::min(std::max(a + b, task.outputMin), task.outputMax);
    return task.slope && std::signbit(x) ? x * task.slope[c] : x;
}

void AddRow(const AddTask& task, size_t row) {
    const float* a = task.a + row * task.channels;
    const float* b = task.b + row * task.bChannels;
    float* out = task.out + row * task.channels;
    for (size_t c = 0; c < task.bChannels; ++c) out[c] = AddOne(task, a[c], b[c], c);
    for (size_t c = task.bChannels; c < task.channels; ++c) out[c] = AddOne(task, a[c], 0.0f, c);
}

#if defined(__x86_64__)
__attribute__((target("avx"))) inline __m256 ClampedPRelu(const AddTask& task, __m256 sum, size_t c, __m256 low,
                                                           __m256 high) {
    const __m256 x = _mm256_min_ps(_mm256_max_ps(sum, low), high);
    if (!task.slope) return x;
    // max(x, 0) + slope min(x, 0): one of the two terms is 0, so the sum is exact. (A blend on the
    // sign bit is turned into a branch per lane by the compiler.)
    const __m256 zero = _mm256_setzero_ps();
    const __m256 negative = _mm256_mul_ps(_mm256_min_ps(x, zero), _mm256_loadu_ps(task.slope + c));
    return _mm256_add_ps(_mm256_max_ps(x, zero), negative);
}

__attribute__((target("avx"))) void AddRowAvx(const AddTask& task, size_t row) {
    const __m256 low = _mm256_set1_ps(task.outputMin), high = _mm256_set1_ps(task.outputMax);
    const float* a = task.a + row * task.channels;
    const float* b = task.b + row * task.bChannels;
    float* out = task.out + row * task.channels;
    size_t c = 0;
    for (; c + 8 <= task.bChannels; c += 8)
        _mm256_storeu_ps(out + c, ClampedPRelu(task, _mm256_add_ps(_mm256_loadu_ps(a + c), _mm256_loadu_ps(b + c)), c, low, high));
    for (; c < task.bChannels; ++c) out[c] = AddOne(task, a[c], b[c], c);
    for (; c + 8 <= task.channels; c += 8)
        _mm256_storeu_ps(out + c, ClampedPRelu(task, _mm256_add_ps(_mm256_loadu_ps(a + c), _mm256_setzero_ps()), c, low, high));
    for (; c < task.channels; ++c) out[c] = AddOne(task, a[c], 0.0f, c);
}
#endif

void AddRows(void* context, size_t first, size_t count) {
    const AddTask& task = *static_cast<const AddTask*>(context);
#if defined(__x86_64__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx) {
        for (size_t row = first; row < first + count; ++row) AddRowAvx(task, row);
        return;
    }
#endif
    for (size_t row = first; row < first + count; ++row) AddRow(task, row);
}

}  // namespace

void Interpreter::Impl::AddOnHost(const ModelGraph::Operator& add, int pad, int prelu, size_t items, bool last) {
    const int result = prelu >= 0 ? graph.operators[prelu].outputs[0] : add.outputs[0];
    const auto& shape = graph.tensors[add.outputs[0]].shape;
    int a = add.inputs[0], b = add.inputs[1];
    if (pad >= 0) {
        // The padded input is read before its zeros; the sum is the same either way round.
        if (graph.operators[pad].outputs[0] == a) std::swap(a, b);
        b = graph.operators[pad].inputs[0];
    }
    AddTask task{hostData[a], hostData[b], hostData[result], nullptr, shape.back(), graph.tensors[b].shape.back(),
                 add.outputMin, add.outputMax};
    if (prelu >= 0) task.slope = graph.tensors[graph.operators[prelu].inputs[1]].floatData.data();
    const size_t rows = graph.tensors[add.outputs[0]].ElementCount() / task.channels * items;
    // Blocks of about 16 KiB, at least four per thread when there is enough work.
    const size_t perBlock = std::max<size_t>(1, 4096 / task.channels);
    const size_t threadCount = static_cast<size_t>(threads);
    const size_t tile = std::max(perBlock, (rows + threadCount * 4 - 1) / (threadCount * 4));
    uint32_t flags = PTHREADPOOL_FLAG_DISABLE_DENORMALS;
    if (last) flags |= PTHREADPOOL_FLAG_YIELD_WORKERS;
    pthreadpool_parallelize_1d_tile_1d(pool.get(), AddRows, &task, rows, std::min(tile, rows), flags);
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
int Interpreter::MaxBatchSize() const { return impl_->maxItems; }

void Interpreter::SetMaxBatchSize(int items) {
    Impl& impl = *impl_;
    if (impl.allocated) InterpreterFail("SetMaxBatchSize called after AllocateTensors");
    if (items < 1 || items > kMaxThreads) InterpreterFail(fmt::format("batch size {} is outside 1..{}", items, kMaxThreads));
    if (items > 1) impl.CheckBatchable();
    impl.maxItems = items;
}

void Interpreter::ComputeOnlyOutputs(std::span<const int> outputs) {
    Impl& impl = *impl_;
    if (impl.allocated) InterpreterFail("ComputeOnlyOutputs called after AllocateTensors");
    if (outputs.empty()) InterpreterFail("ComputeOnlyOutputs needs at least one output");
    std::vector<bool> computed(impl.graph.outputs.size(), false);
    std::vector<bool> live(impl.graph.tensors.size(), false);
    for (int index : outputs) {
        impl.OutputTensor(index);  // range check
        if (!impl.outputComputed[index])
            InterpreterFail(fmt::format("output {} was left out by an earlier ComputeOnlyOutputs", index));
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
        if (!impl.pool) InterpreterFail(fmt::format("could not start {} interpreter threads", impl.threads));
    }
    impl.steps.clear();
    impl.MovePointwiseBeforeResize();
    impl.FoldSpatialPads();
    impl.DropUnreadChannels();
    impl.staticData.assign(impl.graph.tensors.size(), {});
    impl.Plan();
    impl.FuseResidualAdds();

    impl.PlaceHostTensors();
    for (auto& step : impl.steps) {
        const auto& op = impl.graph.operators[step.operators[0]];
        if (step.onHost && op.kind == ModelGraph::OpKind::DepthwiseConv2D) step.depthwise = impl.MakeDepthwise(op);
        if (step.onHost && impl.IsHostDirect(op)) {
            step.direct = impl.MakeDirect(op, step.operators.size() > 1 ? step.operators.back() : -1);
            continue;
        }
        if (!step.onHost || op.kind != ModelGraph::OpKind::Conv2D) continue;
        const auto& weights = impl.graph.tensors[op.inputs[1]];
        step.pointwise = std::make_unique<PointwiseConvolution>(weights.floatData, BiasOf(impl.graph, op), weights.shape[3],
                                                                weights.shape[0], op.outputMin, op.outputMax);
        const auto& last = impl.graph.operators[step.operators.back()];
        if (step.operators.size() > 1 && last.kind == ModelGraph::OpKind::PRelu) {
            const auto& slope = impl.graph.tensors[last.inputs[1]].floatData;
            step.slope.assign((slope.size() + 15) / 16 * 16, 0.0f);
            std::copy(slope.begin(), slope.end(), step.slope.begin());
        }
    }
    // Every 1x1 layer's packed weights on whole lines of one arena.
    auto lines = [](const PointwiseConvolution& conv) { return (conv.PackedBytes() + kLineBytes - 1) / kLineBytes * kLineBytes; };
    size_t weightBytes = 0;
    for (const auto& step : impl.steps)
        if (step.pointwise) weightBytes += lines(*step.pointwise);
    impl.weightMemory = weightBytes ? std::make_unique<HugePageArena>(weightBytes) : nullptr;
    char* weights = impl.weightMemory ? impl.weightMemory->Data() : nullptr;
    for (auto& step : impl.steps) {
        if (!step.pointwise) continue;
        step.pointwise->MoveWeightsTo(weights);
        weights += lines(*step.pointwise);
    }
    impl.lastParallelStep = 0;
    for (size_t s = 0; s < impl.steps.size(); ++s) {
        const auto& step = impl.steps[s];
        if (!step.onHost || impl.graph.operators[step.operators[0]].kind != ModelGraph::OpKind::Concatenation)
            impl.lastParallelStep = s;
    }
    for (size_t items = 1; items <= static_cast<size_t>(impl.maxItems); ++items)
        for (size_t s = 0; s < impl.steps.size(); ++s)
            if (!impl.steps[s].onHost) impl.BuildRuntime(impl.steps[s], s == impl.lastParallelStep, items);
    impl.allocated = true;
}

void Interpreter::SetInputTensorData(int index, std::span<const float> data) { SetInputTensorData(index, 0, data); }

void Interpreter::SetInputTensorData(int index, int item, std::span<const float> data) {
    const auto& tensor = impl_->InputTensor(index);
    impl_->RequireAllocated("SetInputTensorData");
    impl_->RequireItem(item);
    if (data.size() != tensor.ElementCount())
        InterpreterFail(fmt::format("input {} ('{}') of shape [{}] holds {} floats, got {}", index, tensor.name,
                         fmt::join(tensor.shape, ", "), tensor.ElementCount(), data.size()));
    std::copy(data.begin(), data.end(), impl_->hostData[impl_->graph.inputs[index]] + static_cast<size_t>(item) * data.size());
}

void Interpreter::Invoke(int items) {
    impl_->RequireAllocated("Invoke");
    if (items < 1 || items > impl_->maxItems)
        InterpreterFail(fmt::format("Invoke of {} items; the batch holds 1 to {} (SetMaxBatchSize)", items, impl_->maxItems));
    const bool timed = impl_->timeSteps;
    for (size_t s = 0; s < impl_->steps.size(); ++s) {
        const auto& step = impl_->steps[s];
        const auto start = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        if (step.onHost) {
            impl_->RunOnHost(step, s, static_cast<size_t>(items));
        } else {
            const xnn_status status = xnn_invoke_runtime(step.runtimes[static_cast<size_t>(items - 1)].get());
            if (status != xnn_status_success)
                InterpreterFail(fmt::format("XNNPACK failed to run (status {})", static_cast<int>(status)));
        }
        if (timed) {
            auto& time = impl_->stepTimes[s];
            time.milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ++time.invokes;
        }
    }
}

void Interpreter::SetStepTiming(bool on) {
    impl_->RequireAllocated("SetStepTiming");
    impl_->timeSteps = on;
    if (!on) return;
    impl_->stepTimes.clear();
    for (const auto& step : impl_->steps) impl_->stepTimes.push_back(impl_->DescribeStep(step));
}

std::vector<Interpreter::StepTime> Interpreter::StepTimes() const { return impl_->stepTimes; }

Interpreter::StepTime Interpreter::Impl::DescribeStep(const Step& step) const {
    StepTime time;
    time.runner = step.onHost ? "host" : "XNNPACK";
    auto shape = [&](int tensor) { return fmt::format("{}", fmt::join(graph.tensors[tensor].shape, "x")); };
    for (int index : step.operators) {
        const auto& op = graph.operators[index];
        if (!time.operators.empty()) time.operators += " + ";
        time.operators += op.name;
        if (op.kind != ModelGraph::OpKind::Conv2D && op.kind != ModelGraph::OpKind::DepthwiseConv2D) continue;
        time.operators += fmt::format(" {}x{}{}", op.filterH, op.filterW, op.strideH > 1 ? fmt::format("/{}", op.strideH) : "");
        if (index == step.operators.front() && step.pointwise && step.pointwise->SparseWeights()) time.operators += " sparse";
        // Weights: [out, h, w, in] for CONV_2D, [1, h, w, channels] for DEPTHWISE_CONV_2D.
        const auto& weights = graph.tensors[op.inputs[1]].shape;
        const double outputs = static_cast<double>(graph.tensors[op.outputs[0]].ElementCount());
        if (weights.size() != 4) continue;
        double taps = static_cast<double>(weights[1] * weights[2]);
        if (op.kind == ModelGraph::OpKind::Conv2D) taps *= static_cast<double>(weights[3]);
        time.flops += 2.0 * outputs * taps;
    }
    const auto& first = graph.operators[step.operators.front()];
    for (int t : first.inputs)
        if (t >= 0 && !graph.tensors[t].isConstant) {
            time.input = shape(t);
            break;
        }
    time.output = shape(graph.operators[step.operators.back()].outputs[0]);
    return time;
}

void Interpreter::GetOutputTensorData(int index, std::span<float> data) const { GetOutputTensorData(index, 0, data); }

void Interpreter::GetOutputTensorData(int index, int item, std::span<float> data) const {
    const auto& tensor = impl_->OutputTensor(index);
    impl_->RequireAllocated("GetOutputTensorData");
    impl_->RequireItem(item);
    if (!impl_->outputComputed[index])
        InterpreterFail(fmt::format("output {} ('{}') is not computed: ComputeOnlyOutputs left it out", index, tensor.name));
    if (data.size() != tensor.ElementCount())
        InterpreterFail(fmt::format("output {} ('{}') of shape [{}] holds {} floats, got room for {}", index, tensor.name,
                         fmt::join(tensor.shape, ", "), tensor.ElementCount(), data.size()));
    const float* source = impl_->hostData[impl_->graph.outputs[index]];
    std::copy_n(source + static_cast<size_t>(item) * data.size(), data.size(), data.begin());
}

}  // namespace platform::nn
