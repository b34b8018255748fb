/*
 * Drives small components through the events they react to: an animator state, a pointer click, a
 * frame or a slider value. Each test builds its own objects and advances time by hand. The link
 * test swaps the URL opener for a recording one, so nothing is really opened.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/render/Camera.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "foundation/ui/ApplyZoom.h"
#include "foundation/ui/ContentSizeFitterMaxWidth.h"
#include "foundation/ui/DestroySelfOnEnter.h"
#include "foundation/ui/OpenLink.h"
#include "foundation/ui/tests/UiTestFixture.h"
#include "platform/url/RecordingUrlOpener.h"

#include <memory>
#include <string_view>

using engine::GameObject;

namespace {

using SmallWidgetsTest = UiTestFixture;

// The hook sits on "Gone", which is reached only through the "Pop" trigger, so the object must
// outlive any number of idle frames.
TEST_F(SmallWidgetsTest, EnteringTheHookedStateDestroysTheAnimatorsObject) {
    auto controller = engine::AnimatorController::FromJson(std::string_view(R"({"name": "Pop",
        "parameters": [{"name": "Pop", "type": "Trigger"}],
        "clips": [{"name": "Idle", "length": 1.0, "loop": true}, {"name": "Gone", "length": 0.5}],
        "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Gone", "clip": "Gone"}],
        "transitions": [{"from": "Idle", "to": "Gone", "conditions": [{"parameter": "Pop", "mode": "If"}]}]})"));
    ASSERT_NE(controller, nullptr);
    GameObject& balloon = GameObject::Create("Balloon");
    auto& animator = balloon.AddComponent<engine::Animator>();
    animator.SetController(controller);
    animator.AddStateBehaviour("Gone", std::make_shared<DestroySelfOnEnter>());
    // The Ref turns empty when its object is destroyed, so it can be tested afterwards where the
    // plain reference could not be used.
    engine::Ref<GameObject> alive(&balloon);
    test.RunFrames(5);
    EXPECT_TRUE(alive) << "the first state has no hook";
    animator.SetTrigger("Pop");
    test.RunFrames(3);
    EXPECT_FALSE(alive);
}

TEST_F(SmallWidgetsTest, ClickOnALinkOpensItsAddressWithTheSystem) {
    auto opener = std::make_shared<platform::RecordingUrlOpener>();
    platform::UrlOpener::Use(opener);
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<engine::ui::Canvas>();
    GameObject& label = Element(&root, "Terms", {600.0f, 60.0f});
    auto& text = label.AddComponent<engine::ui::Text>();
    text.SetRichText(true);
    text.SetFontSize(30.0f);
    text.SetAlignment(engine::ui::UiTextAlignment::Center);
    text.SetText("<link=\"https://www.jollyhop.app/terms\">Terms of Use</link>");
    auto& link = label.AddComponent<OpenLink>();
    // The layout has to be current before the click, since the link is found by where its text
    // lies.
    engine::ui::UiSystem::UpdateLayout();
    engine::ui::PointerEventData click;
    click.position = {1.0f, 1.0f};  // far from the text
    link.OnPointerClick(click);
    EXPECT_TRUE(opener->urls.empty());
    const engine::ui::Rect bounds = engine::ui::RectTransform::Of(label).rect();
    // The rect's centre is local to the label, while a click carries a screen position, so it is
    // transformed first. The centred text puts the link there.
    const glm::vec3 centre = label.transform().TransformPoint(glm::vec3(bounds.center(), 0.0f));
    click.position = {centre.x, centre.y};
    link.OnPointerClick(click);
    // The opener is shared static state, so the recording one is removed before the test ends.
    platform::UrlOpener::Use(nullptr);
    EXPECT_EQ(opener->urls, (std::vector<std::string>{"https://www.jollyhop.app/terms"}));
}

// Goes from short text to long and back: the cap must switch the fitter off while the text is too
// wide and hand control back once it fits.
TEST_F(SmallWidgetsTest, MaxWidthStopsTheFitterAndHoldsTheWidth) {
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<engine::ui::Canvas>();
    GameObject& bubble = Element(&root, "Bubble", {50.0f, 40.0f});
    auto& text = bubble.AddComponent<engine::ui::Text>();
    text.SetFontSize(20.0f);
    auto& fitter = bubble.AddComponent<engine::ui::ContentSizeFitter>();
    fitter.SetHorizontalFit(engine::ui::ContentSizeFitter::FitMode::PreferredSize);
    bubble.AddComponent<engine::ui::LayoutElement>();
    auto& cap = bubble.AddComponent<ContentSizeFitterMaxWidth>();
    cap.maxWidth = 200.0f;
    text.SetText("Hi");
    test.RunFrames(1);
    EXPECT_EQ(fitter.horizontalFit(), engine::ui::ContentSizeFitter::FitMode::PreferredSize);
    text.SetText("A tooltip text that is far too long for one short line of two hundred units");
    test.RunFrames(1);
    EXPECT_EQ(fitter.horizontalFit(), engine::ui::ContentSizeFitter::FitMode::Unconstrained);
    // Switching the fit mode happens in the frame; this extra pass makes the width settle at the
    // cap.
    engine::ui::UiSystem::UpdateLayout();
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(bubble).rect().width, 200.0f);
    text.SetText("Hi");
    test.RunFrames(1);
    // This would fail if the cap judged by the current width, still 200, instead of by the text.
    EXPECT_EQ(fitter.horizontalFit(), engine::ui::ContentSizeFitter::FitMode::PreferredSize) << "fits again";
}

// The same slider drives the field of view or the position, depending on `usesFOV`.
TEST_F(SmallWidgetsTest, ZoomEasesTheFieldOfViewOrThePositionTowardsTheSlider) {
    GameObject& sliderObject = Element(nullptr, "Zoom");
    auto& slider = sliderObject.AddComponent<engine::ui::Slider>();
    // The maximum is raised first so that 40 lies within the slider's range.
    slider.SetMaxValue(100.0f);
    slider.SetValueWithoutNotify(40.0f);
    GameObject& cameraObject = GameObject::Create("Camera");
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.fieldOfView = 60.0f;
    auto& zoom = cameraObject.AddComponent<ApplyZoom>();
    zoom.zoomSlider = &slider;
    zoom.cameraComponent = &camera;
    zoom.usesFOV = true;
    // A single step of 0.1 s must land strictly between 60 and 40, which rules out a jump to the
    // target.
    test.RunFrames(1, 0.1);
    EXPECT_LT(camera.fieldOfView, 60.0f);
    EXPECT_GT(camera.fieldOfView, 40.0f) << "one frame moves only part of the way";
    // 200 simulated seconds, enough for the easing to settle on the slider's value.
    test.RunFrames(2000, 0.1);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 40.0f);

    zoom.usesFOV = false;
    slider.SetValueWithoutNotify(2.0f);
    test.RunFrames(2000, 0.1);
    // Position mode raises y by the slider's value and moves z back by as much: 2 gives (0, 2,
    // -2). The comparison is exact, so the easing must arrive and not just come close.
    EXPECT_EQ(cameraObject.transform().localPosition(), glm::vec3(0.0f, 2.0f, -2.0f));
}

}  // namespace
