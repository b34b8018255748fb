/*
 * Feeds damaged models to the interpreter and requires that each is either refused with
 * InterpreterError or runs to its end. LoadAndRun makes that decision for one model. Damage cuts a
 * model short and flips bits within the test process, while RewireFlips changes only the
 * operators' tensor indexes and does so in a child process. The damage is applied to a small model
 * built here and to real models loaded from disk. The generators have fixed seeds, so the same
 * model meets the same flips on every run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/testing/Requirements.h"
#include "platform/nn/Interpreter.h"
#include "platform/nn/InterpreterError.h"
#include "platform/nn/tests/TestModelBuilder.h"
#include "platform/nn/tests/TestSupport.h"

namespace {

using namespace platform::nn;
using platform::nn::testing::LoadModelFile;
using platform::nn::testing::Pattern;
using platform::nn::testing::TestModelBuilder;
namespace fb = platform::nn::tflite;

// A model with most operators, so damage reaches every reader path.
std::vector<std::uint8_t> MixedModel() {
    TestModelBuilder m;
    const int x = m.AddTensor({1, 8, 8, 3}, "x");
    // The 108 values fill 4 x 3 x 3 x 3. They reach CONV_2D through DEQUANTIZE, so that
    // convolution's weights are another operator's output and not a constant.
    const int w16 = m.AddHalfConstant({4, 3, 3, 3}, std::vector<std::uint16_t>(108, 0x3400));
    const int w = m.AddTensor({4, 3, 3, 3}, "w");
    // Shared by both convolutions, which have four output channels each.
    const int bias = m.AddConstant({4}, Pattern(4, 1));
    const int conv = m.AddTensor({1, 4, 4, 4}, "conv");
    const int slope = m.AddConstant({1, 1, 4}, Pattern(4, 2));
    const int act = m.AddTensor({1, 4, 4, 4}, "act");
    const int dw = m.AddConstant({1, 3, 3, 4}, Pattern(36, 3));
    const int dconv = m.AddTensor({1, 4, 4, 4}, "dconv");
    const int sum = m.AddTensor({1, 4, 4, 4}, "sum");
    const int pooled = m.AddTensor({1, 2, 2, 4}, "pooled");
    // One pair (before, after) per dimension: the last adds four channels after the existing four,
    // which makes the 8 of `padded`.
    const int pads = m.AddIntConstant({4, 2}, {0, 0, 0, 0, 0, 0, 0, 4});
    const int padded = m.AddTensor({1, 2, 2, 8}, "padded");
    const int size = m.AddIntConstant({2}, {4, 4});
    const int resized = m.AddTensor({1, 4, 4, 8}, "resized");
    // Both RESHAPEs share this shape, and the -1 is worked out from the element count: 4 x 4 x 8 =
    // 128 values give 16 rows of 8, and 2 x 2 x 8 = 32 values give 4.
    const int shape = m.AddIntConstant({3}, {1, -1, 8});
    const int flat = m.AddTensor({1, 16, 8}, "flat");
    const int flat2 = m.AddTensor({1, 4, 8}, "flat2");
    // Joined along axis 1: 16 + 4 = 20 rows.
    const int joined = m.AddTensor({1, 20, 8}, "joined");
    const int axes = m.AddIntConstant({2}, {1, 2});
    const int mean = m.AddTensor({1, 8}, "mean");
    const int fw = m.AddConstant({2, 8}, Pattern(16, 4));
    const int fc = m.AddTensor({1, 2}, "fc");
    const int prob = m.AddTensor({1, 2}, "prob");
    m.AddOperator(fb::BuiltinOperator::DEQUANTIZE, {w16}, {w});
    m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, w, bias}, {conv}, fb::BuiltinOptions::Conv2DOptions,
                  [](auto& b) { return fb::CreateConv2DOptions(b, fb::Padding::SAME, 2, 2).Union(); });
    m.AddOperator(fb::BuiltinOperator::PRELU, {conv, slope}, {act});
    m.AddOperator(fb::BuiltinOperator::DEPTHWISE_CONV_2D, {act, dw, bias}, {dconv},
                  fb::BuiltinOptions::DepthwiseConv2DOptions,
                  [](auto& b) { return fb::CreateDepthwiseConv2DOptions(b, fb::Padding::SAME, 1, 1, 1).Union(); });
    // `act` is read twice, by the depthwise convolution and by this ADD, so it has to stay intact
    // until the sum is done.
    m.AddOperator(fb::BuiltinOperator::ADD, {act, dconv}, {sum}, fb::BuiltinOptions::AddOptions,
                  [](auto& b) { return fb::CreateAddOptions(b).Union(); });
    m.AddOperator(fb::BuiltinOperator::MAX_POOL_2D, {sum}, {pooled}, fb::BuiltinOptions::Pool2DOptions,
                  [](auto& b) { return fb::CreatePool2DOptions(b, fb::Padding::VALID, 2, 2, 2, 2).Union(); });
    m.AddOperator(fb::BuiltinOperator::PAD, {pooled, pads}, {padded});
    m.AddOperator(fb::BuiltinOperator::RESIZE_BILINEAR, {padded, size}, {resized},
                  fb::BuiltinOptions::ResizeBilinearOptions,
                  [](auto& b) { return fb::CreateResizeBilinearOptions(b, false, true).Union(); });
    m.AddOperator(fb::BuiltinOperator::RESHAPE, {resized, shape}, {flat});
    m.AddOperator(fb::BuiltinOperator::RESHAPE, {padded, shape}, {flat2});
    m.AddOperator(fb::BuiltinOperator::CONCATENATION, {flat, flat2}, {joined}, fb::BuiltinOptions::ConcatenationOptions,
                  [](auto& b) { return fb::CreateConcatenationOptions(b, 1).Union(); });
    m.AddOperator(fb::BuiltinOperator::MEAN, {resized, axes}, {mean}, fb::BuiltinOptions::ReducerOptions,
                  [](auto& b) { return fb::CreateReducerOptions(b, false).Union(); });
    // An input index of -1 marks an optional tensor as absent, here the bias.
    m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {mean, fw, -1}, {fc});
    m.AddOperator(fb::BuiltinOperator::LOGISTIC, {fc}, {prob});
    m.SetInputs({x});
    // The outputs end two separate branches: the concatenation, and the path through MEAN and
    // FULLY_CONNECTED.
    m.SetOutputs({joined, prob});
    return m.Finish();
}

// Loads and, when accepted, runs a model; false when it was refused with InterpreterError.
// Any other exception or a crash fails the test.
bool LoadAndRun(const std::vector<std::uint8_t>& bytes) {
    // The whole sequence is inside the try, since damage may be noticed at loading, at allocation
    // or only at a later step.
    try {
        Interpreter interpreter(bytes);
        interpreter.AllocateTensors();
        for (int i = 0; i < interpreter.GetInputTensorCount(); ++i) {
            // Starting at 1 gives a tensor without dimensions one element.
            size_t count = 1;
            for (int d : interpreter.GetInputTensorInfo(i).shape) count *= static_cast<size_t>(d);
            interpreter.SetInputTensorData(i, Pattern(count, static_cast<unsigned>(i), 0.0f, 1.0f));
        }
        interpreter.Invoke();
        for (int i = 0; i < interpreter.GetOutputTensorCount(); ++i) {
            size_t count = 1;
            for (int d : interpreter.GetOutputTensorInfo(i).shape) count *= static_cast<size_t>(d);
            std::vector<float> out(count);
            interpreter.GetOutputTensorData(i, out);
        }
        return true;
    } catch (const InterpreterError&) {
        return false;
    }
}

// Where the operator and tensor tables of a converter-written model begin: after the last
// weight buffer.
size_t TablesStart(const std::vector<std::uint8_t>& model) {
    // GetModel does not verify the bytes, so this is for undamaged models only.
    const auto* root = fb::GetModel(model.data());
    size_t end = 0;
    for (const auto* buffer : *root->buffers())
        if (buffer->data() && buffer->data()->size() > 0)
            end = std::max(end, static_cast<size_t>(buffer->data()->data() + buffer->data()->size() - model.data()));
    // When the last weights reach the end of the file there is nothing after them, and 0 makes the
    // whole file the target. The result is thus below the size of a nonempty model, as Damage
    // needs for its modulo.
    return end < model.size() ? end : 0;
}

// Truncations at `truncations` evenly spaced lengths, and bit flips of 1 to 4 bits; three in four
// flips land at or after `focus`, the rest anywhere.
void Damage(const std::vector<std::uint8_t>& model, size_t truncations, size_t flips, unsigned seed,
            size_t focus = 0) {
    // Were the undamaged model refused, every check on refusals below would pass without testing
    // anything.
    ASSERT_TRUE(LoadAndRun(model)) << "the undamaged model must run";
    std::mt19937 random(seed);
    size_t refused = 0;
    // The division rounds down, so there can be a few more cuts than asked for: 1000 bytes and 64
    // truncations give a step of 15 and 67 lengths. `truncations` must not be 0.
    const size_t step = std::max<size_t>(1, model.size() / truncations);
    for (size_t length = 0; length < model.size(); length += step) {
        const std::vector<std::uint8_t> cut(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(LoadAndRun(cut)) << "truncated to " << length << " bytes";
    }
    for (size_t i = 0; i < flips; ++i) {
        std::vector<std::uint8_t> bytes = model;
        // The positions are drawn independently, so two flips may hit the same bit and cancel out.
        const int bits = 1 + static_cast<int>(random() % 4);
        const size_t from = i % 4 == 0 ? 0 : focus;
        for (int b = 0; b < bits; ++b) {
            const size_t at = from + random() % (bytes.size() - from);
            bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        if (!LoadAndRun(bytes)) ++refused;
    }
    // Damage to the tables is caught; damage to weights is not detectable and runs.
    EXPECT_GT(refused, 0u);
}

// Byte offsets of every operator's tensor indexes (their low bytes): a flip there rewires the
// graph, which is the damage that reaches the executor's planning.
std::vector<size_t> OperatorIndexBytes(const std::vector<std::uint8_t>& model) {
    // Data() points past the vector's length to its first element. The indexes are 4-byte
    // little-endian integers, so 4 * i lands on the low byte of each. Flipping bit 1 there turns
    // index 5 into 7.
    std::vector<size_t> offsets;
    const auto* root = fb::GetModel(model.data());
    for (const auto* op : *root->subgraphs()->Get(0)->operators())
        for (const auto* list : {op->inputs(), op->outputs()})
            if (list)
                for (flatbuffers::uoffset_t i = 0; i < list->size(); ++i)
                    offsets.push_back(static_cast<size_t>(reinterpret_cast<const std::uint8_t*>(list->Data()) +
                                                          4 * i - model.data()));
    return offsets;
}

// Single-bit flips of operator tensor indexes, in a child process so that an abort inside the
// executor fails the test with the flip that caused it instead of ending the run.
void RewireFlips(const std::string& file, size_t flips, unsigned seed) {
    const auto model = LoadModelFile(file);
    if (!model) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", file << ".tflite is not in assets/mlModels (scripts/fetch-models)");
    const auto offsets = OperatorIndexBytes(*model);
    // The child takes a remainder by this count, so it must not be 0.
    ASSERT_FALSE(offsets.empty());
    // The child has to end itself: it exits with 0 if at least one flip was refused and with 3 if
    // none was. The parent expects 0 and the word "refused" on the error stream.
    EXPECT_EXIT(
        {
            std::mt19937 random(seed);
            size_t refused = 0;
            for (size_t i = 0; i < flips; ++i) {
                // A fresh copy each time, so that flips do not add up and the printed one alone
                // explains a failure.
                std::vector<std::uint8_t> bytes = *model;
                const size_t at = offsets[random() % offsets.size()];
                const int bit = static_cast<int>(random() % 8);
                // Printed before the model runs; after an abort, the last such line names the flip
                // that caused it.
                std::fprintf(stderr, "flip of bit %d at offset %zu\n", bit, at);
                bytes[at] ^= static_cast<std::uint8_t>(1u << bit);
                if (!LoadAndRun(bytes)) ++refused;
            }
            std::fprintf(stderr, "%zu of %zu refused\n", refused, flips);
            std::exit(refused > 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "refused");
}

TEST(InterpreterFuzz, RewiredPalmModelIsRefusedOrRunsNeverAborts) { RewireFlips("palm_detection_192_full", 300, 11); }

TEST(InterpreterFuzz, RewiredPersonDetectorIsRefusedOrRunsNeverAborts) { RewireFlips("pose_detection", 60, 12); }

TEST(InterpreterFuzz, DamagedSmallModelsAreRefusedOrRunNeverCrash) {
    const auto model = MixedModel();
    // As many truncations as bytes gives a step of 1, so every length short of the full model is
    // tried. Without a focus, the flips fall anywhere in the model.
    Damage(model, model.size(), 4000, 20261226);
}

TEST(InterpreterFuzz, PalmModelWithAnOperatorLeftUnreadRuns) {
    // One bit of a tensor index: an ADD's result is then read by nothing and is no model output.
    auto model = LoadModelFile("palm_detection_192_full");
    if (!model) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "palm_detection_192_full.tflite is not in assets/mlModels (scripts/fetch-models)");
    ASSERT_GT(model->size(), 2279352u);
    // The offset fits one exact model file. If another is in place, the test stops here and does
    // not change some unrelated byte.
    ASSERT_EQ((*model)[2279352], 0xc9);
    (*model)[2279352] = 0xc8;
    // A refusal fails here too: a result that nothing reads still leaves a valid graph.
    EXPECT_TRUE(LoadAndRun(*model));
}

TEST(InterpreterFuzz, DamagedPalmModelIsRefusedOrRunsNeverCrashes) {
    const auto model = LoadModelFile("palm_detection_192_lite");
    if (!model) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "palm_detection_192_lite.tflite is not in assets/mlModels (scripts/fetch-models)");
    // Of the 400 rounds of flips, 100 draw from the whole file and 300 from the tables behind the
    // weights.
    Damage(*model, 64, 400, 7, TablesStart(*model));
}

}  // namespace
