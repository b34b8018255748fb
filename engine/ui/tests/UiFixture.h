/*
 * Gives UI tests a known starting state and short ways to build elements and read back what they
 * draw. The constructor resets the screen and measurer on UiSystem and loads an empty scene, then
 * a test makes a canvas, hangs elements under it and looks up their draw commands by object id.
 * Draw lists are built on request, so a change can be checked without running a frame.
 */
#pragma once

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace engine::ui {

// An engine with an empty scene and an 800 × 600 screen with the fixed-advance text measurer.
class UiFixture : public ::testing::Test {
protected:
    // The centre, (400, 300), is where an unmoved element sits, and the tests' coordinates are
    // worked out from it.
    static constexpr glm::vec2 kScreen{800.0f, 600.0f};

    UiFixture() {
        UiSystem::SetScreenSize(kScreen);
        UiSystem::SetScreenDpi(0.0f);
        // Passing null selects the default fixed-advance measurer and drops one that an earlier
        // test may have set.
        UiSystem::SetTextMeasurer(nullptr);
        test.LoadScene([](Scene&) {});
    }

    GameObject& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject& object = GameObject::Create(name);
        object.AddComponent<Canvas>().SetSortingOrder(sortingOrder);
        return object;
    }

    // A child element centred on its parent's centre unless moved.
    GameObject& MakeElement(GameObject& parent, const std::string& name, glm::vec2 size = {100.0f, 100.0f},
                            glm::vec2 anchoredPosition = {0.0f, 0.0f}) {
        GameObject& object = GameObject::Create(name, &parent);
        RectTransform& rect = RectTransform::Of(object);
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(anchoredPosition);
        return object;
    }

    // The commands the given object produced in this frame's list.
    static std::vector<UiDrawCommand> CommandsOf(const UiDrawList& list, const GameObject& object) {
        // The commands are copied, so the result stays valid after a temporary draw list passed in
        // is gone.
        std::vector<UiDrawCommand> out;
        for (const auto& canvas : list.canvases) {
            for (const auto& command : canvas.commands) {
                if (command.sourceObjectId == object.instanceId()) out.push_back(command);
            }
        }
        return out;
    }

    // Uses the object's first command only. An object that drew nothing fails the test and gives
    // an empty rectangle, since EXPECT does not return by itself. The rectangle has y down from
    // the top of the screen.
    static UiPixelRect BoundsOf(const GameObject& object) {
        const auto commands = CommandsOf(UiSystem::BuildDrawList(), object);
        EXPECT_FALSE(commands.empty()) << object.name() << " drew nothing";
        if (commands.empty()) return {};
        return commands.front().kind == UiDrawCommand::Kind::Quad ? commands.front().quad.bounds : commands.front().text.rect;
    }

    engine::testing::TestEngine test;
};

inline void ExpectRectNear(const UiPixelRect& actual, const UiPixelRect& expected, const std::string& name) {
    constexpr float kTolerance = 0.01f;
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << name;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << name;
    EXPECT_NEAR(actual.width, expected.width, kTolerance) << name;
    EXPECT_NEAR(actual.height, expected.height, kTolerance) << name;
}

}  // namespace engine::ui
