/*
 * Runs one small two-output model through CpuRknn and AltRuntimeWorker and compares both with
 * RunReference, allowing a difference of 1e-5 per value. CpuRknn needs Init first, then takes RGB
 * bytes and fills buffers the caller has sized. The worker takes floats in Execute and hands out
 * results by tensor name. The other checks expect InterpreterError for unusable models, wrong
 * inputs, unknown names and calls made before Init or after Dispose.
 */
#include <gtest/gtest.h>

#include "platform/nn/AltRuntimeWorker.h"
#include "platform/nn/CpuRknn.h"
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

// A pose-shaped network: RGB [1, 4, 6, 3] in; heat maps [1, 4, 6, 5] and fields [1, 4, 6, 2] out.
std::vector<std::uint8_t> PoseShapedModel() {
    TestModelBuilder m;
    const int x = m.AddTensor({1, 4, 6, 3}, "image");
    // A 1x1 kernel has one weight per filter and input channel: 5 * 3 = 15 here and 2 * 3 = 6
    // below. With stride 1 it keeps the 4 by 6 grid even under VALID padding.
    const int w1 = m.AddConstant({5, 1, 1, 3}, Pattern(15, 1));
    const int w2 = m.AddConstant({2, 1, 1, 3}, Pattern(6, 2));
    const int nodes = m.AddTensor({1, 4, 6, 5}, "output1_8_oc");
    const int edges = m.AddTensor({1, 4, 6, 2}, "output2_8_oc");
    auto options = [](flatbuffers::FlatBufferBuilder& b) {
        return fb::CreateConv2DOptions(b, fb::Padding::VALID, 1, 1).Union();
    };
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w1}, {nodes}, fb::BuiltinOptions::Conv2DOptions, options);
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w2}, {edges}, fb::BuiltinOptions::Conv2DOptions, options);
    m.SetInputs({x});
    // This order fixes the result indices: nodes are output 0 and edges output 1, for
    // GetOutputSize as well as RunReference.
    m.SetOutputs({nodes, edges});
    return m.Finish();
}

TEST(CpuRknnTest, RunsTheModelOnRgbBytes) {
    const auto model = PoseShapedModel();
    CpuRknn rknn;
    std::int32_t outputCount = 2;
    rknn.Init(model.data(), static_cast<std::int32_t>(model.size()), outputCount);
    EXPECT_EQ(outputCount, 2);
    std::int32_t h, w, c;
    rknn.GetOutputSize(1, h, w, c);
    EXPECT_EQ((std::vector<int>{h, w, c}), (std::vector<int>{4, 6, 2}));

    std::vector<std::uint8_t> rgb(4 * 6 * 3);
    std::vector<float> asFloat(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) {
        // 37 shares no factor with 256, so the 72 bytes all differ; i = 7 gives 259 % 256 = 3.
        rgb[i] = static_cast<std::uint8_t>(i * 37 % 256);
        // Byte 0 becomes -1 and byte 255 about 2 - 1 = 1. The reference takes floats, so it must
        // be fed the same scaling that CpuRknn is expected to apply to the bytes.
        asFloat[i] = rgb[i] * 0.007843138f - 1.0f;
    }
    std::vector<float> nodes(4 * 6 * 5), edges(4 * 6 * 2);
    rknn.Process(rgb.data(), nodes.data(), edges.data());
    const auto expected = RunReference(model, {asFloat});
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_NEAR(nodes[i], expected[0][i], 1e-5);
    for (size_t i = 0; i < edges.size(); ++i) EXPECT_NEAR(edges[i], expected[1][i], 1e-5);
}

TEST(CpuRknnTest, UnusableModelsFailInit) {
    TestModelBuilder oneOutput;
    const int x = oneOutput.AddTensor({1, 4, 6, 3}, "image");
    const int y = oneOutput.AddTensor({1, 4, 6, 3}, "y");
    oneOutput.AddOperator(fb::BuiltinOperator::LOGISTIC, {x}, {y});
    oneOutput.SetInputs({x});
    oneOutput.SetOutputs({y});
    // No bytes at all, 100 bytes that form no model, and a well-formed model with one output where
    // two are asked for.
    const std::vector<std::vector<std::uint8_t>> models{{}, std::vector<std::uint8_t>(100, 7), oneOutput.Finish()};
    for (const auto& model : models) {
        CpuRknn rknn;
        std::int32_t outputCount = 2;
        EXPECT_THROW(rknn.Init(model.data(), static_cast<std::int32_t>(model.size()), outputCount), InterpreterError);
        EXPECT_EQ(outputCount, 2);
    }
    CpuRknn uninitialised;
    std::int32_t h, w, c;
    EXPECT_THROW(uninitialised.GetOutputSize(0, h, w, c), InterpreterError);
}

TEST(AltRuntimeWorkerTest, ExecutesAndReturnsNamedOutputs) {
    const auto model = PoseShapedModel();
    AltRuntimeWorker worker(model, AltRuntimeWorker::Kind::PrecompiledCompute, {"output1_8_oc", "output2_8_oc"});
    AltRuntimeTensor input{1, 4, 6, 3, Pattern(72, 3)};
    worker.Execute(input);
    const auto expected = RunReference(model, {input.data});
    const AltRuntimeTensor& nodes = worker.PeekOutput("output1_8_oc");
    const AltRuntimeTensor& edges = worker.PeekOutput("output2_8_oc");
    EXPECT_EQ((std::vector<int>{nodes.batch, nodes.height, nodes.width, nodes.channels}), (std::vector<int>{1, 4, 6, 5}));
    EXPECT_EQ(edges.channels, 2);
    for (size_t i = 0; i < nodes.data.size(); ++i) EXPECT_NEAR(nodes.data[i], expected[0][i], 1e-5);
    for (size_t i = 0; i < edges.data.size(); ++i) EXPECT_NEAR(edges.data[i], expected[1][i], 1e-5);
    EXPECT_THROW(worker.PeekOutput("heatmaps"), InterpreterError);

    worker.Dispose();
    EXPECT_TRUE(worker.IsDisposed());
    EXPECT_THROW(worker.Execute(input), InterpreterError);
}

TEST(AltRuntimeWorkerTest, RefusesMissingOutputsAndWrongInputs) {
    const auto model = PoseShapedModel();
    EXPECT_THROW(AltRuntimeWorker(model, AltRuntimeWorker::Kind::Cpu, {"output1_8_oc", "missing"}), InterpreterError);
    AltRuntimeWorker worker(model, AltRuntimeWorker::Kind::Cpu, {"output1_8_oc"});
    // Height and width are swapped, yet 6 * 4 * 3 is still 72 values, so comparing element counts
    // alone would not catch this.
    EXPECT_THROW(worker.Execute(AltRuntimeTensor{1, 6, 4, 3, Pattern(72, 3)}), InterpreterError);
    // Here the shape is right but the data is one value short of 72.
    EXPECT_THROW(worker.Execute(AltRuntimeTensor{1, 4, 6, 3, Pattern(71, 3)}), InterpreterError);
}

}  // namespace
