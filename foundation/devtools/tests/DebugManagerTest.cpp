/*
 * Tests the gate that decides whether a device gets the debug panel, from the device id and white
 * list through to the F1 key and the visibility listener. The panel, the config cache and the
 * device id variable are shared by the whole process, so the fixture sets them up before each test
 * and clears them afterwards. Separate cases cover the small developer components, the see-through
 * sprites and the camera layer mask, each in a scene built through a TestEngine.
 */
#include "foundation/devtools/DebugManager.h"

#include "engine/testing/TestEngine.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/devtools/DebugPanel.h"
#include "foundation/devtools/DisableInRelease.h"
#include "foundation/devtools/PerfStats.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Keeps every visibility change in order, so a test can check both the values and how many notices
// came.
struct Listener : IDebugPanelVisibilityListener {
    std::vector<bool> seen;
    void OnDebugPanelVisibilityChanged(bool visible) override { seen.push_back(visible); }
};

class DebugManagerTest : public ::testing::Test {
protected:
    DebugManagerTest() {
        // A panel initialised by an earlier test would make the isInitialized checks pass or fail
        // for the wrong reason.
        DebugPanel::ResetForTests();
        setenv("JH_DEVICE_ID", "dev-android-1", 1);
        auto config = std::make_unique<GlobalConfig>();
        configPtr = config.get();
        // The cache takes ownership; configPtr stays usable for changing flags until the
        // destructor erases the entry.
        GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(config);
    }
    ~DebugManagerTest() override {
        unsetenv("JH_DEVICE_ID");
        GlobalConfig::cache().erase("ProductionGlobalConfig");
        DebugPanel::ResetForTests();
    }
    // Builds a scene with one configured gate. The object is switched off before the component is
    // added and switched on last, so the list and listener are in place by the time the gate
    // becomes active.
    DebugManager& MakeGate(DevWhiteList list, Listener* listener = nullptr) {
        DebugManager* gate = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("DebugManager");
            object.SetActive(false);
            gate = &object.AddComponent<DebugManager>();
            gate->devWhiteList = std::move(list);
            gate->partyGameViewManager = listener;
            object.SetActive(true);
        });
        return *gate;
    }
    engine::testing::TestEngine test;
    GlobalConfig* configPtr = nullptr;
};

TEST_F(DebugManagerTest, OnlyTheAndroidListOpensThePanel) {
    DevWhiteList iosOnly;
    // The id matches the test device but sits in the iOS list, which must not count here.
    iosOnly.iosDevices = {{"tester phone", "dev-android-1"}};
    MakeGate(iosOnly);
    EXPECT_FALSE(DebugPanel::isInitialized());
}

TEST_F(DebugManagerTest, WhiteListedDeviceGetsThePanelAndTheLandingHearsItsVisibility) {
    DevWhiteList list;
    list.androidDevices = {{"tester TV box", "dev-android-1"}};
    Listener landing;
    MakeGate(list, &landing);
    ASSERT_TRUE(DebugPanel::isInitialized());
    DebugPanel::SetVisible(true);
    DebugPanel::SetVisible(false);
    EXPECT_EQ(landing.seen, (std::vector<bool>{true, false}));
}

// F1 shows and hides the panel once the gate has initialised it; on a device off the list it
// does nothing.
TEST_F(DebugManagerTest, F1TogglesThePanelOnlyOnAWhiteListedDevice) {
    // The listed device runs first, so the second pass also shows that the reset leaves nothing
    // behind from an opened panel.
    for (bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed device" : "other device");
        DebugPanel::ResetForTests();
        DevWhiteList list;
        list.androidDevices = {{"tester TV box", listed ? "dev-android-1" : "dev-android-2"}};
        Listener landing;
        MakeGate(list, &landing);
        std::vector<bool> seen;
        for (int press = 0; press < 3; ++press) {
            test.engine().input().Feed({engine::KeyCode::F1, true});
            test.RunFrames(1);
            // The release gets a frame of its own, so that the next pass feeds a new press and not
            // a key still held.
            test.engine().input().Feed({engine::KeyCode::F1, false});
            test.RunFrames(1);
            seen.push_back(DebugPanel::isVisible());
        }
        if (listed) {
            EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
            EXPECT_EQ(landing.seen, (std::vector<bool>{true, false, true}));
            // Of three presses, the first and third show the panel and the second hides it, hence
            // two log lines.
            EXPECT_EQ(test.log().Count("DebugManager: the debug panel is shown"), 2);
        } else {
            EXPECT_EQ(seen, (std::vector<bool>{false, false, false}));
            EXPECT_TRUE(landing.seen.empty());
        }
        // Without this, messages from the listed pass would still be in the log during the next
        // one.
        test.log().Clear();
    }
}

TEST_F(DebugManagerTest, HiddenDevButtonKeepsThePanelAwayEvenFromDevelopers) {
    // The device is on the right list, so the config flag alone must keep the panel closed.
    configPtr->hideDevButton = true;
    DevWhiteList list;
    list.androidDevices = {{"tester TV box", "dev-android-1"}};
    MakeGate(list);
    EXPECT_FALSE(DebugPanel::isInitialized());
}

TEST_F(DebugManagerTest, IdMatchIsExact) {
    DevWhiteList list;
    // One entry differs only in case, and the other merely starts with the id asked for; neither
    // may match it.
    list.androidDevices = {{"a", "DEV-ANDROID-1"}, {"b", "dev-android-10"}};
    EXPECT_FALSE(list.IsWhiteListDevice("dev-android-1"));
    EXPECT_TRUE(list.IsWhiteListDevice("dev-android-10"));
}

TEST_F(DebugManagerTest, DeveloperComponents) {
    engine::GameObject* hidden = nullptr;
    PerfStats* stats = nullptr;
    std::string shown;
    test.LoadScene([&](engine::Scene& scene) {
        hidden = &scene.CreateGameObject("release-only");
        hidden->AddComponent<DisableInRelease>();
        stats = &scene.CreateGameObject("perf").AddComponent<PerfStats>();
        stats->interval = 1.0f;
        stats->label = [&](const std::string& text) { shown = text; };
    });
    // 80 frames of 0.02 s make 1.6 s, enough for the one-second window to close once. The
    // tolerance of 1.5 leaves room for one frame more or less in the count, which shifts the
    // average by about 1.
    test.RunFrames(80, 0.02);
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_NEAR(stats->lastFpsAvg, 50.0f, 1.5f) << "about 50 frames counted in each second";
    EXPECT_EQ(shown, PerfStats::Format(50.0f, stats->lastFpsAvg));
    // Each number is padded to five characters with one decimal: 123.456 rounds to 123.5, and 7.0
    // gets two spaces besides the separator.
    EXPECT_EQ(PerfStats::Format(123.456f, 7.0f), "FPS: 123.5   7.0");
}

}  // namespace

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "foundation/devtools/ToggleDebugView.h"
#include "foundation/util/CameraExtension.h"

namespace {

TEST(ToggleDebugViewTest, ListedSpritesBecomeSeeThroughOnlyWhenEnabled) {
    engine::testing::TestEngine test;
    engine::SpriteRenderer* listed = nullptr;
    engine::SpriteRenderer* other = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& a = scene.CreateGameObject("hitbox");
        listed = &a.AddComponent<engine::SpriteRenderer>();
        other = &scene.CreateGameObject("art").AddComponent<engine::SpriteRenderer>();
        auto& toggle = scene.CreateGameObject("toggle").AddComponent<ToggleDebugView>();
        // Only the first object is listed; the second sprite is there to show that others keep
        // full alpha.
        toggle.components = {engine::Ref<engine::GameObject>(&a)};
        toggle.enabled = true;
    });
    test.RunFrames(1);
    EXPECT_NEAR(listed->color.a, 100.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(listed->color.r, 1.0f);
    EXPECT_FLOAT_EQ(other->color.a, 1.0f);
}

TEST(CameraExtensionTest, UnknownLayerLeavesTheMaskAlone) {
    engine::testing::TestEngine test;
    engine::Camera* camera = nullptr;
    test.LoadScene([&](engine::Scene& scene) { camera = &scene.CreateGameObject("cam").AddComponent<engine::Camera>(); });
    uint32_t before = camera->cullingMask;
    CameraExtension::HideLayer(*camera, "NoSuchLayer");
    EXPECT_EQ(camera->cullingMask, before);
    CameraExtension::HideLayer(*camera, "UI");
    // The UI layer is bit 5, so hiding it clears 32 from the mask and showing it puts the same bit
    // back.
    EXPECT_EQ(camera->cullingMask, before & ~(1u << 5));
    CameraExtension::ShowLayer(*camera, "UI");
    EXPECT_EQ(camera->cullingMask, before);
}

}  // namespace
