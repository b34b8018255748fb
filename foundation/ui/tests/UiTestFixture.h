/*
 * Gives UI tests a common starting point and a way to build objects. The constructor resets the
 * screen settings before it loads the scene, and the destructor resets them again. Tests create
 * objects through the Element helper and move time through the shared engine member.
 */
#pragma once

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>

// An engine on the manual clock with an empty scene and a 1280 × 720 landscape screen; the screen
// settings are put back afterwards.
class UiTestFixture : public ::testing::Test {
protected:
    UiTestFixture() {
        ResetScreen();
        test.LoadScene([](engine::Scene&) {});
    }
    ~UiTestFixture() override { ResetScreen(); }

    // These settings are static on UiSystem, so without the reset a value set by one test would
    // carry over into the next.
    static void ResetScreen() {
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        engine::ui::UiSystem::SetScreenDpi(0.0f);
        engine::ui::UiSystem::SetScreenOrientation(std::nullopt);
        engine::ui::UiSystem::SetSafeArea(std::nullopt);
        engine::ui::UiSystem::SetDisplays({});
    }

    engine::GameObject& Element(engine::GameObject* parent, const std::string& name, glm::vec2 size = {100.0f, 100.0f}) {
        engine::GameObject& object = engine::GameObject::Create(name, parent);
        engine::ui::RectTransform::Of(object).SetSizeDelta(size);
        return object;
    }

    engine::testing::TestEngine test;
};
