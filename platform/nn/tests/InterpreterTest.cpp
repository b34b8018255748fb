#include <gtest/gtest.h>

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

TestModelBuilder::Options ConvOptions(fb::Padding padding, int stride, Act act, int dilation = 1) {
    return [=](flatbuffers::FlatBufferBuilder& b) {
        return fb::CreateConv2DOptions(b, padding, stride, stride, act, dilation, dilation).Union();
    };
}
TestModelBuilder::Options DepthwiseOptions(fb::Padding padding, int stride, int multiplier, Act act) {
    return [=](flatbuffers::FlatBufferBuilder& b) {
        return fb::CreateDepthwiseConv2DOptions(b, padding, stride, stride, multiplier, act).Union();
    };
}
TestModelBuilder::Options PoolOptions(fb::Padding padding, int stride, int filter) {
    return [=](flatbuffers::FlatBufferBuilder& b) {
        return fb::CreatePool2DOptions(b, padding, stride, stride, filter, filter).Union();
    };
}
TestModelBuilder::Options AddOptions(Act act) {
    return [=](flatbuffers::FlatBufferBuilder& b) { return fb::CreateAddOptions(b, act).Union(); };
}
TestModelBuilder::Options ConcatOptions(int axis) {
    return [=](flatbuffers::FlatBufferBuilder& b) { return fb::CreateConcatenationOptions(b, axis).Union(); };
}
TestModelBuilder::Options ResizeOptions(bool alignCorners, bool halfPixel) {
    return [=](flatbuffers::FlatBufferBuilder& b) {
        return fb::CreateResizeBilinearOptions(b, alignCorners, halfPixel).Union();
    };
}
TestModelBuilder::Options ReducerOptions(bool keepDims) {
    return [=](flatbuffers::FlatBufferBuilder& b) { return fb::CreateReducerOptions(b, keepDims).Union(); };
}
TestModelBuilder::Options FullyConnectedOptions(Act act) {
    return [=](flatbuffers::FlatBufferBuilder& b) { return fb::CreateFullyConnectedOptions(b, act).Union(); };
}

int Count(const std::vector<int>& shape) {
    int n = 1;
    for (int d : shape) n *= d;
    return n;
}

// Runs the model through the interpreter on the given inputs; returns every output.
std::vector<std::vector<float>> RunInterpreter(const std::vector<std::uint8_t>& model,
                                               const std::vector<std::vector<float>>& inputs, int threads = 1) {
    InterpreterOptions options;
    options.threads = threads;
    Interpreter interpreter(model, options);
    interpreter.AllocateTensors();
    for (size_t i = 0; i < inputs.size(); ++i) interpreter.SetInputTensorData(static_cast<int>(i), inputs[i]);
    interpreter.Invoke();
    std::vector<std::vector<float>> outputs;
    for (int i = 0; i < interpreter.GetOutputTensorCount(); ++i) {
        std::vector<float> data(Count(interpreter.GetOutputTensorInfo(i).shape));
        interpreter.GetOutputTensorData(i, data);
        outputs.push_back(std::move(data));
    }
    return outputs;
}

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
    std::string name;
    std::function<void(TestModelBuilder&)> build;
};

void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

void Conv(TestModelBuilder& m, std::vector<int> in, int outChannels, int kernel, fb::Padding padding, int stride,
          Act act, bool bias, int dilation = 1) {
    const int x = m.AddTensor(in, "x");
    const int w = m.AddConstant({outChannels, kernel, kernel, in[3]}, Pattern(outChannels * kernel * kernel * in[3], 1));
    std::vector<int> inputs{x, w};
    if (bias) inputs.push_back(m.AddConstant({outChannels}, Pattern(outChannels, 2)));
    const int effective = (kernel - 1) * dilation + 1;
    auto extent = [&](int size) {
        return padding == fb::Padding::SAME ? (size + stride - 1) / stride : (size - effective) / stride + 1;
    };
    const int y = m.AddTensor({in[0], extent(in[1]), extent(in[2]), outChannels}, "y");
    m.AddOperator(fb::BuiltinOperator::CONV_2D, inputs, {y}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(padding, stride, act, dilation));
    m.SetInputs({x});
    m.SetOutputs({y});
}

const std::vector<OpCase> kOpCases = {
    {"Conv2DSameStride2Relu6", [](TestModelBuilder& m) { Conv(m, {1, 9, 7, 3}, 4, 5, fb::Padding::SAME, 2, Act::RELU6, true); }},
    {"Conv2DValidDilated", [](TestModelBuilder& m) { Conv(m, {1, 8, 9, 2}, 3, 3, fb::Padding::VALID, 1, Act::NONE, false, 2); }},
    {"Conv2DPointwiseRelu", [](TestModelBuilder& m) { Conv(m, {2, 5, 5, 6}, 8, 1, fb::Padding::VALID, 1, Act::RELU, true); }},
    {"DepthwiseSameStride2Multiplier2",
     [](TestModelBuilder& m) {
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
         const int slope = m.AddConstant({1, 1, 3}, {0.1f, -0.5f, 2.0f});
         const int y = m.AddTensor({1, 4, 5, 3}, "y");
         m.AddOperator(fb::BuiltinOperator::PRELU, {x, slope}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"AddBroadcastClamped",
     [](TestModelBuilder& m) {
         const int a = m.AddTensor({1, 3, 4, 5}, "a");
         const int b = m.AddTensor({1, 1, 1, 5}, "b");
         const int y = m.AddTensor({1, 3, 4, 5}, "y");
         m.AddOperator(fb::BuiltinOperator::ADD, {a, b}, {y}, fb::BuiltinOptions::AddOptions, AddOptions(Act::RELU_N1_TO_1));
         m.SetInputs({a, b});
         m.SetOutputs({y});
     }},
    {"MaxPoolSamePadded",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 7, 7, 2}, "x");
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
         const int pads = m.AddIntConstant({4, 2}, {0, 0, 1, 2, 0, 1, 0, 3});
         const int y = m.AddTensor({1, 6, 4, 5}, "y");
         m.AddOperator(fb::BuiltinOperator::PAD, {x, pads}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"ResizeBilinearHalfPixel",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 3, 5, 2}, "x");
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
         const int size = m.AddIntConstant({2}, {6, 8});
         const int y = m.AddTensor({1, 6, 8, 2}, "y");
         m.AddOperator(fb::BuiltinOperator::RESIZE_BILINEAR, {x, size}, {y}, fb::BuiltinOptions::ResizeBilinearOptions,
                       ResizeOptions(false, false));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"ReshapeConcatenateThenLogistic",
     // The concatenation runs outside XNNPACK; its result feeds a later XNNPACK operator.
     [](TestModelBuilder& m) {
         const int a = m.AddTensor({1, 4, 4, 2}, "a");
         const int b = m.AddTensor({1, 2, 2, 2}, "b");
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
         m.SetOutputs({y, joined});
     }},
    {"ConcatenateLastAxisWithConstant",
     [](TestModelBuilder& m) {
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
         const int axes = m.AddIntConstant({2}, {2, 1});
         const int y = m.AddTensor({1, 1, 1, 5}, "y");
         m.AddOperator(fb::BuiltinOperator::MEAN, {x, axes}, {y}, fb::BuiltinOptions::ReducerOptions, ReducerOptions(true));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"FullyConnectedFrom4DRelu",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 2, 2, 3}, "x");
         const int w = m.AddConstant({5, 12}, Pattern(60, 8));
         const int y = m.AddTensor({1, 5}, "y");
         m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {x, w, -1}, {y}, fb::BuiltinOptions::FullyConnectedOptions,
                       FullyConnectedOptions(Act::RELU));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
    {"Float16WeightsDequantized",
     [](TestModelBuilder& m) {
         const int x = m.AddTensor({1, 4, 4, 2}, "x");
         std::vector<std::uint16_t> half;
         for (int i = 0; i < 3 * 2; ++i) half.push_back(static_cast<std::uint16_t>(0x3000 + 0x0123 * i));
         half[5] = 0xB800;  // -0.5
         const int w16 = m.AddHalfConstant({3, 1, 1, 2}, half);
         const int w = m.AddTensor({3, 1, 1, 2}, "w");
         const int y = m.AddTensor({1, 4, 4, 3}, "y");
         m.AddOperator(fb::BuiltinOperator::DEQUANTIZE, {w16}, {w});
         m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w, -1}, {y}, fb::BuiltinOptions::Conv2DOptions,
                       ConvOptions(fb::Padding::VALID, 1, Act::NONE));
         m.SetInputs({x});
         m.SetOutputs({y});
     }},
};

class OperatorTest : public ::testing::TestWithParam<OpCase> {};

TEST_P(OperatorTest, MatchesReferenceKernels) {
    TestModelBuilder builder;
    GetParam().build(builder);
    const auto model = builder.Finish();
    const auto inputs = InputsFor(model);
    const auto expected = RunReference(model, inputs);
    const auto actual = RunInterpreter(model, inputs);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t o = 0; o < expected.size(); ++o) {
        ASSERT_EQ(actual[o].size(), expected[o].size()) << "output " << o;
        for (size_t i = 0; i < expected[o].size(); ++i)
            ASSERT_NEAR(actual[o][i], expected[o][i], 1e-5) << "output " << o << " element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Operators, OperatorTest, ::testing::ValuesIn(kOpCases),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Known values, so the reference kernels themselves are pinned down.

TEST(InterpreterValues, SamePaddingPutsTheSmallerHalfFirst) {
    // 4x4 ones, 3x3 ones kernel, stride 2: one row and column of padding, after the data.
    TestModelBuilder m;
    const int x = m.AddTensor({1, 4, 4, 1}, "x");
    const int w = m.AddConstant({1, 3, 3, 1}, std::vector<float>(9, 1.0f));
    const int y = m.AddTensor({1, 2, 2, 1}, "y");
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w}, {y}, fb::BuiltinOptions::Conv2DOptions,
                  ConvOptions(fb::Padding::SAME, 2, Act::NONE));
    m.SetInputs({x});
    m.SetOutputs({y});
    const auto model = m.Finish();
    const std::vector<std::vector<float>> inputs{std::vector<float>(16, 1.0f)};
    const std::vector<float> expected{9, 6, 6, 4};
    EXPECT_EQ(RunInterpreter(model, inputs)[0], expected);
    EXPECT_EQ(RunReference(model, inputs)[0], expected);
}

TEST(InterpreterValues, ResizeBilinearSamplingModes) {
    struct Case {
        bool alignCorners, halfPixel;
        std::vector<float> expected;
    };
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
        for (const auto& result : {RunInterpreter(model, inputs)[0], RunReference(model, inputs)[0]})
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(result[i], c.expected[i], 1e-6) << "align " << c.alignCorners << " half " << c.halfPixel;
    }
}

TEST(InterpreterValues, Float16ConstantsAreConvertedExactly) {
    // 1x1 convolution of a single 1 returns the weights themselves.
    const std::vector<std::uint16_t> half{0x3C00, 0xC000, 0x3555, 0x0001, 0x7BFF, 0x8000};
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
    for (const auto& c : kOpCases)
        if (c.name == "MeanFullyConnectedLogisticHead") c.build(builder);
    return builder.Finish();
}

TEST(InterpreterInfo, DescribesInputsAndOutputs) {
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
    EXPECT_THROW(interpreter.GetInputTensorInfo(1), InterpreterError);
    EXPECT_THROW(interpreter.GetOutputTensorInfo(-1), InterpreterError);
}

TEST(InterpreterInfo, TensorTypeNames) {
    EXPECT_STREQ(TensorTypeName(TensorType::Int8), "Int8");
    EXPECT_STREQ(TensorTypeName(TensorType::Float16), "Float16");
    EXPECT_STREQ(TensorTypeName(static_cast<TensorType>(99)), "Unknown");
}

TEST(InterpreterOptionsTest, DelegatesAreRecordedAndLogThatTheCpuRuns) {
    std::vector<std::string> lines;
    const int sink = engine::Log::AddSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    InterpreterOptions options;
    options.AddGpuDelegate();
    options.SetUseNNAPI(true);
    options.AddHexagonDelegate();
    engine::Log::RemoveSink(sink);
    EXPECT_TRUE(options.HasGpuDelegate());
    EXPECT_TRUE(options.UseNNAPI());
    EXPECT_TRUE(options.HasHexagonDelegate());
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
    options.threads = 0;
    EXPECT_EQ(Interpreter(HeadModel(), options).ThreadCount(), 1);
    options.threads = 4;
    EXPECT_EQ(Interpreter(HeadModel(), options).ThreadCount(), 4);
}

TEST(InterpreterOptionsTest, FourThreadsGiveTheSameResultsAsOne) {
    TestModelBuilder builder;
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
    EXPECT_NE(message([&] { interpreter.Invoke(); }).find("before AllocateTensors"), std::string::npos);
    EXPECT_NE(message([&] { interpreter.SetInputTensorData(0, input); }).find("before AllocateTensors"), std::string::npos);
    interpreter.AllocateTensors();
    const std::string wrongSize = message([&] { interpreter.SetInputTensorData(0, std::vector<float>(7)); });
    EXPECT_NE(wrongSize.find("'x'"), std::string::npos) << wrongSize;
    EXPECT_NE(wrongSize.find("240"), std::string::npos) << wrongSize;
    EXPECT_NE(message([&] { interpreter.SetInputTensorData(1, input); }).find("out of range"), std::string::npos);
    std::vector<float> tooSmall(2);
    EXPECT_NE(message([&] { interpreter.GetOutputTensorData(0, tooSmall); }).find("'y'"), std::string::npos);
    EXPECT_EQ(message([&] { interpreter.GetOutputTensorData(0, output); }), "no error");
}

// ---------------------------------------------------------------------------------------------
// Models the interpreter refuses, and what the error names.

struct BadModelCase {
    std::string name;
    std::function<std::vector<std::uint8_t>()> model;
    std::vector<std::string> mentions;
};

void PrintTo(const BadModelCase& c, std::ostream* os) { *os << c.name; }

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
         const int axes = m.AddIntConstant({1}, {3});
         const int y = m.AddTensor({1, 4, 4}, "y");
         m.AddOperator(fb::BuiltinOperator::MEAN, {x, axes}, {y});
         m.SetInputs({x});
         m.SetOutputs({y});
         return m.Finish();
     },
     {"MEAN", "axes 1 and 2"}},
    {"OutputNeverWritten",
     [] {
         TestModelBuilder m;
         const int x = m.AddTensor({1, 4}, "x");
         const int y = m.AddTensor({1, 4}, "y");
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
        Interpreter interpreter(bytes);
        interpreter.AllocateTensors();
        FAIL() << "accepted";
    } catch (const InterpreterError& e) {
        const std::string message = e.what();
        for (const auto& part : GetParam().mentions) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, BadModelTest, ::testing::ValuesIn(kBadModels),
                         [](const auto& info) { return info.param.name; });

}  // namespace
