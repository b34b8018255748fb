/*
 * Pins down how a device's model text, its model and the build flags turn into options, and how
 * the frame resolution setting cycles. The first two tests run tables, so a new device or build
 * combination is one more row. Failure messages carry the row's text or model name to identify it.
 */
#include <gtest/gtest.h>

#include "bodytracking/records/DeviceUtils.h"
#include "bodytracking/records/GlobalOptions.h"
#include "bodytracking/records/ProcessFrameResConfig.h"

using namespace Lumo;

TEST(DeviceUtilsTest, ModelStringsMatchExactlyInRowOrder) {
    struct Case {
        std::optional<std::string> text;
        DeviceModel expected;
    };
    // Missing text and unknown text both map to Others, and so does a known name in lower case,
    // which shows that the match is case-sensitive.
    const Case cases[] = {
        {std::nullopt, DeviceModel::Others},
        {"Linux PC", DeviceModel::Others},
        {"TrovaBox A1", DeviceModel::TrovaBoxA},
        {"trovabox a1", DeviceModel::Others},
        {"PartnerBox D2", DeviceModel::PartnerBoxD},
        {"MediaBox E1", DeviceModel::MediaBoxE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceUtils::LookUpDeviceModel(c.text), c.expected) << c.text.value_or("<none>");
    // The loop runs past both ends of the valid range 1 to 4, so -1, 0, 5 and 6 have to be
    // rejected.
    for (int o = -1; o <= 6; ++o) EXPECT_EQ(DeviceUtils::IsValidScreenOrientation(o), o >= 1 && o <= 4) << o;
}

TEST(GlobalOptionsTest, DefaultsPerDeviceAndBuild) {
    struct Case {
        DeviceModel model;
        bool android;
        bool internal;
        bool trovaCamera;
        bool dedicatedGpu;
        bool internalFeatures;
    };
    // The last row repeats MediaBoxE with Android off: camera and dedicated GPU thread, both on in
    // the second row, must then be off, while internal features still follow the development flag.
    const Case cases[] = {
        {DeviceModel::Others, true, false, false, false, false},
        {DeviceModel::MediaBoxE, true, false, true, true, false},
        {DeviceModel::PartnerBoxD, true, false, true, false, false},
        {DeviceModel::TrovaBoxA, true, true, true, false, true},
        {DeviceModel::MediaBoxE, false, true, false, false, true},
    };
    for (const auto& c : cases) {
        PreprocessorSymbols symbols;
        symbols.IsAndroid = c.android;
        // The default of IsEditor depends on how the tree was built, so it is fixed here to give
        // the same results in every build.
        symbols.IsEditor = false;
        symbols.IsDevelopment = c.internal;
        GlobalOptions options;
        options.InitializeDefaults(symbols, c.model);
        EXPECT_EQ(options.enableTrovaCamera, c.trovaCamera) << DeviceModelName(c.model);
        EXPECT_EQ(options.runGpuPredictionOnDedicatedThread, c.dedicatedGpu) << DeviceModelName(c.model);
        EXPECT_EQ(options.enableInternalFeatures, c.internalFeatures) << DeviceModelName(c.model);
        // These three stay off for each row, whatever the model or build.
        EXPECT_FALSE(options.disableAutoModelAndProcessorSelection);
        EXPECT_FALSE(options.autoEnableRuntimeStatusBar);
        EXPECT_FALSE(options.enableProcessDropFrame);
    }
}

TEST(ProcessFrameResConfigTest, NextWrapsFromMaxToLow) {
    ProcessFrameResConfig config;
    // The config starts at Low_144 and is not reset between steps, so the list begins with its
    // successor and ends back at the start.
    const ProcessFrameShorterEdgeLength expected[] = {ProcessFrameShorterEdgeLength::Med_360,
        ProcessFrameShorterEdgeLength::High_720, ProcessFrameShorterEdgeLength::Max, ProcessFrameShorterEdgeLength::Low_144};
    for (auto e : expected) {
        config.SetProcessFrameResToNext();
        EXPECT_EQ(config.shorterEdgeLength, e);
    }
}
