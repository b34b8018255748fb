/*
 * Drives the camera adjustment dialog with key presses and checks its pages, its fades and the
 * values it writes. Each page gives the arrow keys and Return their own meaning, and a page change
 * takes effect only once the dialog has faded out. A test therefore has to let a change settle
 * before it presses the next key. The fixture wires a dialog by hand around a shared adjustment
 * that holds the horizontal and vertical offset and the zoom. A separate test checks that the
 * ready-made template is wired completely.
 */
#include "bodytracking/frames/FrameViewportAdjuster.h"
#include "bodytracking/frames/TransientFrameViewportAdjustment.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Lumo {
namespace {

using Dialog = FrameViewportAdjuster::Dialog;

class FrameViewportAdjusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A zoom of 2 shows half of the picture in each direction and leaves a quarter on either
        // side. That is the room to pan, and the limit of 0.25 that the move test runs into.
        adjustment->SetValue({0, 0, 2});
        test.LoadScene([&](engine::Scene& scene) {
            manager = &scene.CreateGameObject("manager").AddComponent<engine::ui::CanvasGroup>();
            auto& root = scene.CreateGameObject("adjuster");
            group = &root.AddComponent<engine::ui::CanvasGroup>();
            title = &scene.CreateGameObject("title", &root).AddComponent<engine::ui::Text>();
            adjuster = &root.AddComponent<FrameViewportAdjuster>();
            adjuster->dialogCanvasGroup = group;
            adjuster->titleLabel = title;
            // The names serve as keys of the map, so tests can look a button up by its position;
            // the scene owns the components behind the pointers.
            for (const char* name : {"center", "top", "left", "bottom", "right"}) {
                auto& object = scene.CreateGameObject(name, &root);
                auto& button = object.AddComponent<FrameViewportAdjusterButton>();
                button.button = &object.AddComponent<engine::ui::Button>();
                button.label = &scene.CreateGameObject("label", &object).AddComponent<engine::ui::Text>();
                buttons[name] = &button;
            }
            adjuster->centerButton = buttons["center"];
            adjuster->topButton = buttons["top"];
            adjuster->leftButton = buttons["left"];
            adjuster->bottomButton = buttons["bottom"];
            adjuster->rightButton = buttons["right"];
            auto& frame = scene.CreateGameObject("frame", &root);
            // The frame is 4:3 on purpose: a 16:9 picture cannot fill it, so the fitting has a
            // visible effect.
            engine::ui::RectTransform::Of(frame).SetSizeDelta({400, 300});
            preview = &scene.CreateGameObject("preview", &frame).AddComponent<engine::ui::RawImage>();
            adjuster->previewImage = preview;
            adjuster->detectionManager = manager;
            adjuster->captureCameraFrame = &cameraFrames;
            adjuster->adjustment = adjustment;
        });
        // A Ref turns false when its component is destroyed. The raw pointer beside it would
        // dangle, so only the handle may be asked whether the dialog still exists.
        handle = adjuster;
    }

    std::string Label(const char* name) const { return buttons.at(name)->label->text(); }
    void Press(engine::KeyCode key) {
        // The key is queued here and acted on in the frame that follows.
        test.PressKey(key);
        test.RunFrames(1);
    }
    // Long enough for any page change to fade out and in.
    void Settle() { test.RunFrames(20); }

    engine::testing::TestEngine test;
    std::shared_ptr<TransientFrameViewportAdjustment> adjustment = std::make_shared<TransientFrameViewportAdjustment>();
    engine::Event<const FrameInformation&> cameraFrames;
    engine::ui::CanvasGroup* manager = nullptr;
    engine::ui::CanvasGroup* group = nullptr;
    engine::ui::Text* title = nullptr;
    engine::ui::RawImage* preview = nullptr;
    FrameViewportAdjuster* adjuster = nullptr;
    engine::Ref<FrameViewportAdjuster> handle;
    std::map<std::string, FrameViewportAdjusterButton*> buttons;
};

TEST_F(FrameViewportAdjusterTest, OpensOnTheMainPageAndFadesIn) {
    // One frame is enough to fill in the page; the fade starts from there.
    test.RunFrames(1);
    EXPECT_EQ(adjuster->activeDialog, Dialog::Main);
    EXPECT_EQ(title->text(), "ADJUST CAMERA");
    EXPECT_EQ(Label("center"), "OK");
    EXPECT_EQ(Label("top"), "RESET");
    EXPECT_EQ(Label("left"), "ZOOM");
    EXPECT_EQ(Label("bottom"), "REFINE");
    EXPECT_EQ(Label("right"), "MOVE");
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f) << "set at once, invisible";
    // The expected values fit a progress that is 0.5 when the dialog is invisible: three steps of
    // 0.1 reach 0.8, and twice the distance from 0.5 gives an alpha of 0.6. The five further steps
    // pass the end, where progress and alpha stay at 1.
    test.RunFrames(3, 0.025);  // 0.1 of a 0.25 s fade per frame
    EXPECT_NEAR(group->alpha(), 0.6f, 1e-4);
    test.RunFrames(5, 0.025);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(adjuster->transitionProgress, 1.0f);
}

TEST_F(FrameViewportAdjusterTest, RightArrowOpensMoveAfterTheFadeAndTheArrowsPan) {
    Settle();
    // The key only notes the wish in nextDialog; activeDialog follows later, so the labels do not
    // change in view.
    Press(engine::KeyCode::RightArrow);
    EXPECT_EQ(adjuster->nextDialog, Dialog::Move);
    EXPECT_EQ(adjuster->activeDialog, Dialog::Main) << "the page changes only when the dialog is invisible";
    test.RunFrames(1);
    EXPECT_LT(group->alpha(), 1.0f) << "fading out";
    Settle();
    EXPECT_EQ(adjuster->activeDialog, Dialog::Move);
    EXPECT_EQ(title->text(), "MOVE");
    EXPECT_EQ(Label("top"), "UP");
    // The same key that opened this page now pans by one step of 0.05. Up lowers y.
    Press(engine::KeyCode::RightArrow);
    Press(engine::KeyCode::UpArrow);
    EXPECT_NEAR(adjustment->GetValue().x, 0.05f, 1e-6);
    EXPECT_NEAR(adjustment->GetValue().y, -0.05f, 1e-6);
    // From 0.05, ten steps to the left would end at -0.45, so the value has to be held at the
    // edge.
    for (int i = 0; i < 10; ++i) Press(engine::KeyCode::LeftArrow);
    EXPECT_FLOAT_EQ(adjustment->GetValue().x, -0.25f) << "clamped inside the frame";
    Press(engine::KeyCode::Return);
    Settle();
    EXPECT_EQ(adjuster->activeDialog, Dialog::Main);
}

TEST_F(FrameViewportAdjusterTest, RefineMovesByHalfAStepOverTheZoom) {
    Settle();
    // On the main page this key opens the refine page; after settling, the same key moves the
    // picture.
    Press(engine::KeyCode::DownArrow);
    Settle();
    ASSERT_EQ(adjuster->activeDialog, Dialog::Refine);
    Press(engine::KeyCode::RightArrow);
    // Dividing by the zoom keeps the visible shift the same however far the picture is enlarged.
    EXPECT_NEAR(adjustment->GetValue().x, 0.0125f, 1e-6) << "0.05 x 0.5 / 2";
    Press(engine::KeyCode::DownArrow);
    EXPECT_NEAR(adjustment->GetValue().y, 0.0125f, 1e-6);
}

TEST_F(FrameViewportAdjusterTest, ZoomAndResetPages) {
    Settle();
    Press(engine::KeyCode::LeftArrow);
    Settle();
    ASSERT_EQ(adjuster->activeDialog, Dialog::Zoom);
    EXPECT_EQ(Label("left"), "");
    EXPECT_FALSE(buttons["left"]->enabled()) << "no action: empty label, component off";
    EXPECT_TRUE(buttons["top"]->enabled());
    // One step is 0.1: up gives 2.1, and the two presses down that follow give 1.9.
    Press(engine::KeyCode::UpArrow);
    EXPECT_NEAR(adjustment->GetValue().z, 2.1f, 1e-6);
    Press(engine::KeyCode::DownArrow);
    Press(engine::KeyCode::DownArrow);
    EXPECT_NEAR(adjustment->GetValue().z, 1.9f, 1e-6);
    // Back to the main page first, because up means zooming in on this page and opens the reset
    // page only from there.
    Press(engine::KeyCode::Return);
    Settle();
    Press(engine::KeyCode::UpArrow);
    Settle();
    ASSERT_EQ(adjuster->activeDialog, Dialog::Reset);
    // Without a centre action the question must be answered with up for no or down for yes.
    EXPECT_EQ(Label("center"), "");
    Press(engine::KeyCode::Return);
    Settle();
    EXPECT_EQ(adjuster->activeDialog, Dialog::Reset) << "Return does nothing on the reset page";
    Press(engine::KeyCode::UpArrow);
    Settle();
    EXPECT_EQ(adjuster->activeDialog, Dialog::Main) << "NO";
    // The zoom of 1.9 survives the refusal, which shows that opening the reset page changes
    // nothing by itself.
    EXPECT_NEAR(adjustment->GetValue().z, 1.9f, 1e-6);
    Press(engine::KeyCode::UpArrow);
    Settle();
    Press(engine::KeyCode::DownArrow);
    Settle();
    EXPECT_EQ(adjuster->activeDialog, Dialog::Main) << "YES, then back";
    // Reset goes to no offset and a zoom of 1, not back to the values from before the dialog was
    // opened.
    EXPECT_EQ(adjustment->GetValue(), glm::vec3(0, 0, 1));
}

TEST_F(FrameViewportAdjusterTest, ReturnOnMainClosesAndDestroysTheDialogAfterItsFade) {
    Settle();
    Press(engine::KeyCode::Return);
    EXPECT_TRUE(handle) << "still fading out";
    Settle();
    EXPECT_FALSE(handle);
    // The event belongs to the test and outlives the dialog; a handler left in it would call into
    // a destroyed component.
    EXPECT_FALSE(cameraFrames.HasHandlers()) << "unsubscribed";
}

TEST_F(FrameViewportAdjusterTest, ThePreviewFitsItsParentAndShowsTheMirror) {
    test.RunFrames(1);
    auto texture = std::make_shared<engine::Texture>(1280, 720);
    cameraFrames.Invoke(FrameInformation{texture, true});
    EXPECT_EQ(preview->texture().width, 1280);
    // The width is the tighter limit: 400 / 1280 = 0.3125, and 720 x 0.3125 = 225. Filling the
    // height of 300 would need a width of about 533.
    EXPECT_EQ(engine::ui::RectTransform::Of(preview->gameObject()).sizeDelta(), glm::vec2(400, 225));
    // Mirroring is shown by a negative horizontal scale, so the size above is the same either way.
    EXPECT_LT(preview->transform().localScale().x, 0.0f);
    cameraFrames.Invoke(FrameInformation{texture, false});
    EXPECT_GT(preview->transform().localScale().x, 0.0f);
}

TEST_F(FrameViewportAdjusterTest, WithoutAFadeTheDialogShowsAtOnceAndWithoutAnAdjustmentNothingChanges) {
    // Set before the first frame, since that is when the opening fade would begin. A duration of
    // zero has to count as a fade already finished.
    adjuster->transitionDuration = 0.0f;
    // Takes away only the dialog's reference; the fixture still holds the object and can see below
    // that it was not written to. Pages still change without it.
    adjuster->adjustment = nullptr;
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    Press(engine::KeyCode::RightArrow);
    test.RunFrames(1);
    EXPECT_EQ(adjuster->activeDialog, Dialog::Move);
    Press(engine::KeyCode::RightArrow);
    EXPECT_EQ(adjustment->GetValue(), glm::vec3(0, 0, 2));
}

// The production template: every part the dialog needs is there and wired, and the preview
// stays hidden until a camera picture arrives.
TEST(FrameViewportAdjusterTemplateTest, TheTemplateMakesAWorkingDialog) {
    // The event outlives the engine, whose teardown destroys the dialog that listens to it.
    engine::Event<const FrameInformation&> cameraFrames;
    engine::testing::TestEngine test;
    auto adjustment = std::make_shared<TransientFrameViewportAdjustment>();
    adjustment->SetValue({0, 0, 2});
    FrameViewportAdjuster* adjuster = nullptr;
    test.LoadScene([&](engine::Scene&) {
        adjuster = engine::Instantiate(FrameViewportAdjuster::Template()).GetComponentInChildren<FrameViewportAdjuster>(true);
        ASSERT_NE(adjuster, nullptr);
        adjuster->adjustment = adjustment;
        adjuster->captureCameraFrame = &cameraFrames;
        // The dialog itself serves as the manager here, where the fixture passes a canvas group.
        adjuster->detectionManager = adjuster;
    });
    // Asked again because a failed ASSERT inside the lambda leaves only the lambda, and the test
    // would go on with a null pointer.
    ASSERT_NE(adjuster, nullptr);
    ASSERT_NE(adjuster->dialogCanvasGroup, nullptr);
    ASSERT_NE(adjuster->titleLabel, nullptr);
    ASSERT_NE(adjuster->previewImage, nullptr);
    ASSERT_NE(adjuster->previewImage->transform().parent(), nullptr) << "the preview fits inside a frame";
    for (FrameViewportAdjusterButton* button :
         {adjuster->centerButton, adjuster->topButton, adjuster->leftButton, adjuster->bottomButton, adjuster->rightButton}) {
        ASSERT_NE(button, nullptr);
        EXPECT_NE(button->button, nullptr);
        EXPECT_NE(button->label, nullptr);
    }
    // Only the sign matters here: the template may choose its own steps, and the last check reads
    // moveStep instead of assuming a number.
    EXPECT_GT(adjuster->moveStep, 0.0f);
    EXPECT_GT(adjuster->zoomStep, 0.0f);
    test.RunFrames(30);
    EXPECT_EQ(adjuster->titleLabel->text(), "ADJUST CAMERA");
    EXPECT_EQ(adjuster->rightButton->label->text(), "MOVE");
    EXPECT_FLOAT_EQ(adjuster->dialogCanvasGroup->alpha(), 1.0f);
    // An inactive parent would hide the picture too, so the whole chain is asked and not just the
    // object itself.
    EXPECT_FALSE(adjuster->previewImage->gameObject().activeInHierarchy()) << "no picture yet";

    cameraFrames.Invoke(FrameInformation{std::make_shared<engine::Texture>(1280, 720), false});
    EXPECT_TRUE(adjuster->previewImage->gameObject().activeInHierarchy());
    EXPECT_EQ(adjuster->previewImage->texture().width, 1280);

    test.PressKey(engine::KeyCode::RightArrow);
    // Enough frames for the fade out, the page change and the fade in; an earlier press of up
    // would still be aimed at the main page.
    test.RunFrames(30);
    EXPECT_EQ(adjuster->titleLabel->text(), "MOVE");
    test.PressKey(engine::KeyCode::UpArrow);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(adjustment->GetValue().y, -adjuster->moveStep) << "up tilts the framing up";
}

}  // namespace
}  // namespace Lumo
