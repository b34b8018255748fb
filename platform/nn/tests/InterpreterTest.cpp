/*
 * Runs small TensorFlow Lite models, built in memory, through the interpreter and compares the
 * results with reference kernels, known values or another interpreter run. The table of operator
 * cases is shared: one parameterised test runs all of it, while the batch, information and
 * step-plan tests fetch entries by name and depend on their shapes and tensor names. Two further
 * tables hold sparse weight encodings, and models that must be refused together with the text
 * their errors must contain. A normal run goes in a fixed order: options and batch limit,
 * AllocateTensors, input data, Invoke, then reading the outputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "platform/nn/Interpreter.h"
#include "platform/nn/InterpreterError.h"
#include "platform/nn/tests/ReferenceKernels.h"
#include "platform/nn/tests/TestModelBuilder.h"
#include "platform/nn/tests/TestSupport.h"

namespace {

using namespace platform::nn;
using platform::nn::testing::Pattern;
using platform::nn::testing::RunReference;
using platform::nn::testing::TestModelBuilder;
namespace fb = platform::nn::tflite;
using Act = fb::ActivationFunctionType;

// Returns a closure rather than a finished table, because the options must be written into the
// same FlatBufferBuilder as the model, and that is known only when the closure is called. The
// arguments are captured by value so that they outlive this call. One stride and one dilation
// serve both height and width.
TestModelBuilder::Options ConvOptions(fb::Padding padding, int stride, Act act, int dilation = 1) {
    return [=](flatbuffers::FlatBufferBuilder& b) {
        return fb::CreateConv2DOptions(b, padding, stride, stride, act, dilation, dilation).Union();
    };
}
// The multiplier is the number of output channels per input channel: 3 input channels with
// multiplier 2 need weights and an output of 6 channels. Dilation is not passed, so it keeps the
// schema's default of 1.
TestModelBuilder::Options DepthwiseOptions(fb::Padding padding, int stride, int multiplier, Act act) {
    return [=](flatbuffers::FlatBufferBuilder& b) {
        return fb::CreateDepthwiseConv2DOptions(b, padding, stride, stride, multiplier, act).Union();
    };
}
// One filter size and one stride serve both directions. The fused activation is not passed and
// keeps the schema's default, NONE.
TestModelBuilder::Options PoolOptions(fb::Padding padding, int stride, int filter) {
    return [=](flatbuffers::FlatBufferBuilder& b) {
        return fb::CreatePool2DOptions(b, padding, stride, stride, filter, filter).Union();
    };
}
TestModelBuilder::Options AddOptions(Act act) {
    return [=](flatbuffers::FlatBufferBuilder& b) { return fb::CreateAddOptions(b, act).Union(); };
}
// A negative axis counts from the end: -1 joins [2, 3, 2] and [2, 3, 1] along the last axis into
// [2, 3, 3].
TestModelBuilder::Options ConcatOptions(int axis) {
    return [=](flatbuffers::FlatBufferBuilder& b) { return fb::CreateConcatenationOptions(b, axis).Union(); };
}
// With alignCorners the sampling step is (in - 1) / (out - 1), otherwise in / out. With halfPixel,
// output i samples at (i + 0.5) * step - 0.5 instead of i * step. Neither flag set is the legacy
// mode.
TestModelBuilder::Options ResizeOptions(bool alignCorners, bool halfPixel) {
    return [=](flatbuffers::FlatBufferBuilder& b) {
        return fb::CreateResizeBilinearOptions(b, alignCorners, halfPixel).Union();
    };
}
// With keepDims false the averaged axes vanish, so [1, 5, 6, 8] over axes 1 and 2 becomes [1, 8];
// with true they stay as extents of 1, as in [1, 1, 1, 5].
TestModelBuilder::Options ReducerOptions(bool keepDims) {
    return [=](flatbuffers::FlatBufferBuilder& b) { return fb::CreateReducerOptions(b, keepDims).Union(); };
}
TestModelBuilder::Options FullyConnectedOptions(Act act) {
    return [=](flatbuffers::FlatBufferBuilder& b) { return fb::CreateFullyConnectedOptions(b, act).Union(); };
}

// A block of b turns b * b channels into b x b pixels, so the channel count must be a multiple of
// b * b: [1, 3, 4, 8] with block 2 becomes [1, 6, 8, 2].
TestModelBuilder::Options DepthToSpaceOptions(int block) {
    return [=](flatbuffers::FlatBufferBuilder& b) { return fb::CreateDepthToSpaceOptions(b, block).Union(); };
}

// An empty shape gives 1, the element count of a scalar. The product is a plain int, which is
// ample for the small shapes used here.
int Count(const std::vector<int>& shape) {
    int n = 1;
    for (int d : shape) n *= d;
    return n;
}

// Runs the model through the interpreter on the given inputs; returns every output.
std::vector<std::vector<float>> RunInterpreter(const std::vector<std::uint8_t>& model,
                                               const std::vector<std::vector<float>>& inputs, int threads = 1) {
    // The thread count has to be in the options when the interpreter is constructed, and
    // AllocateTensors has to come before the first SetInputTensorData, which is otherwise refused.
    InterpreterOptions options;
    options.threads = threads;
    Interpreter interpreter(model, options);
    interpreter.AllocateTensors();
    for (size_t i = 0; i < inputs.size(); ++i) interpreter.SetInputTensorData(static_cast<int>(i), inputs[i]);
    interpreter.Invoke();
    std::vector<std::vector<float>> outputs;
    for (int i = 0; i < interpreter.GetOutputTensorCount(); ++i) {
        // The buffer is sized from the declared shape before the read, because GetOutputTensorData
        // refuses one that does not fit.
        std::vector<float> data(Count(interpreter.GetOutputTensorInfo(i).shape));
        interpreter.GetOutputTensorData(i, data);
        outputs.push_back(std::move(data));
    }
    return outputs;
}

// Takes the input shapes from a throwaway interpreter, which can describe its tensors without
// AllocateTensors. The seed is 7 plus the input's index, so two inputs of one shape are not filled
// from the same seed.
std::vector<std::vector<float>> InputsFor(const std::vector<std::uint8_t>& model) {
    Interpreter interpreter(model);
    std::vector<std::vector<float>> inputs;
    for (int i = 0; i < interpreter.GetInputTensorCount(); ++i)
        inputs.push_back(Pattern(Count(interpreter.GetInputTensorInfo(i).shape), 7 + i));
    return inputs;
}

// ---------------------------------------------------------------------------------------------
// Each operator, alone or in a short chain, against the reference kernels.

struct OpCase {
    // Becomes the suffix of the generated test's name, so gtest requires it to be unique and made
    // of letters, digits and underscores. Other tests look entries up by it too.
    std::string name;
    // Fills an empty builder with tensors and operators and names the model's inputs and outputs;
    // the caller then calls Finish.
    std::function<void(TestModelBuilder&)> build;
};

// gtest finds this overload through the argument's namespace and prints the case name in failure
// messages instead of the bytes of the struct.
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

// Adds one convolution with a square kernel and makes its two ends the model's input and output.
// The order in which tensors are added matters to a caller that refers to the result by index, so
// a new tensor here must not be slipped in before y.
void Conv(TestModelBuilder& m, std::vector<int> in, int outChannels, int kernel, fb::Padding padding, int stride,
          Act act, bool bias, int dilation = 1) {
    const int x = m.AddTensor(in, "x");
    // Convolution weights are ordered output channels, rows, columns, input channels, so the depth
    // must equal the last extent of the input.
    const int w = m.AddConstant({outChannels, kernel, kernel, in[3]}, Pattern(outChannels * kernel * kernel * in[3], 1));
    std::vector<int> inputs{x, w};
    if (bias) inputs.push_back(m.AddConstant({outChannels}, Pattern(outChannels, 2)));
    // Dilation spreads the taps apart: a kernel of 3 at dilation 2 covers (3 - 1) * 2 + 1 = 5
    // pixels, so VALID over 8 rows at stride 1 gives 8 - 5 + 1 = 4.
    const int effective = (kernel - 1) * dilation + 1;
    // SAME depends on the stride alone and rounds up: 9 rows at stride 2 give 5 and 7 columns give
    // 4. VALID counts the whole windows that fit. The result must agree with the interpreter's own
    // shape rule, or the model is refused.
    auto extent = [&](int size) {
        return padding == fb::Padding::SAME ? (size + stride - 1) / stride : (size - effective) / stride + 1;
    };
    const int y = m.AddTensor({in[0], extent(in[1]), extent(in[2]), outChannels}, "y");
    m.AddOperator(fb::BuiltinOperator::CONV_2D, inputs, {y}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(padding, stride, act, dilation));
    m.SetInputs({x});
    m.SetOutputs({y});
}

// An input image resized to `size`, then a 1x1 convolution of it to `out` channels.
struct ResizedPointwise {
    // These are tensor indices in the model being built, returned so that a case can attach
    // further operators or choose its outputs.
    int input, resized, conv;
};
// Leaves SetInputs and SetOutputs to the caller, because making the resized image an output
// decides whether the convolution may move ahead of the resize. The results are given a batch
// extent of 1 whatever `in` holds, so `in` must start with 1 too. `size` is rows, then columns.
ResizedPointwise ResizeThenPointwise(TestModelBuilder& m, std::vector<int> in, std::vector<int> size, int out,
                                     TestModelBuilder::Options resize, Act act, bool bias) {
    ResizedPointwise r;
    r.input = m.AddTensor(in, "x");
    const int sizes = m.AddIntConstant({2}, size);
    r.resized = m.AddTensor({1, size[0], size[1], in[3]}, "up");
    // The weights depend on channel counts alone, which a resize does not change, so the same
    // weights fit the image before or after it.
    std::vector<int> inputs{r.resized, m.AddConstant({out, 1, 1, in[3]}, Pattern(static_cast<size_t>(out * in[3]), 24))};
    if (bias) inputs.push_back(m.AddConstant({out}, Pattern(static_cast<size_t>(out), 25)));
    r.conv = m.AddTensor({1, size[0], size[1], out}, "conv");
    m.AddOperator(fb::BuiltinOperator::RESIZE_BILINEAR, {r.input, sizes}, {r.resized}, fb::BuiltinOptions::ResizeBilinearOptions,
                  resize);
    m.AddOperator(fb::BuiltinOperator::CONV_2D, inputs, {r.conv}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(fb::Padding::VALID, 1, act));
    return r;
}


// A 1x1 convolution to `channels`, a depthwise convolution over them and a 1x1 convolution to 9
// channels whose weights are zero for the channels in `unread`, as a pruned network leaves them;
// with expandedIsOutput the first result is also a model output.
void ExpandMixProject(TestModelBuilder& m, int kernel, int stride, int channels, const std::vector<int>& unread,
                      bool expandedIsOutput = false) {
    const int x = m.AddTensor({1, 6, 7, 10}, "x");
    const int we = m.AddConstant({channels, 1, 1, 10}, Pattern(static_cast<size_t>(channels) * 10, 40));
    const int be = m.AddConstant({channels}, Pattern(static_cast<size_t>(channels), 41));
    const int expanded = m.AddTensor({1, 6, 7, channels}, "expanded");
    const int wd = m.AddConstant({1, kernel, kernel, channels}, Pattern(static_cast<size_t>(kernel * kernel * channels), 42));
    const int bd = m.AddConstant({channels}, Pattern(static_cast<size_t>(channels), 43));
    // These are the SAME extents of the fixed 6 x 7 image: stride 2 gives 6 / 2 = 3 rows and 7 / 2
    // rounded up = 4 columns. A stride other than 1 is taken to be 2, so a new stride needs its
    // own numbers here.
    const int size = stride == 1 ? 6 : 3, width = stride == 1 ? 7 : 4;
    const int mixed = m.AddTensor({1, size, width, channels}, "mixed");
    std::vector<float> projection = Pattern(9 * static_cast<size_t>(channels), 44);
    // The input channel varies fastest, so the weight of output o for channel c sits at o *
    // channels + c; with 24 channels, output 2 and channel 5 is entry 53. Zeroing c in all 9
    // outputs leaves nothing that reads that channel.
    for (int o = 0; o < 9; ++o)
        for (int c : unread) projection[static_cast<size_t>(o * channels + c)] = 0.0f;
    const int wp = m.AddConstant({9, 1, 1, channels}, projection);
    const int y = m.AddTensor({1, size, width, 9}, "y");
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, we, be}, {expanded}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(fb::Padding::VALID, 1, Act::RELU6));
    m.AddOperator(fb::BuiltinOperator::DEPTHWISE_CONV_2D, {expanded, wd, bd}, {mixed},
                  fb::BuiltinOptions::DepthwiseConv2DOptions, DepthwiseOptions(fb::Padding::SAME, stride, 1, Act::RELU6));
    // An index of -1 in the bias position stands for an absent optional input.
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {mixed, wp, -1}, {y}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(fb::Padding::VALID, 1, Act::NONE));
    m.SetInputs({x});
    // As a model output, `expanded` must be delivered with all of its channels, so none may be
    // dropped even though the projection ignores some. It is placed second so that y is output 0
    // either way.
    m.SetOutputs(expandedIsOutput ? std::vector<int>{y, expanded} : std::vector<int>{y});
}

// 13 of 24 channels unread: 11 read, 16 kept.
const std::vector<int> kUnreadOf24 = {1, 2, 3, 5, 8, 13, 14, 15, 16, 17, 20, 22, 23};
// 21 of 40 unread: 19 read, 24 kept.
const std::vector<int> kUnreadOf40 = {0, 1, 4, 6, 7, 9, 10, 11, 15, 18, 19, 21, 24, 27, 28, 30, 32, 33, 35, 38, 39};

// The same 1x1 and depthwise convolutions, then a MEAN read by two FULLY_CONNECTEDs to 5 values,
// head h's weights zero for the channels in unread[h]; with pooledIsOutput the MEAN's result is
// also a model output.
void ExpandMixPoolHeads(TestModelBuilder& m, const std::vector<std::vector<int>>& unread, bool pooledIsOutput = false) {
    const int x = m.AddTensor({1, 6, 7, 10}, "x");
    const int we = m.AddConstant({24, 1, 1, 10}, Pattern(240, 45));
    const int expanded = m.AddTensor({1, 6, 7, 24}, "expanded");
    const int wd = m.AddConstant({1, 5, 5, 24}, Pattern(600, 46));
    const int mixed = m.AddTensor({1, 6, 7, 24}, "mixed");
    // Axes 1 and 2 are rows and columns, so the MEAN gives one average per channel and any channel
    // dropped before it must be dropped from its result and from the weights of both heads as
    // well.
    const int axes = m.AddIntConstant({2}, {1, 2});
    const int pooled = m.AddTensor({1, 24}, "pooled");
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, we, -1}, {expanded}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(fb::Padding::VALID, 1, Act::RELU6));
    m.AddOperator(fb::BuiltinOperator::DEPTHWISE_CONV_2D, {expanded, wd, -1}, {mixed},
                  fb::BuiltinOptions::DepthwiseConv2DOptions, DepthwiseOptions(fb::Padding::SAME, 1, 1, Act::RELU6));
    m.AddOperator(fb::BuiltinOperator::MEAN, {mixed, axes}, {pooled}, fb::BuiltinOptions::ReducerOptions, ReducerOptions(false));
    std::vector<int> outputs;
    // Each head zeroes its own list of channels. A channel of the pooled vector can go only when
    // no head reads it, so what counts is the overlap of the lists, not any single one.
    for (size_t h = 0; h < unread.size(); ++h) {
        std::vector<float> weights = Pattern(5 * 24, 47 + static_cast<unsigned>(h));
        for (int o = 0; o < 5; ++o)
            for (int c : unread[h]) weights[static_cast<size_t>(o * 24 + c)] = 0.0f;
        const int w = m.AddConstant({5, 24}, weights);
        const int b = m.AddConstant({5}, Pattern(5, 49 + static_cast<unsigned>(h)));
        outputs.push_back(m.AddTensor({1, 5}, "head"));
        m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {pooled, w, b}, {outputs.back()},
                      fb::BuiltinOptions::FullyConnectedOptions, FullyConnectedOptions(Act::NONE));
    }
    // Appended after the heads, so head h remains output h in both variants.
    if (pooledIsOutput) outputs.push_back(pooled);
    m.SetInputs({x});
    m.SetOutputs(outputs);
}

// Head 0 leaves two more channels unread than head 1 (19 and 21): those two are still read.
const std::vector<std::vector<int>> kUnreadByHeads = {{1, 2, 3, 5, 8, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23}, kUnreadOf24};

// Output shapes are written out by hand and must be what the operators yield, since a mismatch is
// refused rather than corrected. Entries also serve as models for tests further down, so before
// altering a shape, tensor name or output order, look for the entry's name in the rest of the
// tests.
const std::vector<OpCase> kOpCases = {
    {"Conv2DSameStride2Relu6", [](TestModelBuilder& m) { Conv(m, {1, 9, 7, 3}, 4, 5, fb::Padding::SAME, 2, Act::RELU6, true); }},
    {"Conv2DValidDilated", [](TestModelBuilder& m) { Conv(m, {1, 8, 9, 2}, 3, 3, fb::Padding::VALID, 1, Act::NONE, false, 2); }},
    {"Conv2DPointwiseRelu", [](TestModelBuilder& m) { Conv(m, {2, 5, 5, 6}, 8, 1, fb::Padding::VALID, 1, Act::RELU, true); }},
    {"DepthwiseSameStride2Multiplier2",
     [](TestModelBuilder& m) {
         // SAME at stride 2 turns 7 x 8 into 4 x 4. The multiplier of 2 makes 6 channels out of 3,
         // which gives 3 * 3 * 6 = 54 weights and 6 biases.
         const int x = m.AddTensor({1, 7, 8, 3}, "x");
         const int w = m.AddConstant({1, 3, 3, 6}, Pattern(54, 3));
         const int b = m.AddConstant({6}, Pattern(6, 4));
         const int y = m.AddTensor({1, 4, 4, 6}, "y");
         m.AddOperator(fb::BuiltinOperator::DEPTHWISE_CONV_2D, {x, w, b}, {y},
                       fb::BuiltinOptions::DepthwiseConv2DOptions, DepthwiseOptions(fb::Padding::SAME, 2, 2, Act::RELU));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"PRelu",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 4, 5, 3}, "x");
         // One slope per channel, shared by all rows and columns. Slopes apply to negative inputs
         // only: with -0.5 an input of -2 becomes 1, so a result may be positive on either side of
         // zero, and the slope of 2 makes negative values larger in size.
         const int slope = m.AddConstant({1, 1, 3}, {0.1f, -0.5f, 2.0f});
         const int y = m.AddTensor({1, 4, 5, 3}, "y");
         m.AddOperator(fb::BuiltinOperator::PRELU, {x, slope}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"AddBroadcastClamped",
     [](TestModelBuilder& m) {
         const int a = m.AddTensor({1, 3, 4, 5}, "a");
         // The second operand has one value per channel and is repeated over the 3 x 4 positions.
         // The clamp to -1..1 applies to the sum, not to the operands.
         const int b = m.AddTensor({1, 1, 1, 5}, "b");
         const int y = m.AddTensor({1, 3, 4, 5}, "y");
         m.AddOperator(fb::BuiltinOperator::ADD, {a, b}, {y}, fb::BuiltinOptions::AddOptions, AddOptions(Act::RELU_N1_TO_1));
         m.SetInputs({a, b});
         m.SetOutputs({y});
     }},
    {"AddOfOneShapeClampedThenPRelu",
     // Runs on the worker threads with the PRELU folded in; 11 channels leave a remainder after
     // each group of 8, 40 x 40 rows make several blocks.
     [](TestModelBuilder& m) {
         const int a = m.AddTensor({1, 40, 40, 11}, "a");
         const int b = m.AddTensor({1, 40, 40, 11}, "b");
         const int slope = m.AddConstant({1, 1, 11}, Pattern(11, 9, -2.0f, 2.0f));
         const int sum = m.AddTensor({1, 40, 40, 11}, "sum");
         const int y = m.AddTensor({1, 40, 40, 11}, "y");
         m.AddOperator(fb::BuiltinOperator::ADD, {a, b}, {sum}, fb::BuiltinOptions::AddOptions, AddOptions(Act::RELU_N1_TO_1));
         m.AddOperator(fb::BuiltinOperator::PRELU, {sum, slope}, {y});
         m.SetInputs({a, b});
         m.SetOutputs({y});
     }},
    {"AddOfOneShapeReadTwiceThenConv",
     // The sum has two readers, so the PRELU is not folded in; an XNNPACK convolution reads the
     // sum and the PRELU's result after the host steps.
     [](TestModelBuilder& m) {
         const int a = m.AddTensor({1, 6, 5, 4}, "a");
         const int b = m.AddTensor({1, 6, 5, 4}, "b");
         // A slope of rank 1 lines up with the last axis. For a negative input v the four channels
         // give 0.5v, -v, 0 and 3v, so a slope taken from the wrong channel shows.
         const int slope = m.AddConstant({4}, {0.5f, -1.0f, 0.0f, 3.0f});
         const int sum = m.AddTensor({1, 6, 5, 4}, "sum");
         const int activated = m.AddTensor({1, 6, 5, 4}, "activated");
         const int joined = m.AddTensor({1, 6, 5, 4}, "joined");
         const int w = m.AddConstant({3, 1, 1, 4}, Pattern(12, 10));
         const int y = m.AddTensor({1, 6, 5, 3}, "y");
         m.AddOperator(fb::BuiltinOperator::ADD, {a, b}, {sum}, fb::BuiltinOptions::AddOptions, AddOptions(Act::NONE));
         m.AddOperator(fb::BuiltinOperator::PRELU, {sum, slope}, {activated});
         m.AddOperator(fb::BuiltinOperator::ADD, {sum, activated}, {joined}, fb::BuiltinOptions::AddOptions,
                       AddOptions(Act::RELU));
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {joined, w, -1}, {y}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::VALID, 1, Act::NONE));
         m.SetInputs({a, b});
         // Returning the sum as well exposes an error in it that the RELU of the second ADD might
         // hide from y.
         m.SetOutputs({y, sum});
     }},
    {"RowsAndColumnsPaddedThenDepthwiseStride2",
     // An uneven PAD (one row above, two below, two columns before, one after) that becomes the
     // 5x5 depthwise convolution's own padding; 5 channels leave a remainder in every vector.
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 9, 8, 5}, "x");
         // The pairs are the counts before and after for batch, rows, columns and channels, so 9
         // rows become 9 + 1 + 2 = 12 and 8 columns 8 + 2 + 1 = 11.
         const int pads = m.AddIntConstant({4, 2}, {0, 0, 1, 2, 2, 1, 0, 0});
         const int padded = m.AddTensor({1, 12, 11, 5}, "padded");
         const int w = m.AddConstant({1, 5, 5, 5}, Pattern(125, 12));
         const int b = m.AddConstant({5}, Pattern(5, 13));
         // A 5-wide VALID window at stride 2 gives (12 - 5) / 2 + 1 = 4 rows and (11 - 5) / 2 + 1
         // = 4 columns. The padding is uneven, so swapping its two sides would shift the windows
         // and change the result without changing this shape.
         const int y = m.AddTensor({1, 4, 4, 5}, "y");
         m.AddOperator(fb::BuiltinOperator::PAD, {x, pads}, {padded});
         m.AddOperator(fb::BuiltinOperator::DEPTHWISE_CONV_2D, {padded, w, b}, {y},
                       fb::BuiltinOptions::DepthwiseConv2DOptions, DepthwiseOptions(fb::Padding::VALID, 2, 1, Act::RELU6));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"Depthwise5x5SameOn37ChannelsThenPointwise",
     // Both of the host kernels: 19 columns give two blocks of eight inside the borders and
     // leftovers; 37 channels one group of 32 and a short group.
     [](TestModelBuilder& m) {
         // A 5 x 5 window under SAME at stride 1 reaches two pixels past its centre on each side,
         // so of the 6 rows only rows 2 and 3 read no padding. The other four exercise the border
         // handling at the top and the bottom.
         const int x = m.AddTensor({1, 6, 19, 37}, "x");
         const int w = m.AddConstant({1, 5, 5, 37}, Pattern(925, 18));
         const int b = m.AddConstant({37}, Pattern(37, 19));
         const int d = m.AddTensor({1, 6, 19, 37}, "d");
         const int w2 = m.AddConstant({9, 1, 1, 37}, Pattern(333, 20));
         const int y = m.AddTensor({1, 6, 19, 9}, "y");
         m.AddOperator(fb::BuiltinOperator::DEPTHWISE_CONV_2D, {x, w, b}, {d},
                       fb::BuiltinOptions::DepthwiseConv2DOptions, DepthwiseOptions(fb::Padding::SAME, 1, 1, Act::NONE));
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {d, w2, -1}, {y}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::VALID, 1, Act::RELU));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"PointwiseThenResidualAddAndPRelu",
     // The ADD and PRELU after the 1x1 convolution are done as it stores its results; 21 output
     // channels leave a short last panel.
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 5, 7, 12}, "x");
         const int shortcut = m.AddTensor({1, 5, 7, 21}, "shortcut");
         const int w = m.AddConstant({21, 1, 1, 12}, Pattern(252, 21));
         const int b = m.AddConstant({21}, Pattern(21, 22));
         const int conv = m.AddTensor({1, 5, 7, 21}, "conv");
         const int slope = m.AddConstant({1, 1, 21}, Pattern(21, 23, -1.5f, 1.5f));
         const int sum = m.AddTensor({1, 5, 7, 21}, "sum");
         const int y = m.AddTensor({1, 5, 7, 21}, "y");
         // Three clamps or activations follow one another and must keep their order when merged. A
         // raw 8 is cut to 6 here; with a shortcut of -5.5 the sum is 0.5 and stays. Without this
         // RELU6 the sum would be 2.5 and be cut to 1.
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w, b}, {conv}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::VALID, 1, Act::RELU6));
         // The convolution is the second operand here and the first in the next case, so merging
         // the ADD has to work from either side.
         m.AddOperator(fb::BuiltinOperator::ADD, {shortcut, conv}, {sum}, fb::BuiltinOptions::AddOptions,
                       AddOptions(Act::RELU_N1_TO_1));
         m.AddOperator(fb::BuiltinOperator::PRELU, {sum, slope}, {y});
         m.SetInputs({x, shortcut});
         m.SetOutputs({y});
     }},
    {"PointwiseThenChannelPaddedShortcutAdd",
     // The shortcut's 6 channels padded to the convolution's 19 (the rest add 0), no PRELU; the
     // shortcut is pooled after the convolution input is ready.
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 8, 8, 6}, "x");
         const int pooled = m.AddTensor({1, 4, 4, 6}, "pooled");
         // Only the last pair is non-zero: nothing before and 13 after the channels, which takes 6
         // to 19 and leaves rows and columns alone.
         const int pads = m.AddIntConstant({4, 2}, {0, 0, 0, 0, 0, 0, 0, 13});
         const int padded = m.AddTensor({1, 4, 4, 19}, "padded");
         const int w = m.AddConstant({19, 1, 1, 6}, Pattern(114, 24));
         const int conv = m.AddTensor({1, 4, 4, 19}, "conv");
         const int y = m.AddTensor({1, 4, 4, 19}, "y");
         m.AddOperator(fb::BuiltinOperator::MAX_POOL_2D, {x}, {pooled}, fb::BuiltinOptions::Pool2DOptions,
                       PoolOptions(fb::Padding::VALID, 2, 2));
         // The pooled image is read both here and by the PAD of the shortcut, so it has to stay
         // available until the merged convolution and ADD are done with it.
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {pooled, w, -1}, {conv}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::VALID, 1, Act::NONE));
         m.AddOperator(fb::BuiltinOperator::PAD, {pooled, pads}, {padded});
         m.AddOperator(fb::BuiltinOperator::ADD, {conv, padded}, {y}, fb::BuiltinOptions::AddOptions, AddOptions(Act::RELU));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"PointwiseReadTwiceThenAdd",
     // The convolution's result is also a model output, so the ADD stays a step of its own.
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 3, 5, 9}, "x");
         const int other = m.AddTensor({1, 3, 5, 10}, "other");
         const int w = m.AddConstant({10, 1, 1, 9}, Pattern(90, 25));
         const int conv = m.AddTensor({1, 3, 5, 10}, "conv");
         const int y = m.AddTensor({1, 3, 5, 10}, "y");
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w, -1}, {conv}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::VALID, 1, Act::NONE));
         m.AddOperator(fb::BuiltinOperator::ADD, {conv, other}, {y}, fb::BuiltinOptions::AddOptions, AddOptions(Act::NONE));
         m.SetInputs({x, other});
         // The second output has to hold the convolution's own result, before `other` is added to
         // it.
         m.SetOutputs({y, conv});
     }},
    {"RowsAndColumnsPaddedThenFewChannelConvStride2AndPRelu",
     // As a camera network starts: a PAD of one row below and one column after becomes the 3x3
     // convolution's padding, and the PRELU is done as it stores; 3 channels in, 27 out (a short
     // last vector), 11 columns leave pixels over after the blocks inside the borders.
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 13, 22, 3}, "x");
         const int pads = m.AddIntConstant({4, 2}, {0, 0, 0, 1, 0, 1, 0, 0});
         // One extra row and column give 14 x 23, and a 3 x 3 VALID window at stride 2 then gives
         // (14 - 3) / 2 + 1 = 6 rows and (23 - 3) / 2 + 1 = 11 columns. The padding sits after the
         // data only, so it cannot be treated as an even border.
         const int padded = m.AddTensor({1, 14, 23, 3}, "padded");
         const int w = m.AddConstant({27, 3, 3, 3}, Pattern(729, 26));
         const int b = m.AddConstant({27}, Pattern(27, 27));
         const int conv = m.AddTensor({1, 6, 11, 27}, "conv");
         const int slope = m.AddConstant({1, 1, 27}, Pattern(27, 28, -1.5f, 1.5f));
         const int y = m.AddTensor({1, 6, 11, 27}, "y");
         m.AddOperator(fb::BuiltinOperator::PAD, {x, pads}, {padded});
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {padded, w, b}, {conv}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::VALID, 2, Act::NONE));
         m.AddOperator(fb::BuiltinOperator::PRELU, {conv, slope}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"FewChannelConv7x7SameReadTwiceThenPRelu",
     // The convolution's result is also a model output, so the PRELU stays a step of its own;
     // 4 channels in, 37 out (a block of 32 and a short one), stride 1.
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 9, 12, 4}, "x");
         // The 7 x 7 window reaches three pixels to each side, so within 9 x 12 only rows 3 to 5
         // and columns 3 to 8 avoid the padding. The weights number 37 * 7 * 7 * 4 = 7252.
         const int w = m.AddConstant({37, 7, 7, 4}, Pattern(7252, 29));
         const int conv = m.AddTensor({1, 9, 12, 37}, "conv");
         const int slope = m.AddConstant({37}, Pattern(37, 30, -1.0f, 1.0f));
         const int y = m.AddTensor({1, 9, 12, 37}, "y");
         // The clamp to -1..1 belongs to the convolution and so comes before the PRELU; the second
         // output must show clamped values that the slopes have not touched.
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w, -1}, {conv}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::SAME, 1, Act::RELU_N1_TO_1));
         m.AddOperator(fb::BuiltinOperator::PRELU, {conv, slope}, {y});
         m.SetInputs({x});
         m.SetOutputs({y, conv});
     }},
    {"PaddedImageReadTwiceThenConvAndPointwise",
     // The padded image is also a model output, so its PAD cannot be merged away; the 3x3
     // convolution of stride 2 reads it, a 1x1 one (on the host kernel) reads that, and another
     // 1x1 one the PAD's input.
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 7, 7, 3}, "x");
         // One row and column on each side turn 7 x 7 into 9 x 9, and the 3 x 3 VALID window at
         // stride 2 gives (9 - 3) / 2 + 1 = 4.
         const int pads = m.AddIntConstant({4, 2}, {0, 0, 1, 1, 1, 1, 0, 0});
         const int padded = m.AddTensor({1, 9, 9, 3}, "padded");
         const int w = m.AddConstant({6, 3, 3, 3}, Pattern(162, 14));
         const int conv = m.AddTensor({1, 4, 4, 6}, "conv");
         const int w2 = m.AddConstant({17, 1, 1, 6}, Pattern(102, 15));
         const int b2 = m.AddConstant({17}, Pattern(17, 16));
         const int y = m.AddTensor({1, 4, 4, 17}, "y");
         const int w3 = m.AddConstant({2, 1, 1, 3}, Pattern(6, 17));
         const int z = m.AddTensor({1, 7, 7, 2}, "z");
         m.AddOperator(fb::BuiltinOperator::PAD, {x, pads}, {padded});
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {padded, w, -1}, {conv}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::VALID, 2, Act::RELU));
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {conv, w2, b2}, {y}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::VALID, 1, Act::RELU6));
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w3, -1}, {z}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::VALID, 1, Act::NONE));
         m.SetInputs({x});
         // The padded image must be delivered with its border of zeros, while z is computed from x
         // without the border, so x and its padded form both have readers.
         m.SetOutputs({y, padded, z});
     }},
    {"PooledChannelsPaddedThenAddedAndPRelu",
     // The shortcut of a block that doubles its channels: pooled, zeros appended to its 6
     // channels (the PAD is folded into the host ADD, which reads the 6 and adds 0 to the rest),
     // added to the wide branch in second place, then the PRELU.
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 8, 8, 6}, "x");
         const int wide = m.AddTensor({1, 4, 4, 19}, "wide");
         const int pooled = m.AddTensor({1, 4, 4, 6}, "pooled");
         const int pads = m.AddIntConstant({4, 2}, {0, 0, 0, 0, 0, 0, 0, 13});
         const int padded = m.AddTensor({1, 4, 4, 19}, "padded");
         const int sum = m.AddTensor({1, 4, 4, 19}, "sum");
         const int slope = m.AddConstant({1, 1, 19}, Pattern(19, 11, -1.5f, 1.5f));
         const int y = m.AddTensor({1, 4, 4, 19}, "y");
         m.AddOperator(fb::BuiltinOperator::MAX_POOL_2D, {x}, {pooled}, fb::BuiltinOptions::Pool2DOptions,
                       PoolOptions(fb::Padding::VALID, 2, 2));
         m.AddOperator(fb::BuiltinOperator::PAD, {pooled, pads}, {padded});
         // The padded operand comes first here, so folding the PAD in must not assume that the
         // narrower operand is the second one. Channels 0 to 5 receive both operands.
         m.AddOperator(fb::BuiltinOperator::ADD, {padded, wide}, {sum}, fb::BuiltinOptions::AddOptions, AddOptions(Act::NONE));
         m.AddOperator(fb::BuiltinOperator::PRELU, {sum, slope}, {y});
         m.SetInputs({x, wide});
         m.SetOutputs({y});
     }},
    {"SpatiallyPaddedThenAdded",
     // A PAD of rows stays a PAD; the ADD after it runs on the host.
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 3, 4, 8}, "x");
         const int other = m.AddTensor({1, 5, 4, 8}, "other");
         const int pads = m.AddIntConstant({4, 2}, {0, 0, 1, 1, 0, 0, 0, 0});
         const int padded = m.AddTensor({1, 5, 4, 8}, "padded");
         const int y = m.AddTensor({1, 5, 4, 8}, "y");
         m.AddOperator(fb::BuiltinOperator::PAD, {x, pads}, {padded});
         // In the first and last of the 5 rows the padded operand is 0, yet the clamp still
         // applies there: a value of -1 in `other` gives 0, not -1.
         m.AddOperator(fb::BuiltinOperator::ADD, {other, padded}, {y}, fb::BuiltinOptions::AddOptions, AddOptions(Act::RELU6));
         m.SetInputs({x, other});
         m.SetOutputs({y});
     }},
    {"MaxPoolSamePadded",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 7, 7, 2}, "x");
         // Each direction needs (4 - 1) * 2 + 3 - 7 = 2 pixels of padding, one on each side.
         // Padding takes no part in the maximum, so a border window of negative values keeps its
         // own largest value instead of 0.
         const int y = m.AddTensor({1, 4, 4, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::MAX_POOL_2D, {x}, {y}, fb::BuiltinOptions::Pool2DOptions,
                       PoolOptions(fb::Padding::SAME, 2, 3));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"MaxPoolValid",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 6, 6, 3}, "x");
         const int y = m.AddTensor({1, 3, 3, 3}, "y");
         m.AddOperator(fb::BuiltinOperator::MAX_POOL_2D, {x}, {y}, fb::BuiltinOptions::Pool2DOptions,
                       PoolOptions(fb::Padding::VALID, 2, 2));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"PadSpatialAndChannels",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 3, 3, 2}, "x");
         // Rows grow by 1 + 2, columns by 0 + 1 and channels by 0 + 3, so [1, 3, 3, 2] becomes [1,
         // 6, 4, 5]. Channel padding puts zeros inside each pixel, not just around the image.
         const int pads = m.AddIntConstant({4, 2}, {0, 0, 1, 2, 0, 1, 0, 3});
         const int y = m.AddTensor({1, 6, 4, 5}, "y");
         m.AddOperator(fb::BuiltinOperator::PAD, {x, pads}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"DepthToSpaceBlock2",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 3, 4, 8}, "x");
         // The channels of one pixel are dealt out row by row within its block: output pixel (1,
         // 0), channel 1 comes from input pixel (0, 0), channel (1 * 2 + 0) * 2 + 1 = 5.
         const int y = m.AddTensor({1, 6, 8, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::DEPTH_TO_SPACE, {x}, {y}, fb::BuiltinOptions::DepthToSpaceOptions,
                       DepthToSpaceOptions(2));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"DepthToSpaceBlock3AfterConv",
     [](TestModelBuilder& m) {
         Conv(m, {1, 2, 3, 2}, 18, 1, fb::Padding::VALID, 1, Act::NONE, true);
         const int conv = 3;  // Conv adds x, weights, bias, then y
         const int y = m.AddTensor({1, 6, 9, 2}, "up");
         m.AddOperator(fb::BuiltinOperator::DEPTH_TO_SPACE, {conv}, {y}, fb::BuiltinOptions::DepthToSpaceOptions,
                       DepthToSpaceOptions(3));
         // Conv has already named its own result as the output; this call names the upscaled
         // tensor instead, and the input stays as Conv set it. The 18 channels are 3 * 3 * 2, so 2
         // x 3 pixels become 6 x 9 with 2 channels.
         m.SetOutputs({y});
     }},
    {"ResizeBilinearHalfPixel",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 3, 5, 2}, "x");
         // The column step is 5 / 8 = 0.625, so column 0 samples at 0.5 * 0.625 - 0.5 = -0.1875
         // and column 7 at 4.1875. Both lie outside 0..4 and are clamped to the edge pixels.
         const int size = m.AddIntConstant({2}, {6, 8});
         const int y = m.AddTensor({1, 6, 8, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::RESIZE_BILINEAR, {x, size}, {y}, fb::BuiltinOptions::ResizeBilinearOptions,
                       ResizeOptions(false, true));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"ResizeBilinearAlignCorners",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 3, 4, 2}, "x");
         // The step is (3 - 1) / (5 - 1) = 0.5 for rows and (4 - 1) / (7 - 1) = 0.5 for columns,
         // so every second output pixel falls exactly on an input pixel, the corners included.
         const int size = m.AddIntConstant({2}, {5, 7});
         const int y = m.AddTensor({1, 5, 7, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::RESIZE_BILINEAR, {x, size}, {y}, fb::BuiltinOptions::ResizeBilinearOptions,
                       ResizeOptions(true, false));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"ResizeBilinearLegacy",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 3, 4, 2}, "x");
         // Positions are i * 0.5, so column 7 samples at 3.5, halfway to a column 4 that does not
         // exist. The neighbour is clamped to column 3, which makes the last two output columns
         // equal.
         const int size = m.AddIntConstant({2}, {6, 8});
         const int y = m.AddTensor({1, 6, 8, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::RESIZE_BILINEAR, {x, size}, {y}, fb::BuiltinOptions::ResizeBilinearOptions,
                       ResizeOptions(false, false));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"ResizeThenPointwiseClampedThenAdd",
     // The convolution runs on the 3x4 image and its result is resized; its clamp, which bites
     // here, applies after the resize.
     [](TestModelBuilder& m) {
         // The order of clamp and resize matters: halfway between 3 and -1 lies 1, which the clamp
         // keeps, whereas clamping first gives 1 and -1 with 0 between them.
         const ResizedPointwise r = ResizeThenPointwise(m, {1, 3, 4, 12}, {6, 8}, 21, ResizeOptions(false, true), Act::RELU_N1_TO_1, true);
         const int shortcut = m.AddTensor({1, 6, 8, 21}, "shortcut");
         const int y = m.AddTensor({1, 6, 8, 21}, "y");
         m.AddOperator(fb::BuiltinOperator::ADD, {r.conv, shortcut}, {y}, fb::BuiltinOptions::AddOptions, AddOptions(Act::NONE));
         m.SetInputs({r.input, shortcut});
         m.SetOutputs({y});
     }},
    {"ResizeAlignCornersThenPointwise",
     [](TestModelBuilder& m) {
         const ResizedPointwise r = ResizeThenPointwise(m, {1, 3, 4, 9}, {5, 7}, 5, ResizeOptions(true, false), Act::NONE, false);
         m.SetInputs({r.input});
         m.SetOutputs({r.conv});
     }},
    {"ResizeReadTwiceThenPointwise",
     // The resized image is an output too, so the convolution stays after the resize.
     [](TestModelBuilder& m) {
         const ResizedPointwise r = ResizeThenPointwise(m, {1, 3, 4, 6}, {6, 8}, 7, ResizeOptions(false, false), Act::RELU6, false);
         m.SetInputs({r.input});
         m.SetOutputs({r.conv, r.resized});
     }},
    {"ReshapeConcatenateThenLogistic",
     // The concatenation runs outside XNNPACK; its result feeds a later XNNPACK operator.
     [](TestModelBuilder& m) {
         const int a = m.AddTensor({1, 4, 4, 2}, "a");
         const int b = m.AddTensor({1, 2, 2, 2}, "b");
         // One shape constant serves both reshapes, with -1 worked out from the element count: 32
         // values give [1, 16, 2] and 8 values give [1, 4, 2]. Joined along axis 1 they make 20
         // rows.
         const int shape = m.AddIntConstant({3}, {1, -1, 2});
         const int ra = m.AddTensor({1, 16, 2}, "ra");
         const int rb = m.AddTensor({1, 4, 2}, "rb");
         const int joined = m.AddTensor({1, 20, 2}, "joined");
         const int y = m.AddTensor({1, 20, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::RESHAPE, {a, shape}, {ra});
         m.AddOperator(fb::BuiltinOperator::RESHAPE, {b, shape}, {rb});
         m.AddOperator(fb::BuiltinOperator::CONCATENATION, {ra, rb}, {joined}, fb::BuiltinOptions::ConcatenationOptions,
                       ConcatOptions(1));
         m.AddOperator(fb::BuiltinOperator::LOGISTIC, {joined}, {y});
         m.SetInputs({a, b});
         // The joined tensor is both an output and the input of the LOGISTIC, so it has to survive
         // being handed from one executor to the other.
         m.SetOutputs({y, joined});
     }},
    {"ConcatenateLastAxisWithConstant",
     [](TestModelBuilder& m) {
         // Joining on the last axis interleaves the data: each output row is two values of a
         // followed by one of the constant. The batch misuse test relies on the name 'a' and on
         // the leading extent of 2.
         const int a = m.AddTensor({2, 3, 2}, "a");
         const int c = m.AddConstant({2, 3, 1}, Pattern(6, 5));
         const int y = m.AddTensor({2, 3, 3}, "y");
         m.AddOperator(fb::BuiltinOperator::CONCATENATION, {a, c}, {y}, fb::BuiltinOptions::ConcatenationOptions,
                       ConcatOptions(-1));
         m.SetInputs({a});
         m.SetOutputs({y});
     }},
    {"MeanFullyConnectedLogisticHead",
     [](TestModelBuilder& m) {
         // Later tests use this case as their ordinary model. They check the names x, y and
         // logits, the input of 5 * 6 * 8 = 240 values, the 3 output values and the output order
         // literally, so a change here has to be carried over to them.
         const int x = m.AddTensor({1, 5, 6, 8}, "x");
         const int axes = m.AddIntConstant({2}, {1, 2});
         const int pooled = m.AddTensor({1, 8}, "pooled");
         const int w = m.AddConstant({3, 8}, Pattern(24, 6));
         const int b = m.AddConstant({3}, Pattern(3, 7));
         const int logits = m.AddTensor({1, 3}, "logits");
         const int y = m.AddTensor({1, 3}, "y");
         m.AddOperator(fb::BuiltinOperator::MEAN, {x, axes}, {pooled}, fb::BuiltinOptions::ReducerOptions,
                       ReducerOptions(false));
         m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {pooled, w, b}, {logits},
                       fb::BuiltinOptions::FullyConnectedOptions, FullyConnectedOptions(Act::NONE));
         m.AddOperator(fb::BuiltinOperator::LOGISTIC, {logits}, {y});
         m.SetInputs({x});
         m.SetOutputs({y, logits});
     }},
    {"MeanKeepDims",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 3, 4, 5}, "x");
         // The axes are listed in descending order on purpose of the case: they name a set, so {2,
         // 1} must average over rows and columns just as {1, 2} does.
         const int axes = m.AddIntConstant({2}, {2, 1});
         const int y = m.AddTensor({1, 1, 1, 5}, "y");
         m.AddOperator(fb::BuiltinOperator::MEAN, {x, axes}, {y}, fb::BuiltinOptions::ReducerOptions, ReducerOptions(true));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"FullyConnectedFrom4DRelu",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 2, 2, 3}, "x");
         // The input is flattened to 2 * 2 * 3 = 12 values in storage order, which is why the
         // weights have a depth of 12 rather than 3.
         const int w = m.AddConstant({5, 12}, Pattern(60, 8));
         const int y = m.AddTensor({1, 5}, "y");
         m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {x, w, -1}, {y}, fb::BuiltinOptions::FullyConnectedOptions,
                       FullyConnectedOptions(Act::RELU));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"PointwiseDepthwisePointwiseWithUnreadChannels",
     // The channels the last convolution has only zero weights for are computed by none of the
     // three (our kernels: a 5x5 depthwise convolution).
     [](TestModelBuilder& m) { ExpandMixProject(m, 5, 1, 24, kUnreadOf24); }},
    {"PointwiseDepthwiseStride2PointwiseWithUnreadChannels",
     // The same around XNNPACK's 3x3 depthwise convolution at stride 2.
     [](TestModelBuilder& m) { ExpandMixProject(m, 3, 2, 40, kUnreadOf40); }},
    {"PointwiseDepthwiseMeanIntoTwoHeadsWithUnreadChannels",
     // Through the MEAN to the FULLY_CONNECTEDs (XNNPACK's) that read it.
     [](TestModelBuilder& m) { ExpandMixPoolHeads(m, kUnreadByHeads); }},
    {"Float16WeightsDequantized",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 4, 4, 2}, "x");
         std::vector<std::uint16_t> half;
         // Bit patterns climbing in equal steps from a positive half float give growing positive
         // values, so one entry is replaced to bring in a negative weight.
         for (int i = 0; i < 3 * 2; ++i) half.push_back(static_cast<std::uint16_t>(0x3000 + 0x0123 * i));
         half[5] = 0xB800;  // -0.5
         const int w16 = m.AddHalfConstant({3, 1, 1, 2}, half);
         const int w = m.AddTensor({3, 1, 1, 2}, "w");
         const int y = m.AddTensor({1, 4, 4, 3}, "y");
         // The DEQUANTIZE has a constant input, so w can serve as the convolution's weights
         // although an operator writes it.
         m.AddOperator(fb::BuiltinOperator::DEQUANTIZE, {w16}, {w});
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w, -1}, {y}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::VALID, 1, Act::NONE));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
};

class OperatorTest : public ::testing::TestWithParam<OpCase> {};

// The reference result is computed once and both thread counts are held to it. The tolerance is
// there because the interpreter's kernels need not add the products in the same order as the
// reference.
TEST_P(OperatorTest, MatchesReferenceKernels) {
    TestModelBuilder builder;
    GetParam().build(builder);
    const auto model = builder.Finish();
    const auto inputs = InputsFor(model);
    const auto expected = RunReference(model, inputs);
    for (int threads : {1, 4}) {
        const auto actual = RunInterpreter(model, inputs, threads);
        // ASSERT rather than EXPECT: after a size mismatch the indexing below could run past the
        // end of the shorter vector.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t o = 0; o < expected.size(); ++o) {
            ASSERT_EQ(actual[o].size(), expected[o].size()) << "output " << o;
            for (size_t i = 0; i < expected[o].size(); ++i)
                ASSERT_NEAR(actual[o][i], expected[o][i], 1e-5) << threads << " threads, output " << o << " element " << i;
        }
    }
}

// Batches: every item of one Invoke equals a run of that item alone, bit for bit.
std::vector<std::uint8_t> HeadModel();

// Builds a fresh copy of the named case. An unknown name records a failure but does not stop the
// caller, which gets an empty vector; the Interpreter refuses that with an exception, so a caller
// that loops over names should test for it first.
std::vector<std::uint8_t> BuildCase(const std::string& name) {
    for (const OpCase& c : kOpCases) {
        if (c.name != name) continue;
        TestModelBuilder builder;
        c.build(builder);
        return builder.Finish();
    }
    ADD_FAILURE() << "no operator case " << name;
    return {};
}

// Gives each batch item its own data by spacing the seeds 31 apart: item 0 uses 7, 8, ... as
// InputsFor does, item 1 uses 38, 39, and so on. The callers rely on getting the same data again
// for the same item number.
std::vector<std::vector<float>> ItemInputs(const std::vector<std::uint8_t>& model, unsigned item) {
    Interpreter interpreter(model);
    std::vector<std::vector<float>> inputs;
    for (int i = 0; i < interpreter.GetInputTensorCount(); ++i)
        inputs.push_back(Pattern(Count(interpreter.GetInputTensorInfo(i).shape), 31 * item + 7 + i));
    return inputs;
}

TEST(InterpreterBatch, EveryItemEqualsItsOwnRun) {
    // Concatenation with reshapes, the pooled fully-connected head, convolutions on the worker
    // threads and the host ADD; the batch is run twice, the second time with fewer items.
    for (const char* name : {"ReshapeConcatenateThenLogistic", "MeanFullyConnectedLogisticHead", "Conv2DSameStride2Relu6",
                             "DepthwiseSameStride2Multiplier2", "AddOfOneShapeReadTwiceThenConv",
                             "AddOfOneShapeClampedThenPRelu", "PRelu", "ResizeBilinearHalfPixel", "FullyConnectedFrom4DRelu",
                             "PadSpatialAndChannels", "PooledChannelsPaddedThenAddedAndPRelu",
                             "RowsAndColumnsPaddedThenDepthwiseStride2", "PaddedImageReadTwiceThenConvAndPointwise",
                             "Depthwise5x5SameOn37ChannelsThenPointwise", "PointwiseThenResidualAddAndPRelu",
                             "PointwiseThenChannelPaddedShortcutAdd", "PointwiseReadTwiceThenAdd",
                             "RowsAndColumnsPaddedThenFewChannelConvStride2AndPRelu", "FewChannelConv7x7SameReadTwiceThenPRelu",
                             "ResizeThenPointwiseClampedThenAdd"}) {
        // Adds the case name to the failures reported in this round of the loop, as the messages
        // below give only item and output.
        SCOPED_TRACE(name);
        const auto model = BuildCase(name);
        // BuildCase has already recorded the failure, so the remaining names can still be checked.
        if (model.empty()) continue;
        InterpreterOptions options;
        options.threads = 4;
        Interpreter interpreter(model, options);
        // The limit must be set before AllocateTensors; a later change is refused.
        interpreter.SetMaxBatchSize(3);
        EXPECT_EQ(interpreter.MaxBatchSize(), 3);
        interpreter.AllocateTensors();
        // Running 2 items after 3 on the same interpreter shows that Invoke accepts fewer items
        // than the limit and that nothing of the larger batch leaks into the smaller one.
        for (int items : {3, 2}) {
            for (int item = 0; item < items; ++item) {
                // Adding the batch size shifts the data between the rounds: the first uses item
                // numbers 3, 4, 5 and the second 2, 3. Each position thus gets new input, and a
                // stale one would be noticed.
                const auto inputs = ItemInputs(model, static_cast<unsigned>(item + items));
                for (size_t i = 0; i < inputs.size(); ++i) interpreter.SetInputTensorData(static_cast<int>(i), item, inputs[i]);
            }
            interpreter.Invoke(items);
            for (int item = 0; item < items; ++item) {
                // The lone run uses the same thread count as the batched one, so the comparison
                // below can ask for exact equality instead of a tolerance.
                const auto alone = RunInterpreter(model, ItemInputs(model, static_cast<unsigned>(item + items)), 4);
                for (size_t o = 0; o < alone.size(); ++o) {
                    std::vector<float> batched(alone[o].size());
                    interpreter.GetOutputTensorData(static_cast<int>(o), item, batched);
                    EXPECT_EQ(batched, alone[o]) << items << " items, item " << item << ", output " << o;
                }
            }
        }
    }
}

TEST(InterpreterBatch, MisuseAndModelsWithoutABatchDimensionAreErrorsThatNameThem) {
    // Turns the thrown error into its text so that one line can check it. Any other type of
    // exception passes through and fails the test.
    auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const InterpreterError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    {
        // [2, 3, 2] holds two rows, not one item.
        Interpreter interpreter(BuildCase("ConcatenateLastAxisWithConstant"));
        // The message has to name the input whose leading extent is not 1, here 'a'.
        const std::string error = message([&] { interpreter.SetMaxBatchSize(2); });
        EXPECT_NE(error.find("'a'"), std::string::npos) << error;
        EXPECT_NE(error.find("cannot run a batch"), std::string::npos) << error;
        // A refused call leaves the limit as it was. A limit of 1 asks for no batching, so even
        // this model accepts it.
        EXPECT_EQ(interpreter.MaxBatchSize(), 1);
        EXPECT_EQ(message([&] { interpreter.SetMaxBatchSize(1); }), "no error");
    }
    Interpreter interpreter(HeadModel());
    EXPECT_NE(message([&] { interpreter.SetMaxBatchSize(0); }).find("outside"), std::string::npos);
    interpreter.SetMaxBatchSize(2);
    interpreter.AllocateTensors();
    EXPECT_NE(message([&] { interpreter.SetMaxBatchSize(3); }).find("after AllocateTensors"), std::string::npos);
    // These are the sizes of a single item, 240 values in and 3 out; data is passed item by item
    // whatever the batch limit.
    std::vector<float> input(5 * 6 * 8), output(3);
    EXPECT_NE(message([&] { interpreter.Invoke(3); }).find("1 to 2"), std::string::npos);
    EXPECT_NE(message([&] { interpreter.Invoke(0); }).find("1 to 2"), std::string::npos);
    // Items count from 0, so with a limit of 2 the first bad index is 2. A negative index must be
    // caught as well, not wrapped to a large one.
    EXPECT_NE(message([&] { interpreter.SetInputTensorData(0, 2, input); }).find("item 2"), std::string::npos);
    EXPECT_NE(message([&] { interpreter.GetOutputTensorData(0, -1, output); }).find("item -1"), std::string::npos);
    // Valid calls still work after the refused ones. Item 0 has been given no data at this point,
    // and Invoke accepts that.
    EXPECT_EQ(message([&] { interpreter.SetInputTensorData(0, 1, input); }), "no error");
    EXPECT_EQ(message([&] { interpreter.Invoke(2); }), "no error");
}

// The lambda takes the test suffix from the case, so a single one can be run with a filter such as
// Operators/OperatorTest.MatchesReferenceKernels/PRelu.
INSTANTIATE_TEST_SUITE_P(Operators, OperatorTest, ::testing::ValuesIn(kOpCases),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Known values, so the reference kernels themselves are pinned down.

TEST(InterpreterValues, SamePaddingPutsTheSmallerHalfFirst) {
    // 4x4 ones, 3x3 ones kernel, stride 2: one row and column of padding, after the data.
    TestModelBuilder m;
    const int x = m.AddTensor({1, 4, 4, 1}, "x");
    // With weights of 1 and inputs of 1, each output simply counts the data pixels under its
    // window, which makes the position of the padding visible.
    const int w = m.AddConstant({1, 3, 3, 1}, std::vector<float>(9, 1.0f));
    const int y = m.AddTensor({1, 2, 2, 1}, "y");
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w}, {y}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(fb::Padding::SAME, 2, Act::NONE));
    m.SetInputs({x});
    m.SetOutputs({y});
    const auto model = m.Finish();
    const std::vector<std::vector<float>> inputs{std::vector<float>(16, 1.0f)};
    // The padding needed is (2 - 1) * 2 + 3 - 4 = 1, split into 0 before and 1 after. The first
    // window covers 3 x 3 pixels, the ones at the right and lower edges 6 and the corner 4.
    // Padding placed before the data would give 4, 6, 6, 9.
    const std::vector<float> expected{9, 6, 6, 4};
    EXPECT_EQ(RunInterpreter(model, inputs)[0], expected);
    EXPECT_EQ(RunReference(model, inputs)[0], expected);
}

TEST(InterpreterValues, ResizeBilinearSamplingModes) {
    struct Case {
        bool alignCorners, halfPixel;
        std::vector<float> expected;
    };
    // The input is the pair 0, 1, so each result equals its sampling position clamped to 0..1.
    // Half-pixel positions are -0.25, 0.25, 0.75 and 1.25, legacy ones 0, 0.5, 1 and 1.5, and
    // aligned corners give i / 3.
    const std::vector<Case> cases = {
        {false, true, {0.0f, 0.25f, 0.75f, 1.0f}},
        {false, false, {0.0f, 0.5f, 1.0f, 1.0f}},
        {true, false, {0.0f, 1.0f / 3, 2.0f / 3, 1.0f}},
    };
    for (const auto& c : cases) {
        TestModelBuilder m;
        const int x = m.AddTensor({1, 1, 2, 1}, "x");
        const int size = m.AddIntConstant({2}, {1, 4});
        const int y = m.AddTensor({1, 1, 4, 1}, "y");
        m.AddOperator(fb::BuiltinOperator::RESIZE_BILINEAR, {x, size}, {y}, fb::BuiltinOptions::ResizeBilinearOptions,
                      ResizeOptions(c.alignCorners, c.halfPixel));
        m.SetInputs({x});
        m.SetOutputs({y});
        const auto model = m.Finish();
        const std::vector<std::vector<float>> inputs{{0.0f, 1.0f}};
        // Interpreter and reference are both held to the numbers worked out by hand, so an error
        // that the two had in common would not go unnoticed.
        for (const auto& result : {RunInterpreter(model, inputs)[0], RunReference(model, inputs)[0]})
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(result[i], c.expected[i], 1e-6) << "align " << c.alignCorners << " half " << c.halfPixel;
    }
}

TEST(InterpreterValues, Float16ConstantsAreConvertedExactly) {
    // 1x1 convolution of a single 1 returns the weights themselves.
    const std::vector<std::uint16_t> half{0x3C00, 0xC000, 0x3555, 0x0001, 0x7BFF, 0x8000};
    // In order these are one, minus two, the half nearest to 1/3, the smallest subnormal (2 to the
    // power -24), the largest finite half and negative zero. A float holds each of them exactly,
    // so no tolerance is needed.
    const std::vector<float> expected{1.0f, -2.0f, 0.333251953125f, 5.9604644775390625e-8f, 65504.0f, -0.0f};
    TestModelBuilder m;
    const int x = m.AddTensor({1, 1, 1, 1}, "x");
    const int w16 = m.AddHalfConstant({6, 1, 1, 1}, half);
    const int w = m.AddTensor({6, 1, 1, 1}, "w");
    const int y = m.AddTensor({1, 1, 1, 6}, "y");
    m.AddOperator(fb::BuiltinOperator::DEQUANTIZE, {w16}, {w});
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w}, {y}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(fb::Padding::VALID, 1, Act::NONE));
    m.SetInputs({x});
    m.SetOutputs({y});
    EXPECT_EQ(RunInterpreter(m.Finish(), {{1.0f}})[0], expected);
}

// ---------------------------------------------------------------------------------------------
// Tensor information, options, threads.

std::vector<std::uint8_t> HeadModel() {
    TestModelBuilder builder;
    // The entry is found by its name, so renaming it in the table means changing this line too.
    for (const auto& c : kOpCases)
        if (c.name == "MeanFullyConnectedLogisticHead") c.build(builder);
    return builder.Finish();
}

TEST(InterpreterInfo, DescribesInputsAndOutputs) {
    // Tensor counts, names and shapes can be read straight after construction, without
    // AllocateTensors.
    Interpreter interpreter(HeadModel());
    ASSERT_EQ(interpreter.GetInputTensorCount(), 1);
    ASSERT_EQ(interpreter.GetOutputTensorCount(), 2);
    const TensorInfo input = interpreter.GetInputTensorInfo(0);
    EXPECT_EQ(input.name, "x");
    EXPECT_EQ(input.type, TensorType::Float32);
    EXPECT_EQ(input.shape, (std::vector<int>{1, 5, 6, 8}));
    EXPECT_EQ(input.ToString(), "name: x, type: Float32, shape: [1, 5, 6, 8]");
    EXPECT_EQ(interpreter.GetOutputTensorInfo(1).name, "logits");
    EXPECT_EQ(interpreter.GetOutputTensorInfo(1).shape, (std::vector<int>{1, 3}));
    // Both ends of the range are tried: an index equal to the count, and a negative one.
    EXPECT_THROW(interpreter.GetInputTensorInfo(1), InterpreterError);
    EXPECT_THROW(interpreter.GetOutputTensorInfo(-1), InterpreterError);
}

TEST(InterpreterInfo, TensorTypeNames) {
    EXPECT_STREQ(TensorTypeName(TensorType::Int8), "Int8");
    EXPECT_STREQ(TensorTypeName(TensorType::Float16), "Float16");
    // A value outside the enumeration still yields a readable string, so the name can go into an
    // error message without a check beforehand.
    EXPECT_STREQ(TensorTypeName(static_cast<TensorType>(99)), "Unknown");
}

TEST(InterpreterOptionsTest, DelegatesAreRecordedAndLogThatTheCpuRuns) {
    std::vector<std::string> lines;
    // The sink refers to the local vector, so it must be removed before that vector goes away. The
    // line arrives as a view and is copied into a string, because it is read after the call has
    // returned.
    const int sink = engine::Log::AddSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    InterpreterOptions options;
    options.AddGpuDelegate();
    options.SetUseNNAPI(true);
    options.AddHexagonDelegate();
    // Removed before the interpreter below is built, so that anything it logs does not add to the
    // three lines counted here.
    engine::Log::RemoveSink(sink);
    EXPECT_TRUE(options.HasGpuDelegate());
    EXPECT_TRUE(options.UseNNAPI());
    EXPECT_TRUE(options.HasHexagonDelegate());
    // The count is asserted first because the next checks index the lines. Their order follows the
    // three requests above.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("GPU"), std::string::npos);
    EXPECT_NE(lines[1].find("NNAPI"), std::string::npos);
    EXPECT_NE(lines[2].find("Hexagon"), std::string::npos);
    for (const auto& line : lines) EXPECT_NE(line.find("the CPU runs instead"), std::string::npos) << line;

    // A model still runs with every delegate asked for.
    Interpreter interpreter(HeadModel(), options);
    interpreter.AllocateTensors();
    interpreter.Invoke();
}

TEST(InterpreterOptionsTest, ThreadCountIsAtLeastOne) {
    InterpreterOptions options;
    // A count of 0 is raised to 1 instead of being refused.
    options.threads = 0;
    EXPECT_EQ(Interpreter(HeadModel(), options).ThreadCount(), 1);
    options.threads = 4;
    EXPECT_EQ(Interpreter(HeadModel(), options).ThreadCount(), 4);
}

TEST(InterpreterOptionsTest, FourThreadsGiveTheSameResultsAsOne) {
    TestModelBuilder builder;
    // Eight input channels keep this 3 x 3 convolution on XNNPACK, as the step-plan tests show for
    // more than four, so what is compared here is XNNPACK's own division of the work among
    // threads.
    Conv(builder, {1, 32, 32, 8}, 16, 3, fb::Padding::SAME, 1, Act::RELU, true);
    const auto model = builder.Finish();
    const auto inputs = InputsFor(model);
    const auto one = RunInterpreter(model, inputs, 1)[0];
    const auto four = RunInterpreter(model, inputs, 4)[0];
    ASSERT_EQ(one.size(), four.size());
    for (size_t i = 0; i < one.size(); ++i) ASSERT_NEAR(one[i], four[i], 1e-5) << i;
}

TEST(InterpreterCalls, InvokeRunsAgainOnNewInput) {
    const auto model = HeadModel();
    Interpreter interpreter(model);
    interpreter.AllocateTensors();
    interpreter.AllocateTensors();  // idempotent
    std::vector<float> out(3);
    // One interpreter takes both inputs in turn, so a result left over from the first would
    // disagree with the reference for the second.
    for (unsigned seed : {1u, 2u}) {
        const auto input = Pattern(5 * 6 * 8, seed);
        interpreter.SetInputTensorData(0, input);
        interpreter.Invoke();
        interpreter.GetOutputTensorData(0, out);
        const auto expected = RunReference(model, {input})[0];
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(out[i], expected[i], 1e-5);
    }
}

TEST(InterpreterCalls, MisuseIsAnErrorThatNamesIt) {
    Interpreter interpreter(HeadModel());
    std::vector<float> input(5 * 6 * 8), output(3);
    auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const InterpreterError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // Invoke and SetInputTensorData are both refused until AllocateTensors has run, and the
    // message has to say so.
    EXPECT_NE(message([&] { interpreter.Invoke(); }).find("before AllocateTensors"), std::string::npos);
    EXPECT_NE(message([&] { interpreter.SetInputTensorData(0, input); }).find("before AllocateTensors"), std::string::npos);
    interpreter.AllocateTensors();
    // Seven values are offered where the model wants 5 * 6 * 8 = 240; the error must name the
    // tensor and the expected count.
    const std::string wrongSize = message([&] { interpreter.SetInputTensorData(0, std::vector<float>(7)); });
    EXPECT_NE(wrongSize.find("'x'"), std::string::npos) << wrongSize;
    EXPECT_NE(wrongSize.find("240"), std::string::npos) << wrongSize;
    EXPECT_NE(message([&] { interpreter.SetInputTensorData(1, input); }).find("out of range"), std::string::npos);
    std::vector<float> tooSmall(2);
    EXPECT_NE(message([&] { interpreter.GetOutputTensorData(0, tooSmall); }).find("'y'"), std::string::npos);
    // Reading an output after AllocateTensors but before a successful Invoke is allowed. Only the
    // size of the buffer was at fault in the call above.
    EXPECT_EQ(message([&] { interpreter.GetOutputTensorData(0, output); }), "no error");
}


// ---------------------------------------------------------------------------------------------
// Sparse constants are expanded at load: a model with sparse weights computes exactly what the
// same model with those weights stored dense computes.

std::vector<float> WithZeros(size_t n, unsigned seed) {
    // As 7 leaves a remainder of 1 when divided by 3, entry i survives when i + seed is a multiple
    // of 3. With seed 3 that is 0, 3, 6 and so on, so rows of 6 keep at most columns 0 and 3.
    std::vector<float> values = Pattern(n, seed);
    for (size_t i = 0; i < n; ++i)
        if ((i * 7 + seed) % 3 != 0) values[i] = 0.0f;  // about two in three pruned
    return values;
}

std::vector<std::uint8_t> Uint8Bytes(const std::vector<float>& values) {
    std::vector<std::uint8_t> bytes(values.size() * 4);
    // Copies the floats in the host's byte order. Model buffers are little-endian, so this matches
    // them on a little-endian host.
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

std::uint16_t HalfOf(float value) {
    // Exact for the values used: multiples of 1/256 in (-1, 1).
    if (value == 0.0f) return 0;
    const std::uint16_t sign = value < 0 ? 0x8000 : 0;
    float magnitude = std::abs(value);
    // Doubles the magnitude until it reaches 1, counting the doublings as a negative exponent. For
    // 0.375 that takes two, giving 1.5 and exponent -2; the mantissa is 0.5 * 1024 = 512 and the
    // exponent field 13, which makes 0x3600.
    int exponent = 0;
    while (magnitude < 1.0f) magnitude *= 2.0f, --exponent;
    // A multiple of 1/256 below 1 has at most 8 significant bits, so it fits the 10-bit mantissa
    // and lround has nothing to round. The smallest, 1/256, has exponent -8 and field 7, so
    // subnormals do not arise.
    const auto mantissa = static_cast<std::uint16_t>(std::lround((magnitude - 1.0f) * 1024.0f));
    return static_cast<std::uint16_t>(sign | ((exponent + 15) << 10) | mantissa);
}

// One model in two encodings. Both forms must declare the same inputs in the same order and shape,
// because the data made for the dense model is fed to the sparse one as well.
struct SparseCase {
    std::string name;
    // Builds the model with the weights given dense (false) or sparse (true).
    std::function<void(TestModelBuilder&, bool sparse)> build;
};

void PrintTo(const SparseCase& c, std::ostream* os) { *os << c.name; }

// Adds a 1x1 convolution whose 4 x 6 weights are stored dense, sparse in float32 or sparse in
// float16. `half` has an effect only together with `sparse`.
void SparseConv(TestModelBuilder& m, bool sparse, bool half) {
    const int x = m.AddTensor({1, 5, 5, 6}, "x");
    std::vector<float> weights = WithZeros(4 * 6, 3);
    // Rounding to multiples of 1/256 makes the conversion to float16 lossless. It is applied to
    // the dense form too, so all forms hold equal weights and their results can be compared
    // exactly.
    for (float& w : weights) w = std::round(w * 256.0f) / 256.0f;
    int w;
    if (!sparse) {
        w = m.AddConstant({4, 1, 1, 6}, weights, "w");
    } else {
        const int stored = m.AddCsrConstant({4, 1, 1, 6}, weights, "w_sparse");
        int source = stored;
        if (half) {
            // The converter's form: sparse float16, DENSIFY, then DEQUANTIZE.
            TestModelBuilder::Sparsity sparsity;
            sparsity.traversalOrder = {0, 1, 2, 3};
            // Only the last dimension is compressed; the three before it, 4 x 1 x 1, are walked in
            // full and so act as the rows. The segment list starts with 0, and each row then adds
            // its end, which makes one entry more than there are rows.
            sparsity.levels = {TestModelBuilder::SparseLevel::Dense(4), TestModelBuilder::SparseLevel::Dense(1),
                               TestModelBuilder::SparseLevel::Dense(1), TestModelBuilder::SparseLevel::Csr({0}, {})};
            std::vector<std::uint8_t> bytes;
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 6; ++c) {
                    const float v = weights[r * 6 + c];
                    // Skips pruned weights and also those that the rounding above turned into 0,
                    // so indices and values stay paired one to one.
                    if (v == 0.0f) continue;
                    const std::uint16_t h = HalfOf(v);
                    // The low byte goes first, as the model's buffers are little-endian.
                    bytes.push_back(static_cast<std::uint8_t>(h & 0xff));
                    bytes.push_back(static_cast<std::uint8_t>(h >> 8));
                    sparsity.levels[3].indices.push_back(static_cast<std::uint8_t>(c));
                }
                // Written after every row, even an empty one, whose start and end are then equal.
                // If each row keeps columns 0 and 3, the segments become 0, 2, 4, 6, 8.
                sparsity.levels[3].segments.push_back(static_cast<std::uint8_t>(sparsity.levels[3].indices.size()));
            }
            source = m.AddSparseConstant({4, 1, 1, 6}, fb::TensorType::FLOAT16, bytes, sparsity, "w_half_sparse");
            // DEQUANTIZE is refused on a computed tensor, so this case works only if the result of
            // a DENSIFY still counts as a constant.
            const int dense16 = m.AddTensor({4, 1, 1, 6}, "w_half", fb::TensorType::FLOAT16);
            m.AddOperator(fb::BuiltinOperator::DENSIFY, {source}, {dense16});
            w = m.AddTensor({4, 1, 1, 6}, "w");
            m.AddOperator(fb::BuiltinOperator::DEQUANTIZE, {dense16}, {w});
        } else {
            w = m.AddTensor({4, 1, 1, 6}, "w");
            m.AddOperator(fb::BuiltinOperator::DENSIFY, {source}, {w});
        }
    }
    const int y = m.AddTensor({1, 5, 5, 4}, "y");
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w}, {y}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(fb::Padding::VALID, 1, Act::NONE));
    m.SetInputs({x});
    m.SetOutputs({y});
}

// FULLY_CONNECTED weights [units, depth] stored with the given sparsity; `stored` lists the
// non-zero weights in traversal order and `dense` is what they expand to.
void SparseFullyConnected(TestModelBuilder& m, bool sparse, std::vector<int> shape, std::vector<float> dense,
                          std::vector<float> stored, TestModelBuilder::Sparsity sparsity) {
    // The input has two rows of shape[1] values each, so each unit's weights are used on more than
    // one row.
    const int x = m.AddTensor({2, shape[1]}, "x");
    int w;
    if (sparse) {
        // `stored` is used here and `dense` only in the other branch. Nothing compares the two
        // lists, so a new case has to keep them in agreement by hand.
        const int source = m.AddSparseConstant(shape, fb::TensorType::FLOAT32, Uint8Bytes(stored), sparsity, "w_sparse");
        w = m.AddTensor(shape, "w");
        m.AddOperator(fb::BuiltinOperator::DENSIFY, {source}, {w});
    } else {
        w = m.AddConstant(shape, dense, "w");
    }
    const int y = m.AddTensor({2, shape[0]}, "y");
    // No options table is given, so the operator runs with the defaults and has no activation.
    m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {x, w, -1}, {y});
    m.SetInputs({x});
    m.SetOutputs({y});
}

using Level = TestModelBuilder::SparseLevel;

// A sparsity is written as the traversal order, the dimensions cut into blocks, and one level per
// traversed dimension. In segments {0, 1, 1, 3} row 0 owns entry 0, row 1 nothing and row 2
// entries 1 and 2. In the block case the added dimension 2 runs inside a block, so block 1 covers
// columns 2 and 3.
const std::vector<SparseCase> kSparseCases = {
    {"CompressedRowsFloat32", [](TestModelBuilder& m, bool sparse) { SparseConv(m, sparse, false); }},
    {"CompressedRowsFloat16ThenDequantize", [](TestModelBuilder& m, bool sparse) { SparseConv(m, sparse, true); }},
    {"BlocksOfTwoColumns",
     [](TestModelBuilder& m, bool sparse) {
         // 3 x 4 in blocks of 1 x 2: row 0 keeps block 1, row 1 none, row 2 blocks 0 and 1.
         SparseFullyConnected(m, sparse, {3, 4}, {0, 0, 1, 2, 0, 0, 0, 0, 3, 4, 5, -6}, {1, 2, 3, 4, 5, -6},
                              {{0, 1, 2}, {1}, {Level::Dense(3), Level::Csr({0, 1, 1, 3}, {1, 0, 1}), Level::Dense(2)}});
     }},
    {"ColumnMajorTraversal",
     [](TestModelBuilder& m, bool sparse) {
         // 2 x 3 walked column by column: column 0 holds row 1, column 1 none, column 2 rows 0 and 1.
         SparseFullyConnected(m, sparse, {2, 3}, {0, 0, 7, 8, 0, 9}, {8, 7, 9},
                              {{1, 0}, {}, {Level::Dense(3), Level::Csr({0, 1, 1, 3}, {1, 0, 1})}});
     }},
};

class SparseTest : public ::testing::TestWithParam<SparseCase> {};

TEST_P(SparseTest, ComputesWhatTheDenseModelComputes) {
    TestModelBuilder dense, sparse;
    GetParam().build(dense, false);
    GetParam().build(sparse, true);
    const auto denseModel = dense.Finish();
    const auto sparseModel = sparse.Finish();
    // One set of data, made from the dense model, goes to both models; any difference must then
    // come from the weights.
    const auto inputs = InputsFor(denseModel);
    const auto expected = RunInterpreter(denseModel, inputs);
    const auto actual = RunInterpreter(sparseModel, inputs);
    // No tolerance is allowed: once expanded, the weights are the same floats and run through the
    // same kernels.
    EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(Encodings, SparseTest, ::testing::ValuesIn(kSparseCases),
                         [](const auto& info) { return info.param.name; });

TEST(InterpreterGraph, AnOperatorWhoseResultNobodyReadsIsDropped) {
    // A damaged tensor index can leave an operator writing a tensor that is neither read nor a
    // model output; it must not reach the executor (which aborts on such a value).
    TestModelBuilder m;
    const int a = m.AddTensor({1, 4, 4, 3}, "a");
    const int b = m.AddTensor({1, 4, 4, 3}, "b");
    const int unused = m.AddTensor({1, 4, 4, 3}, "unused");
    const int unusedToo = m.AddTensor({1, 4, 4, 3}, "unused_too");
    const int y = m.AddTensor({1, 4, 4, 3}, "y");
    m.AddOperator(fb::BuiltinOperator::ADD, {a, b}, {unused}, fb::BuiltinOptions::AddOptions, AddOptions(Act::NONE));
    // This reads the first unused sum but nobody reads its own result. Dropping has to work
    // backwards from the outputs: the ADD above becomes useless only once this operator is seen to
    // be.
    m.AddOperator(fb::BuiltinOperator::LOGISTIC, {unused}, {unusedToo});
    m.AddOperator(fb::BuiltinOperator::ADD, {a, b}, {y}, fb::BuiltinOptions::AddOptions, AddOptions(Act::RELU));
    m.SetInputs({a, b});
    m.SetOutputs({y});
    const auto model = m.Finish();
    const auto inputs = InputsFor(model);
    const auto outputs = RunInterpreter(model, inputs, 2);
    ASSERT_EQ(outputs.size(), 1u);
    // The surviving ADD has the same operands as the dropped one but a RELU, so the expected value
    // is worked out directly: inputs of 0.5 and -0.75 give 0.
    for (size_t i = 0; i < outputs[0].size(); ++i)
        ASSERT_FLOAT_EQ(outputs[0][i], std::max(0.0f, inputs[0][i] + inputs[1][i])) << i;
}

// Two heads on one trunk: y = relu(a + b), z = logistic(y), w = logistic(a + b).
std::vector<std::uint8_t> TwoHeadModel() {
    TestModelBuilder m;
    const int a = m.AddTensor({1, 2, 2, 3}, "a");
    const int b = m.AddTensor({1, 2, 2, 3}, "b");
    const int y = m.AddTensor({1, 2, 2, 3}, "y");
    const int z = m.AddTensor({1, 2, 2, 3}, "z");
    const int sum = m.AddTensor({1, 2, 2, 3}, "sum");
    const int w = m.AddTensor({1, 2, 2, 3}, "w");
    m.AddOperator(fb::BuiltinOperator::ADD, {a, b}, {y}, fb::BuiltinOptions::AddOptions, AddOptions(Act::RELU));
    m.AddOperator(fb::BuiltinOperator::LOGISTIC, {y}, {z});
    // The sum is computed a second time without the RELU, so the branch that ends in w shares no
    // intermediate tensor with y and z and can be dropped as a whole.
    m.AddOperator(fb::BuiltinOperator::ADD, {a, b}, {sum}, fb::BuiltinOptions::AddOptions, AddOptions(Act::NONE));
    m.AddOperator(fb::BuiltinOperator::LOGISTIC, {sum}, {w});
    m.SetInputs({a, b});
    // The later tests refer to these outputs by position: y is 0, z is 1 and w is 2.
    m.SetOutputs({y, z, w});
    return m.Finish();
}

// Gives the message of the InterpreterError that the call throws, or "no error". Other exceptions
// are left to escape, so a failure of the wrong kind is not mistaken for a refusal.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const InterpreterError& e) {
        return e.what();
    }
    return "no error";
}

TEST(InterpreterCalls, StepTimesNameEachStepAndCountItsWork) {
    // A 1x1 convolution (our kernel) then a LOGISTIC (XNNPACK): two steps.
    TestModelBuilder m;
    const int x = m.AddTensor({1, 4, 5, 6}, "x");
    const int w = m.AddConstant({8, 1, 1, 6}, Pattern(8 * 6, 1));
    const int y = m.AddTensor({1, 4, 5, 8}, "y");
    const int z = m.AddTensor({1, 4, 5, 8}, "z");
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w}, {y}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(fb::Padding::VALID, 1, Act::NONE));
    m.AddOperator(fb::BuiltinOperator::LOGISTIC, {y}, {z});
    m.SetInputs({x});
    m.SetOutputs({z});
    Interpreter interpreter(m.Finish());
    // The steps exist only once AllocateTensors has planned them, so timing cannot be switched on
    // before that.
    EXPECT_NE(ErrorOf([&] { interpreter.SetStepTiming(true); }).find("AllocateTensors"), std::string::npos);
    interpreter.AllocateTensors();
    interpreter.SetInputTensorData(0, Pattern(4 * 5 * 6, 3));
    interpreter.Invoke();
    EXPECT_TRUE(interpreter.StepTimes().empty());  // off until asked
    interpreter.SetStepTiming(true);
    for (int i = 0; i < 3; ++i) interpreter.Invoke();
    const auto steps = interpreter.StepTimes();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].operators, "CONV_2D 1x1");
    EXPECT_EQ(steps[0].runner, "host");
    EXPECT_EQ(steps[0].input, "1x4x5x6");
    EXPECT_EQ(steps[0].output, "1x4x5x8");
    // A multiplication and an addition count as two operations: 4 * 5 positions with 8 outputs of
    // 6 products each make 960 products, hence 1920.
    EXPECT_DOUBLE_EQ(steps[0].flops, 2.0 * 4 * 5 * 8 * 6);
    EXPECT_EQ(steps[1].operators, "LOGISTIC");
    EXPECT_EQ(steps[1].runner, "XNNPACK");
    // Work is not counted for the LOGISTIC, so its figure is 0 even though its time is measured.
    EXPECT_DOUBLE_EQ(steps[1].flops, 0.0);
    for (const auto& step : steps) {
        // Three, not four: the Invoke that ran before timing was switched on is not included.
        EXPECT_EQ(step.invokes, 3);
        EXPECT_GT(step.milliseconds, 0.0);
    }
    // Turned on again, the sums start over; turned off, they stay as they were.
    interpreter.SetStepTiming(true);
    interpreter.Invoke();
    interpreter.SetStepTiming(false);
    interpreter.Invoke();
    // Only the single Invoke between switching on and off counts; the three earlier ones were
    // cleared and the last one ran untimed.
    EXPECT_EQ(interpreter.StepTimes()[0].invokes, 1);
}

// Each planned step as "runner operators input -> output".
std::vector<std::string> PlannedSteps(const std::vector<std::uint8_t>& model) {
    Interpreter interpreter(model);
    interpreter.AllocateTensors();
    // Switching timing on is enough to list the planned steps, so no Invoke and no input data are
    // needed. The text is compared as a whole by the tests below, so the way steps are named is
    // part of what they check.
    interpreter.SetStepTiming(true);
    std::vector<std::string> steps;
    for (const auto& step : interpreter.StepTimes())
        steps.push_back(step.runner + " " + step.operators + " " + step.input + " -> " + step.output);
    return steps;
}

TEST(InterpreterCalls, APointwiseConvolutionAfterAResizeRunsOnTheSmallerImage) {
    // The convolution handles 3 * 4 = 12 pixels instead of 6 * 8 = 48. The swap is valid because a
    // bilinear sample is a weighted average whose weights add up to 1, so mixing channels and
    // adding a bias gives the same value before or after it, rounding aside.
    EXPECT_EQ(PlannedSteps(BuildCase("ResizeThenPointwiseClampedThenAdd")),
              (std::vector<std::string>{"host CONV_2D 1x1 1x3x4x12 -> 1x3x4x21", "XNNPACK RESIZE_BILINEAR 1x3x4x21 -> 1x6x8x21",
                                        "host ADD 1x6x8x21 -> 1x6x8x21"}));
    // Here the resized image with its 6 channels has to be delivered as an output, so the resize
    // must run on the original channels and moving the convolution would save nothing of it.
    EXPECT_EQ(PlannedSteps(BuildCase("ResizeReadTwiceThenPointwise")),
              (std::vector<std::string>{"XNNPACK RESIZE_BILINEAR 1x3x4x6 -> 1x6x8x6", "host CONV_2D 1x1 1x6x8x6 -> 1x6x8x7"}));
}

TEST(InterpreterCalls, FewChannelConvolutionsRunHereWithTheirPadAndTheirOnlyPRelu) {
    // The step reads the 13 x 22 image, not the padded 14 x 23 one, which shows that the PAD was
    // absorbed; it is not mentioned in the name. The "/2" after the kernel is the stride.
    EXPECT_EQ(PlannedSteps(BuildCase("RowsAndColumnsPaddedThenFewChannelConvStride2AndPRelu")),
              std::vector<std::string>{"host CONV_2D 3x3/2 + PRELU 1x13x22x3 -> 1x6x11x27"});
    // The convolution's result is delivered as an output too, so the PRELU appears as a step of
    // its own.
    EXPECT_EQ(PlannedSteps(BuildCase("FewChannelConv7x7SameReadTwiceThenPRelu")),
              (std::vector<std::string>{"host CONV_2D 7x7 1x9x12x4 -> 1x9x12x37", "XNNPACK PRELU 1x9x12x37 -> 1x9x12x37"}));
    // A dilated window, and more than four input channels, stay on XNNPACK.
    EXPECT_EQ(PlannedSteps(BuildCase("Conv2DValidDilated")), std::vector<std::string>{"XNNPACK CONV_2D 3x3 1x8x9x2 -> 1x4x5x3"});
    TestModelBuilder wide;
    // Five input channels are the first count past the limit; the kernel is otherwise an ordinary
    // undilated 3 x 3.
    Conv(wide, {1, 6, 6, 5}, 8, 3, fb::Padding::SAME, 1, Act::NONE, true);
    EXPECT_EQ(PlannedSteps(wide.Finish()), std::vector<std::string>{"XNNPACK CONV_2D 3x3 1x6x6x5 -> 1x6x6x8"});
}

TEST(InterpreterGraph, ChannelsThatOnlyZeroWeightsReadAreNotComputed) {
    auto planned = [](int kernel, int stride, int channels, const std::vector<int>& unread, bool expandedIsOutput) {
        TestModelBuilder m;
        ExpandMixProject(m, kernel, stride, channels, unread, expandedIsOutput);
        return PlannedSteps(m.Finish());
    };
    // The channels kept are those read, rounded up to a whole group of eight: 11 become 16. All
    // three steps must agree on the number, as the output of one is the input of the next.
    EXPECT_EQ(planned(5, 1, 24, kUnreadOf24, false),
              (std::vector<std::string>{"host CONV_2D 1x1 1x6x7x10 -> 1x6x7x16", "host DEPTHWISE_CONV_2D 5x5 1x6x7x16 -> 1x6x7x16",
                                        "host CONV_2D 1x1 1x6x7x16 -> 1x6x7x9"}));
    // 19 channels read are rounded up to 24 of the 40. Stride 2 changes rows and columns only, so
    // the dropping works the same way through it.
    EXPECT_EQ(planned(3, 2, 40, kUnreadOf40, false),
              (std::vector<std::string>{"host CONV_2D 1x1 1x6x7x10 -> 1x6x7x24", "XNNPACK DEPTHWISE_CONV_2D 3x3/2 1x6x7x24 -> 1x3x4x24",
                                        "host CONV_2D 1x1 1x3x4x24 -> 1x3x4x9"}));
    // Kept whole: the first result is also read as a model output; five channels unread of 24
    // leave a whole number of groups of eight read.
    EXPECT_EQ(planned(5, 1, 24, kUnreadOf24, true),
              (std::vector<std::string>{"host CONV_2D 1x1 1x6x7x10 -> 1x6x7x24", "host DEPTHWISE_CONV_2D 5x5 1x6x7x24 -> 1x6x7x24",
                                        "host CONV_2D 1x1 1x6x7x24 -> 1x6x7x9"}));
    // 19 of 24 channels are read, and rounded up to a multiple of eight that is all 24, so
    // dropping would gain nothing.
    EXPECT_EQ(planned(5, 1, 24, {0, 3, 9, 10, 17}, false),
              (std::vector<std::string>{"host CONV_2D 1x1 1x6x7x10 -> 1x6x7x24", "host DEPTHWISE_CONV_2D 5x5 1x6x7x24 -> 1x6x7x24",
                                        "host CONV_2D 1x1 1x6x7x24 -> 1x6x7x9"}));
    // Through a MEAN: the channels both heads leave unread are dropped; none where the MEAN's
    // result is also a model output.
    auto heads = [](bool pooledIsOutput) {
        TestModelBuilder m;
        ExpandMixPoolHeads(m, kUnreadByHeads, pooledIsOutput);
        return PlannedSteps(m.Finish());
    };
    // Head 0 ignores 15 channels and head 1 ignores 13, all of which head 0 ignores too. So 13 are
    // unread by both and 11 are read, which rounds up to 16.
    const auto dropped = heads(false), whole = heads(true);
    // Five operators make three steps: the MEAN and the two FULLY_CONNECTEDs run together as one
    // XNNPACK step.
    ASSERT_EQ(dropped.size(), 3u);
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(dropped[0], "host CONV_2D 1x1 1x6x7x10 -> 1x6x7x16");
    EXPECT_EQ(dropped[1], "host DEPTHWISE_CONV_2D 5x5 1x6x7x16 -> 1x6x7x16");
    EXPECT_EQ(whole[0], "host CONV_2D 1x1 1x6x7x10 -> 1x6x7x24");
    EXPECT_EQ(whole[1], "host DEPTHWISE_CONV_2D 5x5 1x6x7x24 -> 1x6x7x24");
    // Only parts of this text are checked, since the step covers several operators and outputs.
    EXPECT_NE(dropped[2].find("XNNPACK MEAN"), std::string::npos) << dropped[2];
    EXPECT_NE(dropped[2].find("1x6x7x16 -> "), std::string::npos) << dropped[2];
}

TEST(InterpreterCalls, StepTimesNameA1x1ConvolutionOfMostlyZeroWeightsSparse) {
    TestModelBuilder m;
    const int x = m.AddTensor({1, 4, 5, 24}, "x");
    std::vector<float> weights = Pattern(144 * 24, 50);
    // Keeps one weight in four. As 24 is a multiple of 4, each of the 144 outputs keeps the same
    // six input channels, 0, 4, 8, 12, 16 and 20, and three quarters of its weights are zero.
    for (size_t k = 0; k < weights.size(); ++k)
        if (k % 4 != 0) weights[k] = 0.0f;
    const int w = m.AddConstant({144, 1, 1, 24}, weights);
    const int y = m.AddTensor({1, 4, 5, 144}, "y");
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w}, {y}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(fb::Padding::VALID, 1, Act::NONE));
    m.SetInputs({x});
    m.SetOutputs({y});
    const auto model = m.Finish();
#if defined(__x86_64__)
    // The sparse kernel is planned only where the processor offers all three extensions, so the
    // expected step depends on the machine running the test. On other architectures the dense
    // kernel is expected.
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("f16c");
#else
    const bool avx2 = false;
#endif
    EXPECT_EQ(PlannedSteps(model), std::vector<std::string>{avx2 ? "host CONV_2D 1x1 sparse 1x4x5x24 -> 1x4x5x144"
                                                                 : "host CONV_2D 1x1 1x4x5x24 -> 1x4x5x144"});
    const auto inputs = InputsFor(model);
    // Whichever kernel was planned, the result has to agree with the reference, so this part holds
    // on all machines.
    const auto expected = RunReference(model, inputs);
    const auto actual = RunInterpreter(model, inputs);
    ASSERT_EQ(actual[0].size(), expected[0].size());
    for (size_t i = 0; i < expected[0].size(); ++i) ASSERT_NEAR(actual[0][i], expected[0][i], 1e-5) << i;
}

TEST(InterpreterGraph, OutputsLeftOutAreNotComputedAndTheOthersAreUnchanged) {
    const auto model = TwoHeadModel();
    const auto inputs = InputsFor(model);
    const auto all = RunInterpreter(model, inputs);
    ASSERT_EQ(all.size(), 3u);

    // Keeping z keeps y, which z is computed from; w's head is dropped.
    Interpreter interpreter(model);
    // Position 1 is z. The list uses output positions, not tensor indices.
    const int kept[] = {1};
    interpreter.ComputeOnlyOutputs(kept);
    interpreter.AllocateTensors();
    interpreter.SetInputTensorData(0, inputs[0]);
    interpreter.SetInputTensorData(1, inputs[1]);
    interpreter.Invoke();
    // Each output has 2 * 2 * 3 = 12 values.
    std::vector<float> y(12), z(12), w(12);
    // y was not asked for, yet it can be read because z needed it to be computed.
    interpreter.GetOutputTensorData(0, y);
    interpreter.GetOutputTensorData(1, z);
    EXPECT_EQ(y, all[0]);
    EXPECT_EQ(z, all[1]);
    // An output that was dropped must be refused by name, as its buffer would otherwise hold no
    // meaningful values.
    const std::string error = ErrorOf([&] { interpreter.GetOutputTensorData(2, w); });
    EXPECT_NE(error.find("'w'"), std::string::npos) << error;
    EXPECT_NE(error.find("not computed"), std::string::npos) << error;
}

TEST(InterpreterGraph, ComputeOnlyOutputsMisuseIsAnError) {
    const auto model = TwoHeadModel();
    // The model has outputs 0 to 2, so 3 is the first position out of range. The lambdas below
    // refer to these arrays, which therefore have to live as long as the table of cases.
    const int outOfRange[] = {3};
    const int first[] = {0};
    const int third[] = {2};
    struct Case {
        const char* name;
        std::function<void(Interpreter&)> call;
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {"no output", [](Interpreter& i) { i.ComputeOnlyOutputs({}); }, "at least one"},
        {"out of range", [&](Interpreter& i) { i.ComputeOnlyOutputs(outOfRange); }, "out of range"},
        {"after allocation",
         [&](Interpreter& i) {
             i.AllocateTensors();
             i.ComputeOnlyOutputs(first);
         },
         "after AllocateTensors"},
        {"an output dropped before",
         [&](Interpreter& i) {
             // A second call can only narrow the choice further. The first one keeps y alone, so
             // asking for w afterwards is an error and does not bring it back.
             i.ComputeOnlyOutputs(first);
             i.ComputeOnlyOutputs(third);
         },
         "left out"},
    };
    for (const Case& c : cases) {
        // Each case gets a new interpreter, because a call may leave it allocated or with outputs
        // already dropped.
        Interpreter interpreter(model);
        const std::string error = ErrorOf([&] { c.call(interpreter); });
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": " << error;
    }
}

// ---------------------------------------------------------------------------------------------
// Models the interpreter refuses, and what the error names.

struct BadModelCase {
    std::string name;
    // A function rather than the bytes, so that the model is built when the test runs and not
    // while the table is being set up.
    std::function<std::vector<std::uint8_t>()> model;
    // Each of these must occur somewhere in the error's message; their order does not matter.
    std::vector<std::string> mentions;
};

void PrintTo(const BadModelCase& c, std::ostream* os) { *os << c.name; }

// Takes both shapes as given, without checking that they suit the operator, so a case can declare
// a wrong output on purpose. No options table is written.
std::vector<std::uint8_t> SingleOperator(fb::BuiltinOperator code, std::vector<int> inShape, std::vector<int> outShape) {
    TestModelBuilder m;
    const int x = m.AddTensor(inShape, "x");
    const int y = m.AddTensor(outShape, "y");
    m.AddOperator(code, {x}, {y});
    m.SetInputs({x});
    m.SetOutputs({y});
    return m.Finish();
}

const std::vector<BadModelCase> kBadModels = {
    {"Empty", [] { return std::vector<std::uint8_t>{}; }, {"empty"}},
    {"NotAModel", [] { return std::vector<std::uint8_t>(64, 0x5a); }, {"TFL3"}},
    {"Truncated",
     [] {
         // Half of a valid model still has the file identifier near its start, so it passes that
         // check and must be caught by the check of the structure behind it.
         auto bytes = HeadModel();
         bytes.resize(bytes.size() / 2);
         return bytes;
     },
     {"malformed or truncated"}},
    {"UnsupportedOperator", [] { return SingleOperator(fb::BuiltinOperator::SOFTMAX, {1, 4}, {1, 4}); }, {"SOFTMAX"}},
    {"UnknownOperatorCode", [] { return SingleOperator(static_cast<fb::BuiltinOperator>(150), {1, 4}, {1, 4}); },
     {"builtin operator 150"}},
    {"ShapeMismatch", [] { return SingleOperator(fb::BuiltinOperator::LOGISTIC, {1, 4}, {1, 5}); },
     {"LOGISTIC", "'y'", "[1, 5]", "[1, 4]"}},
    {"ConvOutputShapeMismatch",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 8, 8, 3}, "x");
         const int w = m.AddConstant({4, 3, 3, 3}, Pattern(108, 1));
         const int y = m.AddTensor({1, 8, 8, 4}, "y");  // stride 2 gives 4x4
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w}, {y}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::SAME, 2, Act::NONE));
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"CONV_2D", "'y'", "[1, 4, 4, 4]"}},
    {"FilterDoesNotFitChannels",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 8, 8, 3}, "x");
         // The weights have a depth of 2 for an input of 3 channels. The output shape is right for
         // SAME at stride 1, so the depth is the one thing left to complain about.
         const int w = m.AddConstant({4, 3, 3, 2}, Pattern(72, 1), "weights");
         const int y = m.AddTensor({1, 8, 8, 4}, "y");
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w}, {y}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::SAME, 1, Act::NONE));
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"'weights'", "channels"}},
    {"ConstantBufferTooShort",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 3}, "x");
         // The shape [2, 3] calls for 6 floats or 24 bytes, but only 5 floats or 20 bytes are
         // stored. The message must give both figures.
         const int w = m.AddConstant({2, 3}, Pattern(5, 1), "weights");
         const int y = m.AddTensor({1, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {x, w}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"'weights'", "20 bytes", "24"}},
    {"TensorIndexOutOfRange",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 4}, "x");
         const int y = m.AddTensor({1, 4}, "y");
         // The model has two tensors, so index 42 must be caught before it is used to look one up.
         m.AddOperator(fb::BuiltinOperator::ADD, {x, 42}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"ADD", "tensor 42"}},
    {"ReadBeforeWritten",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 4}, "x");
         const int later = m.AddTensor({1, 4}, "later");
         const int y = m.AddTensor({1, 4}, "y");
         // Operators run in the order listed, and `later` is written by the next one. The order is
         // not repaired by sorting; the model is refused.
         m.AddOperator(fb::BuiltinOperator::ADD, {x, later}, {y});
         m.AddOperator(fb::BuiltinOperator::LOGISTIC, {x}, {later});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"'later'", "before it is written"}},
    {"QuantizedInput",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 4}, "x", fb::TensorType::INT8);
         const int y = m.AddTensor({1, 4}, "y");
         m.AddOperator(fb::BuiltinOperator::LOGISTIC, {x}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"'x'", "Int8"}},
    {"DequantizeOfComputedTensor",
     [] { return SingleOperator(fb::BuiltinOperator::DEQUANTIZE, {1, 4}, {1, 4}); },
     {"DEQUANTIZE", "'x'"}},
    {"UnsupportedActivation",
     [] {
         TestModelBuilder m;
         const int a = m.AddTensor({1, 4}, "a");
         const int b = m.AddTensor({1, 4}, "b");
         const int y = m.AddTensor({1, 4}, "y");
         // TANH is a valid activation in the schema but not one the interpreter supports, so it
         // must be reported by name instead of being ignored.
         m.AddOperator(fb::BuiltinOperator::ADD, {a, b}, {y}, fb::BuiltinOptions::AddOptions, AddOptions(Act::TANH));
         m.SetInputs({a, b});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"ADD", "TANH"}},
    {"ConcatenationShapesDoNotFit",
     [] {
         TestModelBuilder m;
         const int a = m.AddTensor({1, 4, 2}, "a");
         // The last extents, 2 and 3, differ on an axis that is not the joined one. The output
         // shape is right for two tensors like `a`, so the fault is laid on 'b'.
         const int b = m.AddTensor({1, 4, 3}, "b");
         const int y = m.AddTensor({1, 8, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::CONCATENATION, {a, b}, {y}, fb::BuiltinOptions::ConcatenationOptions,
                       ConcatOptions(1));
         m.SetInputs({a, b});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"CONCATENATION", "'b'"}},
    {"ReshapeChangesElementCount",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 4, 4, 2}, "x");
         // The input holds 4 * 4 * 2 = 32 values and [1, 30] only 30. The output is declared to
         // match the constant, so the element count is what gives the model away.
         const int shape = m.AddIntConstant({2}, {1, 30});
         const int y = m.AddTensor({1, 30}, "y");
         m.AddOperator(fb::BuiltinOperator::RESHAPE, {x, shape}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"RESHAPE", "'y'", "32"}},
    {"MeanOverChannels",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 4, 4, 2}, "x");
         // Axis 3 is the channels. The error has to state which axes are accepted, rows and
         // columns.
         const int axes = m.AddIntConstant({1}, {3});
         const int y = m.AddTensor({1, 4, 4}, "y");
         m.AddOperator(fb::BuiltinOperator::MEAN, {x, axes}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"MEAN", "axes 1 and 2"}},
    {"SparseIndexOutsideItsDimension",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 3}, "x");
         // Row 1 stores its value at column 3, while an extent of 3 allows 0 to 2. Expanding it
         // unchecked would write outside the row.
         const int w = m.AddSparseConstant({2, 3}, fb::TensorType::FLOAT32, Uint8Bytes({1, 2}),
                                           {{0, 1}, {}, {Level::Dense(2), Level::Csr({0, 1, 2}, {0, 3})}}, "weights");
         const int dense = m.AddTensor({2, 3}, "dense");
         const int y = m.AddTensor({1, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::DENSIFY, {w}, {dense});
         m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {x, dense}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"'weights'", "index 3", "extent 3"}},
    {"SparseValuesFewerThanIndices",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 3}, "x");
         // The segments and indices describe three entries but only two values are stored, so
         // expansion would read past the end of the buffer.
         const int w = m.AddSparseConstant({2, 3}, fb::TensorType::FLOAT32, Uint8Bytes({1, 2}),
                                           {{0, 1}, {}, {Level::Dense(2), Level::Csr({0, 2, 3}, {0, 2, 1})}}, "weights");
         const int dense = m.AddTensor({2, 3}, "dense");
         const int y = m.AddTensor({1, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::DENSIFY, {w}, {dense});
         m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {x, dense}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"'weights'", "2 values"}},
    {"SparseSegmentsOutOfOrder",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 3}, "x");
         // The segments go from 3 back to 2, which would give row 1 a negative length. They have
         // to rise or stay equal.
         const int w = m.AddSparseConstant({2, 3}, fb::TensorType::FLOAT32, Uint8Bytes({1, 2}),
                                           {{0, 1}, {}, {Level::Dense(2), Level::Csr({0, 3, 2}, {0, 1})}}, "weights");
         const int dense = m.AddTensor({2, 3}, "dense");
         const int y = m.AddTensor({1, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::DENSIFY, {w}, {dense});
         m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {x, dense}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"'weights'", "segments"}},
    {"SparseTraversalNotAPermutation",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 3}, "x");
         // Dimension 0 is listed twice and dimension 1 not at all, so the positions of the stored
         // values could not be worked out.
         const int w = m.AddSparseConstant({2, 3}, fb::TensorType::FLOAT32, Uint8Bytes({1}),
                                           {{0, 0}, {}, {Level::Dense(2), Level::Csr({0, 1, 1}, {0})}}, "weights");
         const int dense = m.AddTensor({2, 3}, "dense");
         const int y = m.AddTensor({1, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::DENSIFY, {w}, {dense});
         m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {x, dense}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"'weights'", "permutation"}},
    {"DensifyOfADenseConstant",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 3}, "x");
         // The constant is complete and has no sparsity, and DENSIFY refuses it instead of passing
         // it through.
         const int w = m.AddConstant({2, 3}, Pattern(6, 1), "weights");
         const int dense = m.AddTensor({2, 3}, "dense");
         const int y = m.AddTensor({1, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::DENSIFY, {w}, {dense});
         m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {x, dense}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"DENSIFY", "'weights'", "not a sparse constant"}},
    {"DepthToSpaceBlockDoesNotFitChannels",
     [] {
         TestModelBuilder m;
         // Block 2 needs a multiple of 2 * 2 = 4 channels, and 6 is not one; the declared single
         // output channel would leave two of them over.
         const int x = m.AddTensor({1, 2, 2, 6}, "x");
         const int y = m.AddTensor({1, 4, 4, 1}, "y");
         m.AddOperator(fb::BuiltinOperator::DEPTH_TO_SPACE, {x}, {y}, fb::BuiltinOptions::DepthToSpaceOptions,
                       DepthToSpaceOptions(2));
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"DEPTH_TO_SPACE", "block size 2", "6 channels"}},
    {"OutputNeverWritten",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 4}, "x");
         const int y = m.AddTensor({1, 4}, "y");
         // z is neither a model input nor written by an operator, so there would be nothing to
         // return for it.
         const int z = m.AddTensor({1, 4}, "z");
         m.AddOperator(fb::BuiltinOperator::LOGISTIC, {x}, {y});
         m.SetInputs({x});
         m.SetOutputs({y, z});
         return m.Finish();
     },
     {"'z'", "never written"}},
};

class BadModelTest : public ::testing::TestWithParam<BadModelCase> {};

TEST_P(BadModelTest, IsRefusedWithAnErrorNamingTheFault) {
    const auto bytes = GetParam().model();
    try {
        // Construction and AllocateTensors are both inside the try block, because a fault may be
        // reported by either of them.
        Interpreter interpreter(bytes);
        interpreter.AllocateTensors();
        // Reached only when neither call threw. FAIL records the failure and returns from the
        // test; it does not throw, so the handler below does not see it.
        FAIL() << "accepted";
    } catch (const InterpreterError& e) {
        const std::string message = e.what();
        // The full message is printed for each missing part, so a reworded error can be compared
        // with the table at once.
        for (const auto& part : GetParam().mentions) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, BadModelTest, ::testing::ValuesIn(kBadModels),
                         [](const auto& info) { return info.param.name; });

}  // namespace
