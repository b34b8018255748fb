/*
 * Checks how the volleyball is served and how an arrow marks it while it is above the view. The
 * constructor builds the ball, indicator and state channel and runs one frame, so tests begin with
 * a started ball. A serve puts the ball at x -6 or 6 and y 12 with gravity off, and gives gravity
 * back after 1.5 s. Tests reach it through the channel's Playing state or by calling the serve
 * methods directly.
 */
#include "minigames/common/VolleyballBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/eventbus/GameStateChannel.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

constexpr double kVolleyballBehaviourFrame = 1.0 / 100.0;

class VolleyballBehaviourTest : public ::testing::Test {
protected:
    VolleyballBehaviourTest() {
        engine::Physics2D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            indicator = &scene.CreateGameObject("Indicator");
            indicator->transform().SetPosition({1.0f, 10.3f, -1.0f});
            // The arrow is a child because the two are checked apart: the indicator carries the
            // position, while the image is switched on and off.
            image = &scene.CreateGameObject("Arrow", indicator);
            engine::GameObject& object = scene.CreateGameObject("Ball");
            object.transform().SetPosition({0.0f, 5.0f, 0.0f});
            body = &object.AddComponent<engine::Rigidbody2D>();
            object.AddComponent<engine::CircleCollider2D>();
            ball = &object.AddComponent<VolleyballBehaviour>();
            ball->gameStateChannel = channel;
            ball->ballIndicator = indicator;
            ball->indicatorImage = image;
        });
        engine.RunFrames(1, kVolleyballBehaviourFrame);
    }
    ~VolleyballBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    // Adding 0.5 rounds to the nearest frame count; a quotient such as 197.9999 for 1.98 s would
    // otherwise be cut to 197.
    void Run(double seconds) { engine.RunFrames(static_cast<int>(seconds / kVolleyballBehaviourFrame + 0.5), kVolleyballBehaviourFrame); }

    engine::testing::TestEngine engine;
    std::shared_ptr<GameStateChannel> channel = std::make_shared<GameStateChannel>();
    engine::GameObject* indicator = nullptr;
    engine::GameObject* image = nullptr;
    engine::Rigidbody2D* body = nullptr;
    VolleyballBehaviour* ball = nullptr;
};

TEST_F(VolleyballBehaviourTest, FirstServeGoesLeftTwoSecondsAfterPlayAndHangsForTheDelay) {
    // A sideways speed shows that nothing happens before the serve, and that the serve clears it:
    // x must still be -6 after the ball has fallen.
    body->SetVelocity({3.0f, 1.0f});
    channel->gameState = GameState::Playing;
    Run(1.98);
    EXPECT_GT(body->velocity().x, 0.0f);
    Run(0.03);
    EXPECT_NEAR(body->position().x, -6.0f, 1e-4f);
    EXPECT_NEAR(body->position().y, 12.0f, 1e-4f);
    EXPECT_FLOAT_EQ(body->gravityScale(), 0.0f);
    // Play began 2.01 s ago and the serve came at about 2 s, so this run ends near 3.46 s, just
    // before the hang is over at 3.5 s. The next 0.06 s crosses that point.
    Run(1.45);
    EXPECT_NEAR(body->position().y, 12.0f, 1e-4f);
    EXPECT_FLOAT_EQ(body->gravityScale(), 0.0f);
    Run(0.06);
    EXPECT_FLOAT_EQ(body->gravityScale(), 1.5f);
    Run(0.5);
    EXPECT_LT(body->position().y, 12.0f);
    EXPECT_NEAR(body->position().x, -6.0f, 1e-4f);
}

TEST_F(VolleyballBehaviourTest, ServeDuringAServeRestartsFromTheNewSideAndTheEarlierWaitStillEnds) {
    ball->ServeOnLeftSide();
    Run(1.0);
    ball->ServeOnRightSide();
    EXPECT_NEAR(body->position().x, 6.0f, 1e-4f);
    // The left serve's wait ends 1.5 s after it began and gives gravity back then.
    Run(0.51);
    EXPECT_FLOAT_EQ(body->gravityScale(), 1.5f);
    Run(0.2);
    EXPECT_LT(body->position().y, 12.0f);
}

TEST_F(VolleyballBehaviourTest, IndicatorFollowsTheBallOnlyAboveTheTop) {
    struct Case {
        float y;
        bool shown;
    };
    // The limit is exclusive: 11.8 hides the arrow and 11.81 shows it. The order also makes it
    // switch both ways.
    const Case cases[] = {{11.8f, false}, {11.81f, true}, {5.0f, false}, {14.0f, true}};
    body->SetGravityScale(0.0f);
    for (const Case& c : cases) {
        body->SetVelocity({0.0f, 0.0f});
        body->SetPosition({-3.0f, c.y});
        // Body and transform get the same place, so the frame sees one height whichever of them is
        // read.
        ball->transform().SetPosition({-3.0f, c.y, 0.0f});
        engine.RunFrames(1, kVolleyballBehaviourFrame);
        EXPECT_EQ(image->activeSelf(), c.shown) << c.y;
        if (c.shown) {
            EXPECT_NEAR(indicator->transform().position().x, -3.0f, 1e-4f);
            // Only x follows the ball; y and z keep the values the indicator was placed with.
            EXPECT_NEAR(indicator->transform().position().y, 10.3f, 1e-4f);
            EXPECT_NEAR(indicator->transform().position().z, -1.0f, 1e-4f);
        }
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
