/*
 * Runs whole detection and landmark networks through Interpreter and checks the numbers that come
 * out. The parameterised suite compares each network with the plain kernels behind RunReference,
 * within a tolerance. Two other tests compare the interpreter with itself, batched against single
 * and pruned against full, and there the floats must be equal. A last one only asks that Invoke
 * returns when its calling thread keeps changing. The tests share one order of calls: construct,
 * set batch size or wanted outputs, AllocateTensors, set input, Invoke, read outputs. The input is
 * computed, not loaded, so it is the same in every run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/testing/Requirements.h"
#include "platform/nn/Interpreter.h"
#include "platform/nn/InterpreterError.h"
#include "platform/nn/tests/ReferenceKernels.h"
#include "platform/nn/tests/TestSupport.h"

namespace {

using namespace platform::nn;
using platform::nn::testing::LoadModelFile;
using platform::nn::testing::RunReference;

struct ModelCase {
    // Base name without the .tflite extension; it also becomes the test's name.
    std::string file;
    // Batch, height, width, channels; the test takes the image size from elements 1 and 2.
    std::vector<int> inputShape;
    // In the order of the model's outputs, since the test matches them by index.
    std::vector<std::vector<int>> outputShapes;
    // Allowed difference beyond 1e-3, as a fraction of the output's largest magnitude: the body
    // landmark networks end in large sums (pixel coordinates, segmentation logits near 1000).
    double relativeTolerance = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the model name for a failing case
// instead of the struct's raw bytes.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.file; }

// The published palm-detection, hand-landmark, person-detection and body-landmark networks that
// scripts/fetch-models places in assets/mlModels; skipped when they are not there, failed when the
// run requires the models. The person detector stores most weights sparse and upsamples with
// DEPTH_TO_SPACE.
const std::vector<ModelCase> kModels = {
    {"palm_detection_192_full", {1, 192, 192, 3}, {{1, 2016, 18}, {1, 2016, 1}}},
    {"palm_detection_192_lite", {1, 192, 192, 3}, {{1, 2016, 18}, {1, 2016, 1}}},
    {"hand_landmark_224_full", {1, 224, 224, 3}, {{1, 63}, {1, 1}, {1, 1}, {1, 63}}},
    {"hand_landmark_224_lite", {1, 224, 224, 3}, {{1, 63}, {1, 1}, {1, 1}, {1, 63}}},
    {"pose_detection", {1, 224, 224, 3}, {{1, 2254, 12}, {1, 2254, 1}}},
    {"pose_landmark_lite", {1, 256, 256, 3}, {{1, 195}, {1, 1}, {1, 256, 256, 1}, {1, 64, 64, 39}, {1, 117}}, 2e-3},
    {"pose_landmark_full", {1, 256, 256, 3}, {{1, 195}, {1, 1}, {1, 256, 256, 1}, {1, 64, 64, 39}, {1, 117}}, 2e-3},
};

// A fixed, smooth RGB image in [0, 1] with some structure for the network to respond to.
std::vector<float> FixedImage(int height, int width) {
    std::vector<float> image(static_cast<size_t>(height) * width * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                // Both stay in [0, 1), because x and y stop one short of the size.
                const double u = double(x) / width, v = double(y) / height;
                // The amplitudes 0.35 and 0.15 add up to 0.5, so the value swings between 0 and 1
                // at most and the clamp only catches rounding. The 2.0 * c and - c terms shift the
                // phase per channel, so the three channels differ.
                const double value = 0.5 + 0.35 * std::sin(6.0 * u + 2.0 * c) * std::cos(5.0 * v - c) +
                                     0.15 * std::sin(40.0 * u * v);
                image[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<float>(std::clamp(value, 0.0, 1.0));
            }
    return image;
}

class RealModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(RealModelTest, OutputsEqualTheReferenceKernels) {
    const auto model = LoadModelFile(GetParam().file);
    // This has to leave the test body when the file is absent, because model is dereferenced right
    // after it.
    if (!model) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", GetParam().file << ".tflite is not in assets/mlModels (scripts/fetch-models)");

    InterpreterOptions options;
    options.threads = 4;
    Interpreter interpreter(*model, options);
    // The counts are asserted because the indexing below depends on them; a wrong shape is only
    // reported, so the remaining outputs are still listed.
    ASSERT_EQ(interpreter.GetInputTensorCount(), 1);
    EXPECT_EQ(interpreter.GetInputTensorInfo(0).shape, GetParam().inputShape);
    ASSERT_EQ(interpreter.GetOutputTensorCount(), static_cast<int>(GetParam().outputShapes.size()));
    for (int i = 0; i < interpreter.GetOutputTensorCount(); ++i)
        EXPECT_EQ(interpreter.GetOutputTensorInfo(i).shape, GetParam().outputShapes[i]) << "output " << i;

    const auto image = FixedImage(GetParam().inputShape[1], GetParam().inputShape[2]);
    interpreter.AllocateTensors();
    interpreter.SetInputTensorData(0, image);
    interpreter.Invoke();
    const auto expected = RunReference(*model, {image});

    ASSERT_EQ(expected.size(), GetParam().outputShapes.size());
    for (size_t o = 0; o < expected.size(); ++o) {
        // Sized from the reference result, which gives the interpreter's output a buffer of the
        // expected element count.
        std::vector<float> actual(expected[o].size());
        interpreter.GetOutputTensorData(static_cast<int>(o), actual);
        double worst = 0, largest = 0;
        for (size_t i = 0; i < actual.size(); ++i) {
            // A NaN would slip through the comparison below: std::max(worst, NaN) keeps worst, as
            // comparing with NaN is false.
            ASSERT_TRUE(std::isfinite(actual[i])) << "output " << o << " element " << i;
            worst = std::max(worst, std::abs(double(actual[i]) - expected[o][i]));
            largest = std::max(largest, std::abs(double(expected[o][i])));
        }
        // With a relative tolerance of 2e-3 and a largest magnitude of 1000 the limit is 0.001 + 2
        // = 2.001; with the default of 0 it stays at 0.001.
        EXPECT_LE(worst, 1e-3 + GetParam().relativeTolerance * largest) << "output " << o << " (largest magnitude " << largest << ")";
        // Two outputs of nothing but zeros would agree perfectly and prove nothing.
        EXPECT_GT(largest, 0.0) << "output " << o << " is all zero";
        // Goes into the XML or JSON report, so the margin can be followed even while the test
        // passes.
        RecordProperty("worst_difference_output_" + std::to_string(o), std::to_string(worst));
    }
}

// The hand-pose engine runs the hands of a frame as one batch: each must come out exactly as
// when run alone, in its own place.
TEST(RealModelBatch, TwoImagesInOneInvokeEqualTwoRuns) {
    for (const char* file : {"hand_landmark_224_full", "palm_detection_192_full"}) {
        const auto model = LoadModelFile(file);
        if (!model) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", file << ".tflite is not in assets/mlModels (scripts/fetch-models)");
        InterpreterOptions options;
        options.threads = 4;
        Interpreter alone(*model, options), batched(*model, options);
        // Set before AllocateTensors, like the other settings that shape an interpreter in these
        // tests.
        batched.SetMaxBatchSize(2);
        alone.AllocateTensors();
        batched.AllocateTensors();
        const int side = alone.GetInputTensorInfo(0).shape[1];
        std::vector<float> images[2] = {FixedImage(side, side), FixedImage(side, side)};
        // Reversing the flat array turns the picture by 180 degrees and swaps the first and last
        // channel. The two items therefore differ, and results landing in the wrong slot would
        // show.
        std::reverse(images[1].begin(), images[1].end());
        for (int item = 0; item < 2; ++item) batched.SetInputTensorData(0, item, images[item]);
        batched.Invoke(2);
        for (int item = 0; item < 2; ++item) {
            alone.SetInputTensorData(0, images[item]);
            alone.Invoke();
            for (int o = 0; o < alone.GetOutputTensorCount(); ++o) {
                size_t count = 1;
                // Taken from the unbatched interpreter, so it is the element count of one item.
                for (int d : alone.GetOutputTensorInfo(o).shape) count *= static_cast<size_t>(d);
                std::vector<float> expected(count), actual(count);
                alone.GetOutputTensorData(o, expected);
                batched.GetOutputTensorData(o, item, actual);
                // Exact float equality, with no tolerance: batching may not even change rounding.
                EXPECT_EQ(actual, expected) << file << " item " << item << " output " << o;
            }
        }
    }
}

TEST(RealModelThreads, InvokeFromChangingThreadsCompletes) {
    const auto model = LoadModelFile("pose_landmark_full");
    if (!model) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "pose_landmark_full.tflite is not in assets/mlModels (scripts/fetch-models)");
    InterpreterOptions options;
    options.threads = 4;
    Interpreter interpreter(*model, options);
    interpreter.AllocateTensors();
    const auto image = FixedImage(256, 256);
    for (int i = 0; i < 20; ++i) {
        // Each round uses a new thread, while the interpreter was built on the test's own thread.
        // The join comes before the next round, so calls never overlap. No output is read;
        // finishing all 20 rounds is the whole check.
        std::thread worker([&] {
            interpreter.SetInputTensorData(0, image);
            interpreter.Invoke();
        });
        worker.join();
    }
}

// The pose runner reads only the landmarks and the person flag of the body-landmark networks;
// with the segmentation and heat-map heads dropped those two outputs must not change.
TEST(RealModelHeads, BodyLandmarksWithoutTheUnusedHeadsAreUnchanged) {
    for (const char* file : {"pose_landmark_lite", "pose_landmark_full"}) {
        const auto model = LoadModelFile(file);
        if (!model) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", file << ".tflite is not in assets/mlModels (scripts/fetch-models)");
        const auto image = FixedImage(256, 256);
        // Index 0 holds the full run, index 1 the pruned one.
        std::vector<std::vector<float>> outputs[2];
        for (int pruned = 0; pruned < 2; ++pruned) {
            InterpreterOptions options;
            options.threads = 2;
            Interpreter interpreter(*model, options);
            const int used[] = {0, 1};
            // Chosen before AllocateTensors, so that the allocation already knows which outputs
            // are wanted.
            if (pruned) interpreter.ComputeOnlyOutputs(used);
            interpreter.AllocateTensors();
            interpreter.SetInputTensorData(0, image);
            interpreter.Invoke();
            for (int o : used) {
                // The sizes are those of outputs 0 and 1 in kModels: {1, 195} and {1, 1}.
                std::vector<float>& values = outputs[pruned].emplace_back(o == 0 ? 195 : 1);
                interpreter.GetOutputTensorData(o, values);
            }
            if (pruned) {
                // Has the right size for output 2, {1, 256, 256, 1}, so a size mismatch cannot be
                // the cause of the exception.
                std::vector<float> mask(256 * 256);
                EXPECT_THROW(interpreter.GetOutputTensorData(2, mask), InterpreterError) << file;
            }
        }
        EXPECT_EQ(outputs[1], outputs[0]) << file;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// a new entry in kModels must have a file name that fits.
INSTANTIATE_TEST_SUITE_P(Models, RealModelTest, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return info.param.file; });

}  // namespace
