/*
 * Checks that picking an entry in the pane's two dropdowns changes the frame rate, vertical sync
 * and window size, and that entry 0 brings back the values in force when the pane was made. The
 * fixture sets those starting values, then creates the pane and runs a frame; the tests read
 * results from the engine's static settings and from the window.
 */
#include "bodytracking/detection/DebugOptionPane.h"

#include "engine/core/GameObject.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Application.h"
#include "engine/ui/Dropdown.h"

#include <gtest/gtest.h>

namespace Lumo {
namespace {

// The pane on a headless 320x180 screen, made from its template, with the app at 60 fps and
// vertical sync on when it was made.
class DebugOptionPaneTest : public ::testing::Test {
protected:
    DebugOptionPaneTest() {
        engine::WindowSettings window;
        window.width = 320;
        window.height = 180;
        window.headless = true;
        render = std::make_unique<engine::RenderSystem>(test.engine(), window);
        // Set before the pane is made, because the tests expect it to report 45 as its default. 45
        // matches none of the other choices (60, 30, 15), so a restored default can't be confused
        // with them.
        engine::Application::SetTargetFrameRate(45);
        engine::QualitySettings::SetVSyncCount(1);
        test.LoadScene([](engine::Scene&) {});
        pane = engine::Instantiate(DebugOptionPane::Template()).GetComponent<DebugOptionPane>();
        test.RunFrames(1);
    }
    ~DebugOptionPaneTest() override {
        // These settings are static and outlive the fixture, so a later test would otherwise start
        // with 45 and vertical sync on.
        engine::Application::SetTargetFrameRate(-1);
        engine::QualitySettings::SetVSyncCount(0);
    }

    engine::testing::TestEngine test;
    std::unique_ptr<engine::RenderSystem> render;
    DebugOptionPane* pane = nullptr;
};

TEST_F(DebugOptionPaneTest, TheFrameRateChoiceTurnsVerticalSyncOffAndSetsTheRate) {
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->defaultFps, 45);
    ASSERT_EQ(pane->fpsDropdown->options().size(), 4u);
    // Entry 0 comes last, so 45 must be set again after 15 rather than being left over from the
    // start.
    const std::pair<int, int> cases[] = {{1, 60}, {2, 30}, {3, 15}, {0, 45}};
    for (auto [option, fps] : cases) {
        // Turned back on in each pass; otherwise the 0 left by the first choice would satisfy the
        // later checks.
        engine::QualitySettings::SetVSyncCount(1);
        pane->fpsDropdown->SetValue(option);
        EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0) << option;
        EXPECT_EQ(engine::Application::targetFrameRate(), fps) << option;
    }
}

TEST_F(DebugOptionPaneTest, TheResolutionChoiceGoesFullScreenAtThatSizeAndDefaultGoesBack) {
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->defaultResolution.width, 320);
    EXPECT_EQ(pane->defaultResolution.height, 180);
    ASSERT_EQ(pane->resolutionDropdown->options().size(), 4u);
    const std::tuple<int, int, int> cases[] = {{3, 1280, 720}, {2, 1920, 1080}, {0, 320, 180}};
    for (auto [option, width, height] : cases) {
        pane->resolutionDropdown->SetValue(option);
        test.RunFrames(1);
        EXPECT_EQ(render->window().width(), width) << option;
        EXPECT_EQ(render->window().height(), height) << option;
    }
    EXPECT_TRUE(test.log().Contains("DebugOptionPane: full screen at 1920x1080"));
}

}  // namespace
}  // namespace Lumo
