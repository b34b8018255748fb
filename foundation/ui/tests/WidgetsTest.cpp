/*
 * Checks the UI widgets by building small object trees in code, driving them through public calls
 * or by stepping the manual clock, and reading back the engine components they change. References
 * between objects are wired by hand where a widget needs them. Some tests run a frame first, so
 * that a component can start before it is used. The tooltip and social tests also swap a
 * process-wide service and put it back before they end.
 */
#include "engine/anim/SkeletonGraphic.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/ui/ButtonLongPressAdapter.h"
#include "foundation/ui/GradientBackground.h"
#include "foundation/ui/LoadingIndicator.h"
#include "foundation/ui/RadialGauge.h"
#include "foundation/ui/SocialHandlers.h"
#include "foundation/ui/Switch.h"
#include "foundation/ui/SwitchHight.h"
#include "foundation/ui/TitleLoadingButton.h"
#include "foundation/ui/Tooltip.h"
#include "foundation/ui/UpdateSkeletalUIAnimation.h"
#include "foundation/ui/tests/UiTestFixture.h"
#include "platform/url/RecordingUrlOpener.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <memory>
#include <unistd.h>

using engine::GameObject;

namespace {

using WidgetsTest = UiTestFixture;

TEST_F(WidgetsTest, TitleLoadingButtonSwapsLabelAndSpinnerAndDimsWhenDisabled) {
    GameObject& object = Element(nullptr, "Button");
    auto& button = object.AddComponent<engine::ui::Button>();
    auto& group = object.AddComponent<engine::ui::CanvasGroup>();
    GameObject& label = Element(&object, "Label");
    auto& title = object.AddComponent<TitleLoadingButton>();
    title.button = &button;
    title.canvasGroup = &group;
    title.content = &label;

    // No indicator is set yet, so the loading flag turns on but the label is not hidden, which
    // would leave the button blank.
    title.SetLoading(true);
    EXPECT_TRUE(title.loading());
    EXPECT_TRUE(label.activeSelf()) << "without an indicator the label stays";

    // Adding the indicator only now lets one button cover both cases. Once it is set, loading
    // shows exactly one of spinner and label.
    GameObject& spinner = Element(&object, "Spinner");
    spinner.AddComponent<engine::ui::ProceduralImage>();
    title.loadingIndicator = &spinner.AddComponent<LoadingIndicator>();
    title.SetLoading(true);
    EXPECT_TRUE(spinner.activeSelf());
    EXPECT_FALSE(label.activeSelf());
    title.SetLoading(false);
    EXPECT_FALSE(spinner.activeSelf());
    EXPECT_TRUE(label.activeSelf());

    // Disabling acts on two components: the group's alpha drops to a half and the button stops
    // being interactable. Enabling must restore both.
    title.SetDisabled(true);
    EXPECT_FLOAT_EQ(group.alpha(), 0.5f);
    EXPECT_FALSE(button.interactable());
    title.SetDisabled(false);
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    EXPECT_TRUE(button.interactable());
    EXPECT_FALSE(title.disabled());
}

TEST_F(WidgetsTest, LoadingIndicatorSweepsItsFillBackAndForthWhileTurningOnceASecond) {
    GameObject& object = Element(nullptr, "Spinner");
    auto& image = object.AddComponent<engine::ui::ProceduralImage>();
    image.SetType(engine::ui::Image::Type::Filled);
    auto& indicator = object.AddComponent<LoadingIndicator>();
    // A frame of zero length lets the indicator create its two tweens without moving time, so the
    // 0.25 s steps below count from zero.
    test.RunFrames(1, 0.0);
    ASSERT_EQ(indicator.tweens.size(), 2u);
    test.RunFrames(4, 0.25);
    EXPECT_NEAR(image.fillAmount(), 0.5f, 1e-4f) << "half way up after 1 s";
    // Four more steps make 2 s in total: the fill has reached its peak and the rotation has
    // completed its second turn.
    test.RunFrames(4, 0.25);
    EXPECT_NEAR(image.fillAmount(), 1.0f, 1e-4f);
    EXPECT_NEAR(std::fmod(object.transform().localEulerAngles().z + 360.0f, 360.0f), 0.0f, 1e-3f) << "two whole turns";
    test.RunFrames(1, 0.25);
    EXPECT_LT(image.fillAmount(), 1.0f) << "and back down";
    const float z = object.transform().localEulerAngles().z;
    // A quarter turn clockwise is -90 degrees, which may also read back as 270, so both forms are
    // accepted.
    EXPECT_TRUE(std::abs(z - 270.0f) < 0.01f || std::abs(z + 90.0f) < 0.01f) << "a quarter turn clockwise: " << z;
}

TEST_F(WidgetsTest, RadialGaugeDrivesTheLastFilledChildImage) {
    // The children are laid out to test the choice of image: Frame is not of the filled type,
    // Ring1 is filled but comes earlier, and Ring2 is the last filled one. The label sits between
    // the rings, so it has to be found by its type and not by its place.
    GameObject& gauge = Element(nullptr, "Gauge");
    Element(&gauge, "Frame").AddComponent<engine::ui::Image>();
    auto& first = Element(&gauge, "Ring1").AddComponent<engine::ui::Image>();
    first.SetType(engine::ui::Image::Type::Filled);
    auto& label = Element(&gauge, "Label").AddComponent<engine::ui::Text>();
    auto& second = Element(&gauge, "Ring2").AddComponent<engine::ui::Image>();
    second.SetType(engine::ui::Image::Type::Filled);
    auto& component = gauge.AddComponent<RadialGauge>();
    test.RunFrames(1);
    component.SetRingValue(0.25f);
    component.SetRingColor({1.0f, 0.0f, 0.0f, 1.0f});
    component.SetLabel("3");
    EXPECT_FLOAT_EQ(second.fillAmount(), 0.25f);
    // The first ring keeps its full fill, which shows that the value went to Ring2 alone.
    EXPECT_FLOAT_EQ(first.fillAmount(), 1.0f);
    EXPECT_EQ(component.ringColor(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(label.text(), "3");
    EXPECT_EQ(component.label(), "3");
}

TEST_F(WidgetsTest, SwitchFlipsOnEachClickAndShowsTheMatchingObject) {
    GameObject& object = Element(nullptr, "Switch");
    auto& button = object.AddComponent<engine::ui::Button>();
    GameObject& on = Element(&object, "On");
    GameObject& off = Element(&object, "Off");
    auto& toggle = object.AddComponent<Switch>();
    toggle.onObject = &on;
    toggle.offObject = &off;
    // The first frame applies the initial value, false, so the off object shows before any click.
    test.RunFrames(1);
    EXPECT_FALSE(on.activeSelf());
    EXPECT_TRUE(off.activeSelf());
    button.Press();
    EXPECT_TRUE(toggle.value.Value());
    EXPECT_TRUE(on.activeSelf());
    EXPECT_FALSE(off.activeSelf());
    button.Press();
    EXPECT_FALSE(toggle.value.Value());
    EXPECT_TRUE(off.activeSelf());
    // No frame runs between the assignment and the check, so the objects must follow the value at
    // once.
    toggle.value = true;
    EXPECT_TRUE(on.activeSelf()) << "owners write the value directly";
}

// Plays each timeline of pointer events against a fresh adapter and counts the clicks and long
// presses it reports. In "held 1 s" the long press fires at 1.0 and the release at 1.5 adds no
// click. In the third case leaving at 0.5 ends the hold, yet the release at 2.0 still clicks. In
// the last case the second press lasts 1.25 - 0.5 = 0.75 s, so it stays a click only if the hold
// time restarts with each press.
TEST_F(WidgetsTest, LongPressTimelines) {
    struct Step {
        enum Kind { Down, Up, Exit } kind;
        double at;  // seconds after the start
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int clicks;
        int longPresses;
    };
    const Case cases[] = {
        {"released after 0.5 s", {{Step::Down, 0.0}, {Step::Up, 0.5}}, 1, 0},
        {"held 1 s", {{Step::Down, 0.0}, {Step::Up, 1.5}}, 0, 1},
        {"left, released after 2 s", {{Step::Down, 0.0}, {Step::Exit, 0.5}, {Step::Up, 2.0}}, 1, 0},
        {"two short taps", {{Step::Down, 0.0}, {Step::Up, 0.25}, {Step::Down, 0.5}, {Step::Up, 1.25}}, 2, 0},
    };
    // Event times in the table are multiples of this step, so each event falls on a frame
    // boundary. As a power of two it also adds up without rounding error.
    constexpr double kStep = 0.125;
    for (const Case& c : cases) {
        GameObject& object = Element(nullptr, c.name);
        auto& adapter = object.AddComponent<ButtonLongPressAdapter>();
        int clicks = 0;
        int longPresses = 0;
        double longPressAt = -1.0;
        double now = 0.0;
        adapter.onClick.Add([&] { ++clicks; });
        adapter.onLongPress.Add([&] {
            ++longPresses;
            longPressAt = now;
        });
        engine::ui::PointerEventData pointer;
        // This warm-up frame is not counted in `now`, so the times in the table start after it.
        test.RunFrames(1, kStep);
        for (const Step& step : c.steps) {
            // Frames run up to the event's time before the event is sent. `now` moves ahead of
            // RunFrames, so a callback fired inside the frame records the time at the frame's end.
            // The small tolerance guards the comparison against rounding.
            while (now + 1e-9 < step.at) {
                now += kStep;
                test.RunFrames(1, kStep);
            }
            if (step.kind == Step::Down) adapter.OnPointerDown(pointer);
            if (step.kind == Step::Up) adapter.OnPointerUp(pointer);
            if (step.kind == Step::Exit) adapter.OnPointerExit(pointer);
        }
        // Runs 24 × 0.125 = 3 s past the last event, so a long press that fires late, after the
        // release, would still be counted.
        test.RunFrames(24, kStep);
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_EQ(longPresses, c.longPresses) << c.name;
        if (c.longPresses == 1) {
            EXPECT_NEAR(longPressAt, 1.0, 1e-9) << c.name << ": fires at the hold time";
        }
    }
}

TEST_F(WidgetsTest, SkeletalDriverSetsTheFirstExistingAnimationAndQueuesTheRest) {
    GameObject& object = Element(nullptr, "Mascot");
    auto& graphic = object.AddComponent<engine::SkeletonGraphic>();
    // The skeleton has two animations, A and B, and none called "missing".
    graphic.skeletonDataAsset = std::make_shared<const engine::SkeletonData>(engine::SkeletonData::FromJson(
        nlohmann::json::parse(R"({"bones": [{"name": "root"}], "animations": {
            "A": {"root": {"rotate": [[0, 0], [1, 90]]}}, "B": {"root": {"rotate": [[0, 0], [0.5, 10]]}}}})")));
    auto& driver = object.AddComponent<UpdateSkeletalUIAnimation>();
    driver.skeletonGraphic = &graphic;
    driver.autoplay = true;
    // The first entry names no existing animation and is skipped. A is therefore the one set on
    // track 0, and B is queued behind it with its own loop flag and its delay of 0.5.
    driver.AnimationName = {{0, "missing", true, 0.0f}, {0, "A", false, 0.0f}, {0, "B", true, 0.5f}};
    // With a zero-length frame autoplay starts but playback does not advance, so both entries are
    // still in the queue.
    test.RunFrames(1, 0.0);
    const auto queue = graphic.animationState()->Queue(0);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]->animationName(), "A");
    EXPECT_FALSE(queue[0]->loop);
    EXPECT_EQ(queue[1]->animationName(), "B");
    EXPECT_TRUE(queue[1]->loop);
    EXPECT_FLOAT_EQ(queue[1]->delay, 0.5f);
    // The starting animation ends up as the last name in the list, not as A, which plays first.
    EXPECT_EQ(graphic.startingAnimation, "B");
}

TEST_F(WidgetsTest, TooltipNarrowsToTheRoomLeftOfThePositionAndRemembersItWasShown) {
    // The process id in the folder name keeps test processes that run at the same time from
    // sharing a database.
    const auto folder = std::filesystem::temp_directory_path() / ("jh-ui-tooltip-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    auto prefs = std::make_unique<engine::PreferenceStore>(folder / "prefs.sqlite");
    // The store is handed over as a raw pointer, so `prefs` keeps ownership and must outlive its
    // use there.
    PlayerPrefsStore::UseStore(prefs.get());

    // The left edge (40) and the lower edge (20) differ on purpose, so the widths below tell which
    // of them was subtracted.
    engine::ui::UiSystem::SetSafeArea(engine::ui::Rect{40.0f, 20.0f, 1200.0f, 700.0f});
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<engine::ui::Canvas>();
    GameObject& tip = Element(&root, "Tooltip");
    auto& anchor = engine::ui::RectTransform::Of(Element(&tip, "Anchor"));
    auto& box = engine::ui::RectTransform::Of(Element(&tip, "Box", {300.0f, 80.0f}));
    auto& tooltip = tip.AddComponent<Tooltip>();
    tooltip.tooltipAnchorPoint = &anchor;
    tooltip.tooltipRectangle = &box;
    tooltip.tooltipDefaultWidth = 300;
    tooltip.tooltipMinMargin = 16;

    // The room here is 900 - 20 - 16 = 864, more than the default width of 300, so the box keeps
    // its default.
    tooltip.ShowTooltipAtPosition({900.0f, 100.0f});
    EXPECT_FLOAT_EQ(box.rect().width, 300.0f) << "far from the edge";
    EXPECT_FLOAT_EQ(anchor.transform().position().x, 900.0f);
    tooltip.ShowTooltipAtPosition({200.0f, 100.0f});
    EXPECT_FLOAT_EQ(box.rect().width, 200.0f - 20.0f - 16.0f) << "landscape measures from the safe area's lower edge";
    // The position stays the same and only the orientation changes, which takes the width from 164
    // to 144.
    engine::ui::UiSystem::SetScreenOrientation(engine::ui::ScreenOrientation::Portrait);
    tooltip.ShowTooltipAtPosition({200.0f, 100.0f});
    EXPECT_FLOAT_EQ(box.rect().width, 200.0f - 40.0f - 16.0f) << "portrait from its left edge";

    // Showing the tooltip does not set the flag by itself; the tap on the background does, and it
    // hides the tooltip too.
    EXPECT_FALSE(PlayerPrefsStore::hasShownSaveVideoTooltip());
    tooltip.OnTapBackground();
    EXPECT_FALSE(tip.activeSelf());
    EXPECT_TRUE(PlayerPrefsStore::hasShownSaveVideoTooltip());
    // The order matters: the pointer is cleared before the store it refers to is destroyed, and
    // the folder goes last, once the store no longer uses its file.
    PlayerPrefsStore::UseStore(nullptr);
    prefs.reset();
    std::filesystem::remove_all(folder);
}

TEST_F(WidgetsTest, GradientPutsTheStartColourAtTheBottom) {
    GameObject& object = Element(nullptr, "Background");
    auto& raw = object.AddComponent<engine::ui::RawImage>();
    auto& gradient = object.AddComponent<GradientBackground>();
    gradient.SetColor({1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.5f});
    ASSERT_TRUE(gradient.backgroundTexture);
    EXPECT_EQ(gradient.backgroundTexture->width(), 1);
    EXPECT_EQ(gradient.backgroundTexture->height(), 2);
    // Bilinear filtering blends the two pixels into a gradient over the image's height, while
    // clamping keeps the top edge from blending with the bottom one.
    EXPECT_EQ(gradient.backgroundTexture->filterMode(), engine::FilterMode::Bilinear);
    EXPECT_EQ(gradient.backgroundTexture->wrapMode(), engine::TextureWrapMode::Clamp);
    const auto& px = gradient.backgroundTexture->pixels();
    // The first pixel is the top row and holds the end colour. Its alpha of 0.5 becomes 127.5 on
    // the byte scale and is stored as 128.
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 4), (std::vector<uint8_t>{0, 0, 255, 128})) << "top";
    EXPECT_EQ(std::vector<uint8_t>(px.begin() + 4, px.end()), (std::vector<uint8_t>{255, 0, 0, 255})) << "bottom";
    EXPECT_EQ(raw.texture().width, 1);
    EXPECT_EQ(raw.texture().height, 2);
}

TEST_F(WidgetsTest, SliderDrivenHeightEasesTowardsTheSlidersPoint) {
    GameObject& slider = Element(nullptr, "Slider");
    auto& s = slider.AddComponent<engine::ui::Slider>();
    s.SetValueWithoutNotify(1.0f);
    GameObject& object = GameObject::Create("Seat");
    auto& height = object.AddComponent<SwitchHight>();
    height.slider = &s;
    // Runs 60 s of simulated time, so that the height has settled before it is read.
    test.RunFrames(600, 0.1);
    // a = 4 and b = 0 moved 1 towards 4 = 1: the lerp pulls up, the move pulls down; they settle.
    const float y = object.transform().localPosition().y;
    EXPECT_GT(y, 1.0f);
    EXPECT_LT(y, 4.0f);
    EXPECT_EQ(height.adjustedPosition, object.transform().localPosition());
}

TEST_F(WidgetsTest, SocialButtonsOpenThePagesWithTheSystem) {
    auto opener = std::make_shared<platform::RecordingUrlOpener>();
    // The recorder takes the place of the system's opener, so the calls are noted and no browser
    // starts.
    platform::UrlOpener::Use(opener);
    auto& social = GameObject::Create("Social").AddComponent<SocialHandlers>();
    social.OpenFacebook();
    social.OpenInstagram();
    // Reset before the assertions, because a failed ASSERT returns from the test and would leave
    // the recorder installed. The local pointer keeps the recorded addresses readable.
    platform::UrlOpener::Use(nullptr);
    ASSERT_EQ(opener->urls.size(), 2u);
    EXPECT_NE(opener->urls[0].find("facebook.com"), std::string::npos);
    EXPECT_NE(opener->urls[1].find("instagram.com"), std::string::npos);
}

}  // namespace
