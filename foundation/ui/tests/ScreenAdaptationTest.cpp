/*
 * Checks the components that adapt a screen to its size, density and orientation, by overriding
 * those values in UiSystem and reading back what the components wrote. An override has to come
 * before the layout pass, draw-list build or frame that should pick it up. Several tests plant a
 * value that the component would not produce, so that both a missing write and a needless one show
 * up. Table-driven tests print the case's name or size on failure.
 */
#include "engine/render/Camera.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/CanvasScaler.h"
#include "foundation/ui/AutoUpateAspectRatioFitterByScreenOrientation.h"
#include "foundation/ui/AutoUpdateCanvasScalerByScreenOrientation.h"
#include "foundation/ui/BinaryCanvasScalarMatch.h"
#include "foundation/ui/CanvasFitter.h"
#include "foundation/ui/CustomCanvasScaler.h"
#include "foundation/ui/PerspectiveCameraAspectRatioFitter.h"
#include "foundation/ui/ScaleToFitParent.h"
#include "foundation/ui/ScreenOrientationUtil.h"
#include "foundation/ui/StaticRotationRectifier.h"
#include "foundation/ui/SynchronizeWidthHeight.h"
#include "foundation/ui/tests/UiTestFixture.h"

#include <glm/gtc/quaternion.hpp>

using engine::GameObject;
using engine::ui::CanvasScaler;
using engine::ui::ScreenOrientation;
using engine::ui::UiSystem;

namespace {

using ScreenAdaptationTest = UiTestFixture;

// Covers each named orientation, then the case where none is forced.
TEST_F(ScreenAdaptationTest, OrientationFoldsToPortraitOrLandscapeLeft) {
    const std::pair<ScreenOrientation, ScreenOrientation> cases[] = {
        {ScreenOrientation::Portrait, ScreenOrientation::Portrait},
        {ScreenOrientation::PortraitUpsideDown, ScreenOrientation::Portrait},
        {ScreenOrientation::LandscapeLeft, ScreenOrientation::LandscapeLeft},
        {ScreenOrientation::LandscapeRight, ScreenOrientation::LandscapeLeft},
        {ScreenOrientation::AutoRotation, ScreenOrientation::LandscapeLeft},
        {ScreenOrientation::Unknown, ScreenOrientation::LandscapeLeft},
    };
    for (const auto& [reported, folded] : cases) {
        UiSystem::SetScreenOrientation(reported);
        EXPECT_EQ(ScreenOrientationUtil::orientation(), folded) << static_cast<int>(reported);
    }
    // Pins the numeric values as well, so reordering the enum fails here even though the folding
    // would still work.
    EXPECT_EQ(static_cast<int>(ScreenOrientation::Portrait), 1);
    EXPECT_EQ(static_cast<int>(ScreenOrientation::LandscapeLeft), 3);
    // Clearing the override lets the screen size decide: 720 x 1280 is taller than wide, hence
    // portrait.
    UiSystem::SetScreenOrientation(std::nullopt);
    UiSystem::SetScreenSize({720.0f, 1280.0f});
    EXPECT_EQ(ScreenOrientationUtil::orientation(), ScreenOrientation::Portrait) << "a tall window";
}

TEST_F(ScreenAdaptationTest, CustomScalerUsesDensityWithATabletBoost) {
    struct Case {
        const char* name;
        glm::vec2 screen;
        float dpi;
        float scale;
        float pixelsPerUnit;
    };
    const Case cases[] = {
        {"9.7-inch tablet", {2048.0f, 1536.0f}, 264.0f, 264.0f / 96.0f * 1.5f, 150.0f},
        {"phone", {2400.0f, 1080.0f}, 400.0f, 400.0f / 96.0f, 100.0f},
        {"unknown density takes the fallback", {2400.0f, 1080.0f}, 0.0f, 120.0f / 96.0f, 100.0f},
    };
    for (const Case& c : cases) {
        UiSystem::SetScreenSize(c.screen);
        UiSystem::SetScreenDpi(c.dpi);
        GameObject& root = GameObject::Create(c.name);
        auto& canvas = root.AddComponent<engine::ui::Canvas>();
        auto& scaler = root.AddComponent<CustomCanvasScaler>();
        scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
        scaler.SetFallbackScreenDPI(120.0f);
        // The log is emptied for each case, so a line left by the previous one cannot satisfy the
        // checks below.
        test.log().Clear();
        UiSystem::UpdateLayout();
        EXPECT_FLOAT_EQ(canvas.scaleFactor(), c.scale) << c.name;
        EXPECT_FLOAT_EQ(canvas.referencePixelsPerUnit(), c.pixelsPerUnit) << c.name;
        EXPECT_TRUE(test.log().Contains("ScreenDPI = ")) << c.name;
        EXPECT_TRUE(test.log().Contains("SystemInfo.deviceModel = ")) << c.name;
        // Destroyed at once, so that the next case's layout pass does not run this canvas too.
        engine::DestroyImmediate(&root);
    }
}

// The scaler remembers the boost of its last pass, starting at 1, and logs only when a new pass
// yields another one.
TEST_F(ScreenAdaptationTest, CustomScalerNotesADeviceChangeWhenTheCanvasResizesIntoAnotherKind) {
    UiSystem::SetScreenSize({2400.0f, 1080.0f});
    UiSystem::SetScreenDpi(400.0f);
    GameObject& root = GameObject::Create("Canvas");
    auto& canvas = root.AddComponent<engine::ui::Canvas>();
    auto& scaler = root.AddComponent<CustomCanvasScaler>();
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    UiSystem::UpdateLayout();
    EXPECT_FALSE(test.log().Contains("Detected device changed.")) << "a phone, like the remembered scale 1";
    // Size and density change together before the layout pass, so the scaler sees a single switch
    // from phone to tablet, boost 1 to 1.5.
    UiSystem::SetScreenSize({2048.0f, 1536.0f});
    UiSystem::SetScreenDpi(264.0f);
    UiSystem::UpdateLayout();
    EXPECT_EQ(test.log().Count("Detected device changed."), 1);
    EXPECT_FLOAT_EQ(scaler.previousScale, 1.5f);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 4.125f);
}

// The expected factors imply an 800 x 600 reference: 1920 / 800 = 2.4 and 1080 / 600 = 1.8, of
// which the smaller is taken.
TEST_F(ScreenAdaptationTest, CanvasFitterFitsTheReferenceBeforeRenderingAndResetsOnDeactivation) {
    UiSystem::SetScreenSize({1920.0f, 1080.0f});
    GameObject& root = GameObject::Create("Canvas");
    auto& canvas = root.AddComponent<engine::ui::Canvas>();
    auto& fitter = root.AddComponent<CanvasFitter>();
    // No layout call is needed first: building the draw list is what triggers the fit.
    UiSystem::BuildDrawList();
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.8f) << "min(2.4, 1.8)";
    EXPECT_FLOAT_EQ(fitter.prevScaleFactor, 1.8f);

    UiSystem::SetDisplays({{1920.0f, 1080.0f}, {800.0f, 1200.0f}});
    // Display indices start at 0, so 1 means the 800 x 1200 display: min(800 / 800, 1200 / 600) =
    // 1.
    canvas.SetTargetDisplay(1);
    UiSystem::BuildDrawList();
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f) << "the second display: min(1, 2)";
    // The factor was 1 just before, so reaching 1.8 proves that the fallback was computed and not
    // left over.
    canvas.SetTargetDisplay(5);
    UiSystem::BuildDrawList();
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.8f) << "a display that does not exist: the canvas's own size";

    // The reset is checked before any further build, so it has to happen during deactivation
    // itself.
    root.SetActive(false);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
    // A fitter still listening would bring the factor back to 1.8 here.
    UiSystem::BuildDrawList();
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f) << "no longer subscribed";
}

// Where the axes disagree the smaller ratio decides: 2560 x 1080 gives min(2, 1.5) = 1.5 and 1280
// x 1080 gives min(1, 1.5) = 1. A parent of zero width takes the empty-size path and gives 1.
TEST_F(ScreenAdaptationTest, ALayoutScalesToFitItsParent) {
    struct Case {
        glm::vec2 parent;
        float scale;
    };
    // A 1280 x 720 layout.
    const Case cases[] = {{{1920.0f, 1080.0f}, 1.5f}, {{1280.0f, 720.0f}, 1.0f}, {{2560.0f, 1080.0f}, 1.5f},
                          {{1280.0f, 1080.0f}, 1.0f}, {{640.0f, 720.0f}, 0.5f}, {{0.0f, 720.0f}, 1.0f}};
    for (const Case& c : cases) {
        GameObject& parent = Element(nullptr, "Screen", c.parent);
        GameObject& content = Element(&parent, "Content", {1280.0f, 720.0f});
        auto& fit = content.AddComponent<ScaleToFitParent>();
        // Called directly, so the first result does not depend on a frame having run.
        fit.Fit();
        EXPECT_FLOAT_EQ(content.transform().localScale().x, c.scale) << c.parent.x << " x " << c.parent.y;
        EXPECT_FLOAT_EQ(content.transform().localScale().y, c.scale);
        // It follows a parent that changes size.
        engine::ui::RectTransform::Of(parent).SetSizeDelta(c.parent * 2.0f);
        test.RunFrames(1);
        // Doubling the parent doubles the scale, which also shows that the fit does not build on
        // the scale already applied. Twice a zero width is still empty, so that case keeps 1 and
        // is left out.
        if (c.parent.x > 0.0f) EXPECT_FLOAT_EQ(content.transform().localScale().x, c.scale * 2.0f);
        engine::Destroy(&parent);
    }
    EXPECT_FLOAT_EQ(ScaleToFitParent::FitScale(0.0f, 720.0f, 1920.0f, 1080.0f), 1.0f) << "an empty layout is left alone";
}

// Landscape means a reference of 812 x 375 matched by height (1), portrait 375 x 812 matched by
// width (0).
TEST_F(ScreenAdaptationTest, OrientationScalerSwitchesReferenceAndMatchOnlyOnAFoldedChange) {
    UiSystem::SetScreenOrientation(ScreenOrientation::LandscapeLeft);
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<engine::ui::Canvas>();
    auto& scaler = root.AddComponent<CanvasScaler>();
    auto& component = root.AddComponent<AutoUpdateCanvasScalerByScreenOrientation>();
    test.RunFrames(1);
    EXPECT_TRUE(test.log().Contains("Screen.height 720 Screen.width 1280"));
    // The second round proves that the switch also works after returning to landscape, not just
    // the first time.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(scaler.referenceResolution(), glm::vec2(812.0f, 375.0f));
        EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight(), 1.0f);
        UiSystem::SetScreenOrientation(ScreenOrientation::Portrait);
        test.RunFrames(1);
        EXPECT_EQ(scaler.referenceResolution(), glm::vec2(375.0f, 812.0f));
        EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight(), 0.0f);
        component.UpdateCanvasScaler();
        EXPECT_EQ(scaler.referenceResolution(), glm::vec2(375.0f, 812.0f)) << "applying again changes nothing";
        UiSystem::SetScreenOrientation(ScreenOrientation::LandscapeLeft);
        test.RunFrames(1);
    }
    // 0.5 belongs to neither orientation, so a needless re-apply would show as 1.
    scaler.SetMatchWidthOrHeight(0.5f);  // as the setup screens write it
    UiSystem::SetScreenOrientation(ScreenOrientation::LandscapeRight);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight(), 0.5f) << "left to right is no change";
}

// The two ratios are set before the first frame, which applies the portrait one.
TEST_F(ScreenAdaptationTest, AspectFitterFollowsTheFoldedOrientation) {
    UiSystem::SetScreenOrientation(ScreenOrientation::Portrait);
    GameObject& object = Element(nullptr, "Picture");
    auto& fitter = object.AddComponent<engine::ui::AspectRatioFitter>();
    auto& component = object.AddComponent<AutoUpateAspectRatioFitterByScreenOrientation>();
    component.portraitAspectRatio = 0.5f;
    component.landscapeAspectRatio = 2.0f;
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(fitter.aspectRatio(), 0.5f);
    // Automatic rotation folds to LandscapeLeft, so the landscape ratio is expected although no
    // landscape side was reported.
    UiSystem::SetScreenOrientation(ScreenOrientation::AutoRotation);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(fitter.aspectRatio(), 2.0f);
}

// 2400 / 1080 is about 2.22 and selects 1; 1024 / 768 is about 1.33 and selects 0.
TEST_F(ScreenAdaptationTest, BinaryMatchPicksByTheScreenRatioOnceAtStart) {
    struct Case {
        glm::vec2 screen;
        float match;
    };
    for (const Case& c : {Case{{2400.0f, 1080.0f}, 1.0f}, Case{{1024.0f, 768.0f}, 0.0f}}) {
        UiSystem::SetScreenSize(c.screen);
        GameObject& root = GameObject::Create("Canvas");
        root.AddComponent<engine::ui::Canvas>();
        auto& scaler = root.AddComponent<CanvasScaler>();
        // Starting from 0.5 makes either outcome a visible write.
        scaler.SetMatchWidthOrHeight(0.5f);
        root.AddComponent<BinaryCanvasScalarMatch>();
        test.RunFrames(1);
        EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight(), c.match) << c.screen.x << "x" << c.screen.y;
        // Swapping the sides turns the first ratio into 0.45, narrower than the one that selected
        // 0, yet the match must stay 1.
        UiSystem::SetScreenSize({c.screen.y, c.screen.x});
        test.RunFrames(1);
        EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight(), c.match) << "never again";
    }
}

// A vertical view of 60 degrees at 16:9 spans 2 * atan(tan(30) * 16 / 9), about 91.49 degrees
// horizontally. Holding that at 4:3 needs 2 * atan(1.0264 / 1.3333), about 75.18 degrees
// vertically. Wider screens keep 60.
TEST_F(ScreenAdaptationTest, PerspectiveFitterKeepsTheHorizontalViewOnNarrowScreens) {
    GameObject& object = GameObject::Create("Camera");
    auto& camera = object.AddComponent<engine::Camera>();
    camera.fieldOfView = 60.0f;
    auto& fitter = object.AddComponent<PerspectiveCameraAspectRatioFitter>();
    struct Case {
        glm::vec2 screen;
        float fov;
    };
    // The last case repeats the first, so the angle must come back to 60 after the narrow screen
    // and not drift.
    for (const Case& c : {Case{{1920.0f, 1080.0f}, 60.0f}, Case{{2560.0f, 1080.0f}, 60.0f},
                          Case{{1024.0f, 768.0f}, 75.18f}, Case{{1920.0f, 1080.0f}, 60.0f}}) {
        UiSystem::SetScreenSize(c.screen);
        test.RunFrames(1);
        EXPECT_NEAR(camera.fieldOfView, c.fov, 0.01f) << c.screen.x << "x" << c.screen.y;
    }
    EXPECT_NEAR(fitter.targetHorizontalFieldOfView, 91.49f, 0.01f);
    // An angle the fitter would not choose: it survives a frame because the screen size is
    // unchanged.
    camera.fieldOfView = 10.0f;
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 10.0f) << "only a changed screen size re-applies";
}

// One frame has to cover both start and first update: the size copy runs per frame, the rotation
// pin at start.
TEST_F(ScreenAdaptationTest, SizeSyncAndRotationPin) {
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<engine::ui::Canvas>();
    GameObject& source = Element(&root, "Source", {300.0f, 40.0f});
    GameObject& copy = Element(&root, "Copy", {10.0f, 10.0f});
    copy.AddComponent<SynchronizeWidthHeight>().source = &engine::ui::RectTransform::Of(source);
    GameObject& spinner = GameObject::Create("Spinner", &root);
    // Turned by 45 degrees first, so that an angle of 0 can only come from the pin, whose default
    // rotation is the identity.
    spinner.transform().SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
    auto& pin = root.AddComponent<StaticRotationRectifier>();
    pin.target = &spinner;
    test.RunFrames(1);
    EXPECT_EQ(engine::ui::RectTransform::Of(copy).rect().size(), glm::vec2(300.0f, 40.0f));
    EXPECT_NEAR(glm::angle(spinner.transform().rotation()), 0.0f, 1e-5f);
}

}  // namespace
