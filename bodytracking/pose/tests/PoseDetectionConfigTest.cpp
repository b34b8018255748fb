/*
 * Tests how a pose model and a processor are chosen: the per-device table, manual stepping and
 * naming, and the automatic selection that combines them. It also covers the interpreter options
 * and thread counts derived from a processor. The device is pinned through an environment variable
 * and some cases change the process-wide GlobalOptions, so both have to be restored before other
 * tests run.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include <thread>

#include "bodytracking/pose/PoseDetectionConfig.h"
#include "bodytracking/records/GlobalOptions.h"

using namespace Lumo;

namespace {

// Pins the device-model string for one test.
class DeviceModelScope {
public:
    explicit DeviceModelScope(const char* model) {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv("JH_DEVICE_MODEL")) old_ = old;
        setenv("JH_DEVICE_MODEL", model, 1);
    }
    ~DeviceModelScope() {
        // Unsetting, when no value was saved, lets later tests see the variable as absent.
        if (old_.empty()) unsetenv("JH_DEVICE_MODEL");
        else setenv("JH_DEVICE_MODEL", old_.c_str(), 1);
    }

private:
    std::string old_;
};

}  // namespace

TEST(PoseDetectionConfigTest, SizeOptions) {
    struct Case {
        int level;
        cv::Size landscape, portrait;
    };
    // The level is the short side and the long side is level * 16 / 9 with the fraction dropped:
    // 100 gives 177.8 and so 177. Landscape comes first.
    const Case cases[] = {{144, {256, 144}, {144, 256}}, {360, {640, 360}, {360, 640}}, {100, {177, 100}, {100, 177}}};
    for (const auto& c : cases) {
        const auto options = PoseDetectionConfig::GetSizeOptions(c.level);
        ASSERT_EQ(options.size(), 2u);
        EXPECT_EQ(options[0], c.landscape) << c.level;
        EXPECT_EQ(options[1], c.portrait) << c.level;
    }
}

TEST(PoseDetectionConfigTest, PerDeviceTable) {
    struct Row {
        DeviceModel device;
        ProcessorType processor;
        const char* accurate;
        const char* fast;
    };
    // The first three devices use one model for both preferences; only the last three trade
    // accuracy for speed.
    const Row rows[] = {
        {DeviceModel::TrovaBoxA, ProcessorType::NNAPI, "mnv1_fuse3_int8", "mnv1_fuse3_int8"},
        {DeviceModel::TrovaBoxB, ProcessorType::RKNN, "mnv1_fuse3_256p", "mnv1_fuse3_256p"},
        {DeviceModel::TrovaBoxC, ProcessorType::RKNN, "mnv1_fuse3_256p", "mnv1_fuse3_256p"},
        {DeviceModel::PartnerBoxD, ProcessorType::HEXAGON, "mnv1_fuse3_int8", "mnv1_a50_fuse5_int8"},
        {DeviceModel::MediaBoxE, ProcessorType::GPU, "mnv1_fuse3_256p", "mnv1_a50_fuse5_256p"},
        {DeviceModel::Others, ProcessorType::GPU, "mnv1_fuse3_256p", "mnv1_a50_fuse5_256p"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MlProcessorUtils::PreferredProcessor(row.device), row.processor) << DeviceModelName(row.device);
        EXPECT_EQ(PoseDetectionConfig::PreferredModel(row.device, ModelPreference::Accurate), row.accurate);
        EXPECT_EQ(PoseDetectionConfig::PreferredModel(row.device, ModelPreference::Fast), row.fast);
    }
    EXPECT_EQ(PoseDetectionConfig::poseModelNames.size(), 6u);
    EXPECT_EQ(std::string(*MlProcessorUtils::ProcessorTypeString(ProcessorType::HEXAGON)), "HEXAGON");
    // A value outside the enum has no name and yields an empty optional, which is why callers
    // supply a fallback text.
    EXPECT_FALSE(MlProcessorUtils::ProcessorTypeString(static_cast<ProcessorType>(7)));
}

TEST(PoseDetectionConfigTest, StepsWrapAndRaiseTheProcessorEvent) {
    PoseDetectionConfig config;
    int changes = 0;
    config.OnProcessorChange.Add([&] { ++changes; });
    // Index 5 is the last of the six models, so the next step wraps to 0. Model changes do not
    // raise the processor event, and the count is still 0 before the next call.
    config.poseModelIndex = 5;
    config.SetDefaultModelToNext();
    EXPECT_EQ(config.poseModelIndex, 0);
    config.SetDefaultProcessorType(ProcessorType::RKNN);
    EXPECT_EQ(changes, 1);
    config.SetProcessorToNext();
    EXPECT_EQ(config.CurrentProcessorType(), ProcessorType::GPU);
    EXPECT_EQ(changes, 2);
    config.SetDefaultModel("mnv1_a50_fuse3_int8");
    EXPECT_EQ(config.poseModelIndex, 4);
    // Unknown names and processor values are ignored: the index stays at 4 and no event is raised.
    config.SetDefaultModel("no such model");
    EXPECT_EQ(config.poseModelIndex, 4);
    config.SetDefaultProcessorType(static_cast<ProcessorType>(9));
    EXPECT_EQ(changes, 2);
    PoseDetectionConfig copy;
    // Set takes over the selection without raising the processor event, so the count stays at 2.
    copy.Set(config);
    EXPECT_EQ(copy.poseModelIndex, 4);
    EXPECT_EQ(changes, 2);
}

TEST(PoseDetectionConfigTest, AutoSelectOnAnUnknownDevice) {
    // A device name not in the table resolves to the Others row, which prefers the GPU and, for
    // Fast, "mnv1_a50_fuse5_256p".
    DeviceModelScope device("Some Desktop");
    GlobalOptions& options = GlobalOptions::shared();
    struct Case {
        const char* name;
        bool disable;
        bool overwriteForGpu;
        ProcessorType processor;
        std::string model;
    };
    const Case cases[] = {
        {"automatic", false, false, ProcessorType::GPU, "mnv1_a50_fuse5_256p"},
        {"GPU override keeps the model", false, true, ProcessorType::GPU, "mnv1_fuse3_int8"},
        {"disabled keeps both", true, false, ProcessorType::CPU, "mnv1_fuse3_int8"},
    };
    for (const auto& c : cases) {
        PoseDetectionConfig config;
        // Index 3 is "mnv1_fuse3_int8" and processor index 2 is the CPU. Both differ from the
        // automatic choice, so each case shows exactly which of the two was replaced.
        config.poseModelIndex = 3;
        config.processorIndex = 2;
        options.disableAutoModelAndProcessorSelection = c.disable;
        const auto [processor, model] = config.AutoSelect(ModelPreference::Fast, c.overwriteForGpu);
        // Cleared right after the call, since these options are shared by the whole process and
        // would leak into the next case.
        options.disableAutoModelAndProcessorSelection = false;
        EXPECT_EQ(processor, c.processor) << c.name;
        EXPECT_EQ(model, c.model) << c.name;
        // AutoSelect has to store its choice in the config as well as return it.
        EXPECT_EQ(config.CurrentPoseModelName(), c.model) << c.name;
    }
}

TEST(PoseDetectionConfigTest, AutoSelectOnAnNpuBox) {
    // This name must resolve to a box whose row prefers RKNN, where Fast and Accurate share one
    // model.
    DeviceModelScope device("TrovaBox B1");
    PoseDetectionConfig config;
    const auto [processor, model] = config.AutoSelect(ModelPreference::Fast, false);
    EXPECT_EQ(processor, ProcessorType::RKNN);
    EXPECT_EQ(model, "mnv1_fuse3_256p");
}

TEST(MlProcessorUtilsTest, InterpreterOptionsPerProcessor) {
    // A processor without a delegate here runs the CPU with the setting's threads (3 below).
    struct Case {
        ProcessorType processor;
        unsigned cores;
        int threads;
        bool gpu, nnapi, hexagon;
    };
    // The CPU case derives its threads from the core count, 8 giving 4 and 2 giving 2. With a GPU,
    // NNAPI or Hexagon delegate the last argument, 3, is used instead, while RKNN gets a single
    // thread and none of the three delegates.
    const Case cases[] = {
        {ProcessorType::CPU, 8, 4, false, false, false},
        {ProcessorType::CPU, 2, 2, false, false, false},
        {ProcessorType::GPU, 8, 3, true, false, false},
        {ProcessorType::NNAPI, 8, 3, false, true, false},
        {ProcessorType::HEXAGON, 8, 3, false, false, true},
        {ProcessorType::RKNN, 8, 1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(MlProcessorUtils::ProcessorTypeString(c.processor).value_or("?"));
        platform::nn::InterpreterOptions options;
        MlProcessorUtils::InitializeInterpreterOptions(options, c.processor, c.cores, 3);
        EXPECT_EQ(options.threads, c.threads);
        EXPECT_EQ(options.HasGpuDelegate(), c.gpu);
        EXPECT_EQ(options.UseNNAPI(), c.nnapi);
        EXPECT_EQ(options.HasHexagonDelegate(), c.hexagon);
    }
}

TEST(MlProcessorUtilsTest, ThreadsWithoutDelegateDefaultToTheMachine) {
    // The count is held between 1 and 4, so 15 cores give 4. Zero is a real input:
    // hardware_concurrency returns it when the number of cores is unknown.
    EXPECT_EQ(GlobalOptions::DefaultCpuThreads(0), 1);
    EXPECT_EQ(GlobalOptions::DefaultCpuThreads(2), 2);
    EXPECT_EQ(GlobalOptions::DefaultCpuThreads(15), 4);
    GlobalOptions options;
    options.InitializeDefaults(PreprocessorSymbols{}, DeviceModel::Others);
    EXPECT_EQ(options.cpuThreadsWithoutDelegate, GlobalOptions::DefaultCpuThreads(std::thread::hardware_concurrency()));
}
