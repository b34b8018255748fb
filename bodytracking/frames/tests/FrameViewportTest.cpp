/*
 * Checks how a list of pan, tilt and zoom adjustments becomes a pixel rectangle of a frame, how
 * adjustment values are clamped, and how the persisted kind keeps them in a preference store. The
 * viewport tests wrap plain values in transient adjustments and compare exact rectangles on a
 * 1280x720 frame. The persisted tests share a fixture with its own store file per test and
 * JH_DEVICE_MODEL unset, because that variable decides the default zoom. In those tests an
 * adjustment is constructed, then reloaded, then read, since construction alone leaves the stored
 * keys unread.
 */
#include "bodytracking/frames/FrameViewport.h"
#include "bodytracking/frames/PersistedFrameViewportAdjustment.h"
#include "bodytracking/frames/TransientFrameViewportAdjustment.h"
#include "engine/storage/PreferenceStore.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Lumo {
namespace {

// SetValue clamps what it stores, so a case must use values within range to be tested as written:
// at zoom 2 the pan and tilt limit is 0.25.
std::shared_ptr<FrameViewportAdjustment> Adjustment(glm::vec3 value) {
    auto adjustment = std::make_shared<TransientFrameViewportAdjustment>();
    adjustment->SetValue(value);
    return adjustment;
}

struct ViewportCase {
    const char* name;
    std::vector<glm::vec3> values;
    // Mirrored flips the direction of the pan and inverted that of the tilt; neither changes a
    // centred rectangle.
    bool mirrored, inverted;
    cv::Rect expected;
};

TEST(FrameViewportTest, ViewportInFrameOnA1280x720Frame) {
    // Pan and tilt are fractions of the area being cut. With {0.25, 0, 2} the width is 1280 / 2 =
    // 640 and the centre moves from 640 to 640 + 0.25 x 1280 = 960, so the left edge is 640;
    // mirrored, the centre is 320 and the left edge 0. Edges are rounded, not sizes: a height of
    // 411.43 from 154.29 to 565.71 becomes 154 .. 566, which is 412. In the last case the second
    // pan counts in the 640 wide part: centre 640 + 0.25 x 640 = 800, width 320, left edge 640.
    const std::vector<ViewportCase> cases = {
        {"no adjustment", {}, false, false, {0, 0, 1280, 720}},
        {"identity", {{0, 0, 1}}, false, false, {0, 0, 1280, 720}},
        {"identity mirrored inverted", {{0, 0, 1}}, true, true, {0, 0, 1280, 720}},
        {"zoom 2", {{0, 0, 2}}, false, false, {320, 180, 640, 360}},
        {"zoom 2 mirrored inverted", {{0, 0, 2}}, true, true, {320, 180, 640, 360}},
        {"pan right", {{0.25f, 0, 2}}, false, false, {640, 180, 640, 360}},
        {"pan right mirrored", {{0.25f, 0, 2}}, true, false, {0, 180, 640, 360}},
        {"tilt down", {{0, 0.25f, 2}}, false, false, {320, 360, 640, 360}},
        {"tilt down inverted", {{0, 0.25f, 2}}, false, true, {320, 0, 640, 360}},
        {"two identities", {{0, 0, 1}, {0, 0, 1}}, true, true, {0, 0, 1280, 720}},
        // 1280 / (1.4 x 1.25) = 731.43 wide, centred: 274.29 .. 1005.71.
        {"persisted then crop", {{0, 0, 1.4f}, {0, 0, 1.25f}}, false, true, {274, 154, 732, 412}},
        // The second pan acts inside the part the first one chose.
        {"pan inside zoom", {{0, 0, 2}, {0.25f, 0, 2}}, false, false, {640, 270, 320, 180}},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<FrameViewportAdjustment>> list;
        for (auto v : c.values) list.push_back(Adjustment(v));
        FrameViewport viewport(list);
        EXPECT_EQ(viewport.ViewportInFrame(1280, 720, c.mirrored, c.inverted), c.expected) << c.name;
    }
}

TEST(FrameViewportTest, AChangedAdjustmentChangesTheViewportAndAddAppends) {
    auto persisted = Adjustment({0, 0, 1});
    FrameViewport viewport({persisted});
    // The viewport keeps the shared adjustment and reads its value on each call, so this change
    // shows without building a new viewport.
    persisted->SetValue({0, 0, 2});
    EXPECT_EQ(viewport.ViewportInFrame(1280, 720, false, false), cv::Rect(320, 180, 640, 360));
    // Zooms multiply along the list: 2 x 2 = 4 gives a width of 1280 / 4 = 320 and a left edge of
    // (1280 - 320) / 2 = 480.
    viewport.AddAdjustment(Adjustment({0, 0, 2}));
    EXPECT_EQ(viewport.ViewportInFrame(1280, 720, false, false), cv::Rect(480, 270, 320, 180));
}

struct ClampCase {
    const char* name;
    glm::vec3 in, expected;
};

TEST(FrameViewportAdjustmentTest, ValuesStayInsideTheFrame) {
    // The zoom is held to 1 .. 4 and the pan and tilt to half of what the zoom leaves over, (1 - 1
    // / zoom) / 2: nothing at zoom 1, 0.25 at zoom 2 and 0.375 at zoom 4. The expected values are
    // compared exactly, and these limits have exact binary values.
    const std::vector<ClampCase> cases = {
        {"no pan without zoom", {0.4f, 0, 1}, {0, 0, 1}},
        {"zoom capped at 4", {0, 0, 5}, {0, 0, 4}},
        {"zoom at least 1", {0, 0, 0.5f}, {0, 0, 1}},
        {"pan and tilt clamped", {0.5f, -0.5f, 2}, {0.25f, -0.25f, 2}},
        {"inside stays", {0.1f, 0.2f, 2}, {0.1f, 0.2f, 2}},
        {"at zoom 4", {1, 1, 4}, {0.375f, 0.375f, 4}},
    };
    for (const auto& c : cases) {
        TransientFrameViewportAdjustment adjustment;
        adjustment.SetValue(c.in);
        EXPECT_EQ(adjustment.GetValue(), c.expected) << c.name;
    }
    TransientFrameViewportAdjustment adjustment;
    adjustment.SetValue({0, 0, 2});
    // The delta is added to the current value before clamping: 0 + 0.3 exceeds the limit of 0.25
    // at zoom 2.
    adjustment.AdjustValue({0.3f, 0, 0});
    EXPECT_EQ(adjustment.GetValue(), glm::vec3(0.25f, 0, 2)) << "adjusting clamps too";
    adjustment.ResetValue();
    EXPECT_EQ(adjustment.GetValue(), glm::vec3(0, 0, 1));
}

class PersistedAdjustmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's store.
        file = std::filesystem::temp_directory_path() /
               ("jh_frames_prefs_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite");
        // A file left by an earlier process with the same id would bring its keys into this test.
        std::filesystem::remove(file);
        store = std::make_unique<engine::PreferenceStore>(file);
        const char* model = std::getenv("JH_DEVICE_MODEL");
        if (model) savedModel = model;
        // Unset after saving, so a model set on the developer's machine can't change the default
        // zoom the tests expect.
        unsetenv("JH_DEVICE_MODEL");
    }
    void TearDown() override {
        // The store is destroyed before its file is deleted; the two suffixes are the write-ahead
        // log and shared memory files SQLite may put beside a database.
        store.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
        if (savedModel.empty()) unsetenv("JH_DEVICE_MODEL");
        else setenv("JH_DEVICE_MODEL", savedModel.c_str(), 1);
    }

    std::filesystem::path file;
    std::unique_ptr<engine::PreferenceStore> store;
    // Empty means there was no model to put back.
    std::string savedModel;
};

TEST_F(PersistedAdjustmentTest, SetValueWritesTheThreeKeysAndReloadReadsThemBack) {
    PersistedFrameViewportAdjustment adjustment(store.get());
    adjustment.Reload();
    EXPECT_EQ(adjustment.GetValue(), glm::vec3(0, 0, 1)) << "no keys, an ordinary device";
    EXPECT_FALSE(store->HasKey("team.trova.lumo.frameViewportAdjustment.z")) << "loading writes nothing";

    // The clamped value is what gets stored: x 0.5 comes out as 0.25 at zoom 2, while y 0.1 is
    // within the limit and stays.
    adjustment.SetValue({0.5f, 0.1f, 2});
    EXPECT_FLOAT_EQ(store->GetFloat("team.trova.lumo.frameViewportAdjustment.x"), 0.25f);
    EXPECT_FLOAT_EQ(store->GetFloat("team.trova.lumo.frameViewportAdjustment.y"), 0.1f);
    EXPECT_FLOAT_EQ(store->GetFloat("team.trova.lumo.frameViewportAdjustment.z"), 2.0f);
    adjustment.AdjustValue({0, 0, 1});
    EXPECT_FLOAT_EQ(store->GetFloat("team.trova.lumo.frameViewportAdjustment.z"), 3.0f) << "every change is saved";

    // A second object on the same store stands in for a restart of the program.
    PersistedFrameViewportAdjustment nextRun(store.get());
    EXPECT_EQ(nextRun.GetValue(), glm::vec3(0, 0, 1)) << "until reloaded";
    nextRun.Reload();
    EXPECT_EQ(nextRun.GetValue(), glm::vec3(0.25f, 0.1f, 3));
}

TEST_F(PersistedAdjustmentTest, StoredValuesOutOfRangeAreClampedAndPartialKeysFallBack) {
    // Key y is left out on purpose, so its fallback of 0 is tested together with the clamping of
    // the other two.
    store->SetFloat("team.trova.lumo.frameViewportAdjustment.x", 0.9f);
    store->SetFloat("team.trova.lumo.frameViewportAdjustment.z", 9.0f);
    PersistedFrameViewportAdjustment adjustment(store.get());
    adjustment.Reload();
    // The pan limit comes from the clamped zoom: 9 becomes 4 and x is cut to 0.375. A limit taken
    // from the stored 9 would have been 0.444.
    EXPECT_EQ(adjustment.GetValue(), glm::vec3(0.375f, 0, 4));
    EXPECT_FLOAT_EQ(store->GetFloat("team.trova.lumo.frameViewportAdjustment.z"), 9.0f) << "nothing written back";
}

TEST_F(PersistedAdjustmentTest, BoxesWithAWideCameraDefaultToZoom14AndResetDeletesTheKeys) {
    struct Case {
        const char* model;
        float zoom;
    };
    for (const Case& c : {Case{"TrovaBox C1", 1.4f}, Case{"PartnerBox D2", 1.4f}, Case{"TrovaBox A1", 1.0f},
                          Case{"Linux PC", 1.0f}}) {
        // The default follows the variable at the time of the call, so one process can go through
        // several models.
        setenv("JH_DEVICE_MODEL", c.model, 1);
        EXPECT_FLOAT_EQ(PersistedFrameViewportAdjustment::GetDeviceDefault().z, c.zoom) << c.model;
    }
    setenv("JH_DEVICE_MODEL", "TrovaBox C1", 1);
    PersistedFrameViewportAdjustment adjustment(store.get());
    adjustment.Reload();
    EXPECT_FLOAT_EQ(adjustment.GetValue().z, 1.4f);
    // Writes the keys first, so that their absence after the reset shows a deletion.
    adjustment.SetValue({0.1f, 0, 2});
    // Reset goes back to the device default, not to zoom 1, and leaves no keys behind, so a later
    // run takes its default from the model again.
    adjustment.ResetValue();
    EXPECT_EQ(adjustment.GetValue(), glm::vec3(0, 0, 1.4f));
    for (const char* key : {"team.trova.lumo.frameViewportAdjustment.x", "team.trova.lumo.frameViewportAdjustment.y",
                            "team.trova.lumo.frameViewportAdjustment.z"})
        EXPECT_FALSE(store->HasKey(key)) << key;
    PersistedFrameViewportAdjustment nextRun(store.get());
    nextRun.Reload();
    EXPECT_FLOAT_EQ(nextRun.GetValue().z, 1.4f) << "the next run starts at the default too";
}

}  // namespace
}  // namespace Lumo
