/*
 * Tests several small helpers: reading an Android API level from an OS string, mirroring a scale,
 * fitting a rectangle into its parent and telling whether a text field has the selection. The
 * first two are plain functions checked with values. The UI tests share a fixture that builds a
 * canvas, a parent and a fitted child in a test engine, and they run a frame where a component has
 * to act.
 */
#include "bodytracking/devtools/AutoFit.h"
#include "bodytracking/devtools/UiUtils.h"
#include "bodytracking/records/AndroidUtils.h"
#include "bodytracking/records/SceneObjectUtils.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace Lumo {
namespace {

TEST(AndroidUtilsTest, TheApiLevelNeedsItsDigitsAndASpace) {
    using C = AndroidUtils::APILevelCompatibility;
    struct Case {
        const char* os;
        std::optional<int> level;
        C compatibility;
    };
    // The level counts only when a space follows the digits, so the string ending in API-29 gives
    // none. Zero and a number too large for an int give none as well. Level 28 only warns, while
    // 29 and above pass.
    const Case cases[] = {
        {"Android OS 9 / API-28 (PPR1/123)", 28, C::Warn},
        {"Android OS 10 / API-29 (QP1A/456)", 29, C::Pass},
        {"Android OS 14 / API-34 (UP1A)", 34, C::Pass},
        {"Android OS 10 / API-29", std::nullopt, C::Unknown},
        {"Android OS / API-0 (x)", std::nullopt, C::Unknown},
        {"Linux 6.1.0-18-amd64", std::nullopt, C::Unknown},
        {"API-99999999999 x", std::nullopt, C::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AndroidUtils::DeviceAPILevel(c.os), c.level) << c.os;
        // The parsed result is passed straight on, so a missing level has to be accepted and give
        // Unknown.
        EXPECT_EQ(AndroidUtils::GetAPILevelCompatibility(AndroidUtils::DeviceAPILevel(c.os)), c.compatibility) << c.os;
    }
}

TEST(SceneObjectUtilsTest, MirrorTurnsOnlyTheSignOfX) {
    EXPECT_EQ(SceneObjectUtils::LocalScaleForMirror({2, 3, 4}, true), glm::vec3(-2, 3, 4));
    // Mirroring sets the sign and does not flip it, so an x that is already negative stays -2 and
    // repeated calls are harmless.
    EXPECT_EQ(SceneObjectUtils::LocalScaleForMirror({-2, 3, 4}, true), glm::vec3(-2, 3, 4));
    // Without mirroring x becomes positive, while the negative y is kept.
    EXPECT_EQ(SceneObjectUtils::LocalScaleForMirror({-2, -3, 4}, false), glm::vec3(2, -3, 4));
}

// A rectangle on a canvas inside a 400x400 parent.
class UiUtilitiesTest : public ::testing::Test {
protected:
    UiUtilitiesTest() {
        test.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& canvas = scene.CreateGameObject("Canvas");
            canvas.AddComponent<engine::ui::Canvas>();
            engine::GameObject& parentObject = engine::GameObject::Create("Parent", &canvas);
            engine::ui::RectTransform::Of(parentObject).SetSizeDelta({400, 400});
            parent = &parentObject;
            engine::GameObject& object = engine::GameObject::Create("Fitted", &parentObject);
            engine::ui::RectTransform::Of(object).SetSizeDelta({200, 100});
            // The scene's object holds the component; the fixture keeps a plain pointer that is
            // good only while the object lives.
            fit = &object.AddComponent<AutoFit>();
        });
    }
    // Reads the rectangle anew on each call, so it shows the size after the latest fit.
    engine::ui::Rect Size() const { return engine::ui::RectTransform::Of(fit->gameObject()).rect(); }

    engine::testing::TestEngine test;
    engine::GameObject* parent = nullptr;
    AutoFit* fit = nullptr;
};

TEST_F(UiUtilitiesTest, AutoFitScalesTheRectangleOnceByItsMode) {
    struct Case {
        AutoFit::FitMode mode;
        float k;
    };
    // The parent is 400x400 and the child 200x100, so the width ratio is 2 and the height ratio 4.
    // Shrink takes the smaller ratio and Expand the larger; the other two modes name their side.
    const Case cases[] = {{AutoFit::FitMode::Shrink, 2}, {AutoFit::FitMode::Expand, 4}, {AutoFit::FitMode::FitWidth, 2},
                          {AutoFit::FitMode::FitHeight, 4}};
    for (const Case& c : cases) {
        auto& rect = engine::ui::RectTransform::Of(fit->gameObject());
        // The previous case has scaled the rectangle, so its size is put back before the next mode
        // is tried.
        rect.SetSizeDelta({200, 100});
        fit->_fitMode = c.mode;
        test.RunFrames(1);
        EXPECT_FLOAT_EQ(Size().width, 200 * c.k) << static_cast<int>(c.mode);
        EXPECT_FLOAT_EQ(Size().height, 100 * c.k) << static_cast<int>(c.mode);
        // A further fit has to return factor 1, or the rectangle would keep growing with repeated
        // calls.
        EXPECT_FLOAT_EQ(fit->Fit(), 1.0f) << "fitted: nothing changes";
    }
}

TEST_F(UiUtilitiesTest, AutoFitMeasuresTheTurnedRectangle) {
    fit->_fitMode = AutoFit::FitMode::FitWidth;
    // A quarter turn about z swaps the sides as seen by the parent.
    fit->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    test.RunFrames(1);
    // Turned a quarter, the 200x100 rectangle is 100 wide: k = 400 / 100.
    EXPECT_NEAR(Size().width, 800, 0.01);
    // Still turned, a 0x100 rectangle spans 100 across, and 400 / 100 would give 4. The expected 1
    // shows that an empty side leaves the rectangle alone.
    engine::ui::RectTransform::Of(fit->gameObject()).SetSizeDelta({0, 100});
    EXPECT_FLOAT_EQ(fit->Fit(), 1.0f) << "no width: nothing";
}

TEST_F(UiUtilitiesTest, EnteringTextOnlyWhileATextFieldIsSelected) {
    engine::GameObject& system = test.scenes().GetActiveScene()->CreateGameObject("EventSystem");
    auto& events = system.AddComponent<engine::ui::EventSystem>();
    test.RunFrames(1);
    // An event system exists here but nothing is selected yet.
    EXPECT_FALSE(UiUtils::IsEnteringText());
    engine::GameObject& field = engine::GameObject::Create("Field", parent);
    field.AddComponent<engine::ui::InputField>();
    events.SetSelectedGameObject(&field);
    EXPECT_TRUE(UiUtils::IsEnteringText());
    // The parent has the text field as its child but carries none itself, so only the selected
    // object's own components may count.
    events.SetSelectedGameObject(parent);
    EXPECT_FALSE(UiUtils::IsEnteringText());
}

}  // namespace
}  // namespace Lumo
