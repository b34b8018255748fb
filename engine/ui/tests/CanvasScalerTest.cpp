/*
 * Checks the scale factor that a CanvasScaler gives the Canvas on its own object. Each test builds
 * a canvas through the fixture, configures the scaler, runs a layout pass and then reads the
 * canvas. Screen size and density are static state of UiSystem, so a test that depends on
 * particular values sets them before the layout pass.
 */
#include "UiFixture.h"

#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace engine::ui {
namespace {

using CanvasScalerTest = UiFixture;

struct ScalerCase {
    const char* name;
    glm::vec2 screen;
    float dpi;
    CanvasScaler::ScaleMode mode;
    CanvasScaler::ScreenMatchMode match;
    float matchWidthOrHeight;
    float expected;
};

TEST_F(CanvasScalerTest, EachModeGivesTheCanvasItsScaleFactor) {
    using Mode = CanvasScaler::ScaleMode;
    using Match = CanvasScaler::ScreenMatchMode;
    // Against the 800 × 600 reference, 1920 × 1080 gives ratios of 2.4 in width and 1.8 in height.
    // Halfway in log space is their geometric mean, about 2.08, not the average 2.1. Expand takes
    // the smaller ratio and Shrink the larger. The physical cases keep the default unit, at 72 to
    // the inch: 144 / 72 = 2.
    const ScalerCase cases[] = {
        {"constant pixel size", {1920, 1080}, 0, Mode::ConstantPixelSize, Match::MatchWidthOrHeight, 0, 1.0f},
        {"double the reference", {1600, 1200}, 0, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, 2.0f},
        {"match width", {1920, 1080}, 0, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, 2.4f},
        {"match height", {1920, 1080}, 0, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, 1.8f},
        {"halfway, in log space", {1920, 1080}, 0, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f,
         std::sqrt(2.4f * 1.8f)},
        {"expand", {1920, 1080}, 0, Mode::ScaleWithScreenSize, Match::Expand, 0, 1.8f},
        {"shrink", {1920, 1080}, 0, Mode::ScaleWithScreenSize, Match::Shrink, 0, 2.4f},
        {"physical, unknown density uses the fallback", {1920, 1080}, 0, Mode::ConstantPhysicalSize,
         Match::MatchWidthOrHeight, 0, 96.0f / 72.0f},
        {"physical at 144 dpi", {1920, 1080}, 144, Mode::ConstantPhysicalSize, Match::MatchWidthOrHeight, 0, 2.0f},
    };
    for (const auto& c : cases) {
        UiSystem::SetScreenSize(c.screen);
        UiSystem::SetScreenDpi(c.dpi);
        GameObject& object = MakeCanvas();
        auto& scaler = object.AddComponent<CanvasScaler>();
        scaler.SetUiScaleMode(c.mode);
        scaler.SetReferenceResolution({800, 600});
        scaler.SetScreenMatchMode(c.match);
        scaler.SetMatchWidthOrHeight(c.matchWidthOrHeight);
        UiSystem::UpdateLayout();
        Canvas& canvas = *object.GetComponent<Canvas>();
        EXPECT_NEAR(canvas.scaleFactor(), c.expected, 1e-4f) << c.name;
        // The root rectangle is in canvas units, so it must shrink as the scale grows: 800 units ×
        // 2.4 = 1920 pixels.
        EXPECT_NEAR(RectTransform::Of(object).rect().width * canvas.scaleFactor(), c.screen.x, 1e-2f) << c.name;
        Destroy(&object);
        // Gives the destruction a frame to take effect before the next case builds its canvas.
        test.RunFrames(1);
    }
}

TEST_F(CanvasScalerTest, PhysicalModeSetsReferencePixelsPerUnitFromTheSpriteDensity) {
    GameObject& object = MakeCanvas();
    auto& scaler = object.AddComponent<CanvasScaler>();
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    scaler.SetPhysicalUnit(CanvasScaler::Unit::Inches);
    UiSystem::SetScreenDpi(192);
    UiSystem::UpdateLayout();
    EXPECT_FLOAT_EQ(object.GetComponent<Canvas>()->scaleFactor(), 192.0f);
    // One unit per inch times the default sprite density of 100 / 96. The screen's 192 dpi does
    // not enter here, only into the scale factor.
    EXPECT_FLOAT_EQ(object.GetComponent<Canvas>()->referencePixelsPerUnit(), 100.0f / 96.0f);
}

// A scaler that replaces the physical-size computation, as a device-aware scaler does.
class DoublingScaler final : public CanvasScaler {
public:
    int sizeChanges = 0;
    void OnCanvasRectSizeChanged() override { ++sizeChanges; }

protected:
    // Gives 2 for a screen 800 wide and 4 for one 1600 wide, values that show the override ran.
    void HandleConstantPhysicalSize() override { SetScaleFactor(2.0f * UiSystem::screenSize().x / 800.0f); }
};

TEST_F(CanvasScalerTest, ASubclassCanReplaceAModeAndHearsSizeChanges) {
    GameObject& object = MakeCanvas();
    auto& scaler = object.AddComponent<DoublingScaler>();
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    UiSystem::UpdateLayout();
    // The second pass has the same size as the first and must not raise the counter.
    UiSystem::UpdateLayout();
    Canvas& canvas = *object.GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 2.0f);
    EXPECT_EQ(scaler.sizeChanges, 1) << "the first layout counts as a change, an unchanged size does not";

    UiSystem::SetScreenSize({1600, 1200});
    UiSystem::UpdateLayout();
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 4.0f);
    EXPECT_EQ(scaler.sizeChanges, 2);

    scaler.SetEnabled(false);
    // No layout pass runs in between, so disabling has to reset the scale by itself.
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f) << "a disabled scaler hands back the unit scale";
}

TEST_F(CanvasScalerTest, NestedCanvasesAreNotScaledByTheirOwnScaler) {
    GameObject& root = MakeCanvas("Root");
    root.AddComponent<CanvasScaler>().SetScaleFactorSetting(2.0f);
    GameObject& nested = MakeElement(root, "Nested");
    nested.AddComponent<Canvas>();
    // Asks for 3 so that a nested canvas obeying its own scaler would show up in the check for 1.
    nested.AddComponent<CanvasScaler>().SetScaleFactorSetting(3.0f);
    UiSystem::UpdateLayout();
    EXPECT_FLOAT_EQ(root.GetComponent<Canvas>()->scaleFactor(), 2.0f);
    EXPECT_FLOAT_EQ(nested.GetComponent<Canvas>()->scaleFactor(), 1.0f);
    EXPECT_FALSE(nested.GetComponent<Canvas>()->isRootCanvas());
    EXPECT_EQ(&nested.GetComponent<Canvas>()->rootCanvas(), root.GetComponent<Canvas>());
}

}  // namespace
}  // namespace engine::ui
