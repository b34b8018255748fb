/*
 * Drives the phone tilt check with scripted gravity readings and compares the judged state, its
 * smoothed verdict over time and the companion that displays it. Build makes the scene with or
 * without a sensor and subscribes to the state event; Frame then queues one reading and runs one
 * frame to have it judged. Build must come first in a fixture test, because the controller and the
 * sensor are null until then. The last two tests build their own scenes.
 */
#include "bodytracking/motion/GyroSetupController.h"
#include "bodytracking/motion/GyroTestingController.h"

#include <cmath>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "engine/testing/TestEngine.h"
#include "platform/sensors/tests/ScriptedGravitySensor.h"

namespace Lumo {
namespace {

class GyroSetupControllerTest : public ::testing::Test {
protected:
    void Build(bool hasSensor) {
        sensor = std::make_shared<platform::testing::ScriptedGravitySensor>();
        sensor->hasSensor = hasSensor;
        test.LoadScene([&](engine::Scene& scene) {
            controller = &scene.CreateGameObject("tilt").AddComponent<GyroSetupController>();
            controller->gravitySensor = sensor;
        });
        controller->StateUpdated.Add([this](const GyroSetupState& s) {
            // Counts the announcements, so a test can tell a rejected reading from one that
            // repeats the same state.
            ++updates;
            smoothed.push_back(s.isGoodTiltSmoothed);
        });
    }
    // One frame of 0.02 s (one fixed step) reading `g`.
    void Frame(platform::GravityVector g) {
        sensor->readings.push_back(g);
        test.RunFrames(1, 0.02);
    }
    // Takes the reading from the controller's own simulation, so the raw vectors in the tilt table
    // are the independent check of the angle.
    static platform::GravityVector Leaning(float degrees) {
        const glm::vec3 g = GyroSetupController::SimulatedGravity(degrees);
        return {g.x, g.y, g.z};
    }

    engine::testing::TestEngine test;
    std::shared_ptr<platform::testing::ScriptedGravitySensor> sensor;
    GyroSetupController* controller = nullptr;
    int updates = 0;
    std::vector<bool> smoothed;
};

TEST_F(GyroSetupControllerTest, TiltTable) {
    Build(true);
    struct Case {
        const char* name;
        platform::GravityVector gravity;
        float yAngle;
        bool tiltedUp;
        bool good;
    };
    // The angle is that between gravity and the phone's downward axis, whatever the length of the
    // reading: 0.259 against 0.966 gives 15.01 degrees, at 2 g as well. A good tilt needs both the
    // range 11 to 18 and a lean backwards (negative z), so 15 degrees forward fails. 11.001 and
    // 17.999 lie just inside the bounds, where rounding does not decide the verdict.
    const Case cases[] = {
        {"upright", {0, -1, 0}, 0, false, false},
        {"leaning back 15 degrees", {0, -0.966f, -0.259f}, 15.01f, true, true},
        {"leaning back 11 degrees", Leaning(11.001f), 11.0f, true, true},
        {"leaning back 10 degrees", Leaning(10), 10, true, false},
        {"leaning back 18 degrees", Leaning(17.999f), 18.0f, true, true},
        {"leaning back 20 degrees", Leaning(20), 20, true, false},
        {"leaning forward 15 degrees", {0, -0.966f, 0.259f}, 15.01f, false, false},
        {"lying on its back", {0, 0, -1}, 90, true, false},
        {"a reading of 2 g", {0, -1.932f, -0.518f}, 15.01f, true, true},
        {"turned on its side", {-1, 0, 0}, 90, false, false},
    };
    for (const Case& c : cases) {
        Frame(c.gravity);
        const GyroSetupState& s = controller->state;
        EXPECT_NEAR(s.yAngle, c.yAngle, 0.02) << c.name;
        EXPECT_EQ(s.isTiltedUp, c.tiltedUp) << c.name;
        EXPECT_EQ(s.isGoodTilt, c.good) << c.name;
        // The expected vector is the reading negated with x dropped, so it is not normalised and
        // is zero for the phone on its side.
        EXPECT_EQ(s.phoneYInWorld, glm::vec3(0, -c.gravity.y, -c.gravity.z)) << c.name;
        EXPECT_EQ(s.minYAngle, 11);
        EXPECT_EQ(s.maxYAngle, 18);
    }
    EXPECT_TRUE(sensor->enabled);
    EXPECT_FALSE(controller->IsInAutoMode());
    controller->SetYAngleRange(0, 5);
    // A lean of about 0.6 degrees, since a phone exactly upright is not tilted up and would not be
    // good even with 0 in the range.
    Frame({0, -1, -0.01f});
    EXPECT_TRUE(controller->state.isGoodTilt);
    EXPECT_EQ(controller->state.maxYAngle, 5);
}

TEST_F(GyroSetupControllerTest, WithoutASensorThePhoneIsSimulatedAtTheMiddleOfTheRange) {
    Build(false);
    test.RunFrames(1, 0.02);
    EXPECT_TRUE(controller->IsInAutoMode());
    // The middle is (11 + 18) / 2 = 14.5 degrees.
    EXPECT_NEAR(controller->state.yAngle, 14.5f, 1e-3);
    EXPECT_TRUE(controller->state.isGoodTilt);
    EXPECT_FALSE(controller->state.isGoodTiltSmoothed);
    // Smoothed good once the samples span more than half the window.
    int frames = 0;
    // The cap of 100 frames, 2 s, ends the loop if the verdict does not turn good.
    while (!controller->state.isGoodTiltSmoothed && frames < 100) {
        test.RunFrames(1, 0.02);
        ++frames;
    }
    EXPECT_GT(controller->isGoodTiltHistory.TimeSpan(), 0.5);
    // At most one step of 0.02 s past half the window, with 0.001 s for rounding.
    EXPECT_LE(controller->isGoodTiltHistory.TimeSpan(), 0.5 + 0.021);
    EXPECT_EQ(sensor->reads, 0);
    // An angle given by the scene wins.
    controller->useOverwriteAngle = true;
    controller->overwriteAngle = 30;
    test.RunFrames(1, 0.02);
    EXPECT_NEAR(controller->state.yAngle, 30, 1e-3);
    EXPECT_FALSE(controller->state.isGoodTilt);
}

TEST_F(GyroSetupControllerTest, SmoothedVerdictIsTheMajorityOfTheLastSecond) {
    Build(true);
    // Good on two frames of three.
    for (int i = 0; i < 90; ++i) Frame(i % 3 == 2 ? Leaning(30) : Leaning(15));
    // The last frame, i = 89, leaned 30 degrees, so the smoothed verdict is good while the current
    // one is not. 90 frames are 1.8 s, longer than the window of one second.
    EXPECT_TRUE(controller->state.isGoodTiltSmoothed);
    // Good on two frames of five: not more than half.
    for (int i = 0; i < 100; ++i) Frame(i % 5 < 2 ? Leaning(15) : Leaning(30));
    EXPECT_FALSE(controller->state.isGoodTiltSmoothed);
    // Good on three of five.
    for (int i = 0; i < 100; ++i) Frame(i % 5 < 3 ? Leaning(15) : Leaning(30));
    EXPECT_TRUE(controller->state.isGoodTiltSmoothed);
    // One second in steps of 0.02 s has 50 gaps and so 51 samples, both ends included.
    EXPECT_LE(controller->isGoodTiltHistory.items.size(), 51u);
}

TEST_F(GyroSetupControllerTest, UnusableReadingsAreWarnedAndRaiseNothing) {
    Build(true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Frame(Leaning(15));
    EXPECT_EQ(updates, 1);
    sensor->readings.push_back(std::nullopt);
    test.RunFrames(1, 0.02);
    Frame({nan, -1, 0});
    Frame({0, 0, 0});
    // Neither the missing value, the NaN nor the zero vector, which has no direction, raises the
    // event.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(test.log().Contains("gave no value"));
    EXPECT_NEAR(controller->state.yAngle, 15, 1e-3) << "the last good state is kept";
    Frame(Leaning(16));
    EXPECT_EQ(updates, 2);
    EXPECT_NEAR(controller->state.yAngle, 16, 1e-3);
}

TEST(GyroSetupStateTest, PhoneModelTurnsWithTheWorldUpAxis) {
    engine::testing::TestEngine test;
    engine::Transform* phone = nullptr;
    test.LoadScene([&](engine::Scene& scene) { phone = &scene.CreateGameObject("phone").transform(); });
    GyroSetupState state;
    state.phoneYInWorld = {0, 0.966f, 0.259f};
    state.RotatePhoneToMatchWorldPhone(*phone);
    const glm::vec3 up = phone->localRotation() * glm::vec3(0, 1, 0);
    // A dot product of 1 fixes the direction of the up axis only; a twist about that axis would go
    // unnoticed.
    EXPECT_NEAR(glm::dot(up, glm::normalize(state.phoneYInWorld)), 1.0f, 1e-5);
}

TEST(GyroTestingControllerTest, ShowsTheStateOnThePhoneAndAsText) {
    engine::testing::TestEngine test;
    auto sensor = std::make_shared<platform::testing::ScriptedGravitySensor>();
    GyroTestingController* companion = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        auto& controller = scene.CreateGameObject("tilt").AddComponent<GyroSetupController>();
        controller.gravitySensor = sensor;
        engine::GameObject& phone = scene.CreateGameObject("phone");
        companion = &scene.CreateGameObject("tilt test").AddComponent<GyroTestingController>();
        companion->gyroSetupController = &controller;
        companion->phoneObject = &phone;
        companion->phoneRenderer = &phone.AddComponent<engine::MeshRenderer>();
        companion->debugText = &scene.CreateGameObject("text").AddComponent<engine::ui::Text>();
    });
    sensor->readings.push_back(platform::GravityVector{0, -0.966f, -0.259f});
    test.RunFrames(1, 0.02);
    EXPECT_EQ(companion->phoneRenderer->color, engine::Color(0, 1, 0, 1));
    const glm::vec3 up = companion->phoneObject->transform().localRotation() * glm::vec3(0, 1, 0);
    EXPECT_NEAR(up.z, 0.259f / std::hypot(0.966f, 0.259f), 1e-4);
    const std::string text = companion->debugText->text();
    // The exact comparison stops before the angle's digits. If that label were missing, find would
    // give npos and the whole text would be compared.
    EXPECT_EQ(text.substr(0, text.find("yAngle")),
              "g: (0.00, -0.97, -0.26)\nphoneYInWorld: (0.00, 0.97, 0.26)\nisTiltedUp: True\n");
    EXPECT_NE(text.find("Angle Range: [11,18]\nisGood: True smoothed: False\n"), std::string::npos) << text;
    sensor->readings.push_back(platform::GravityVector{0, -1, 0});
    test.RunFrames(1, 0.02);
    EXPECT_EQ(companion->phoneRenderer->color, engine::Color(0, 0.44705883f, 1, 1));
    EXPECT_NE(companion->debugText->text().find("yAngle: 0\n"), std::string::npos) << companion->debugText->text();
}

}  // namespace
}  // namespace Lumo
