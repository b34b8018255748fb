/*
 * Checks how a popped bubble and a running bunny turn into points on the players' score
 * controllers. The fixture puts both controllers, the bubble and the bunny in one scene and runs a
 * single frame to start them. Bubble tests set the game state on the shared channel and signal a
 * pop directly, then read points and score pops at once. Bunny tests place the bunny, adjust its
 * last update time and run frames to let it score.
 */
#include "minigames/common/BubbleBehaviour.h"
#include "minigames/common/BunnyBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/ui/PopScore.h"

#include <gtest/gtest.h>

#include <memory>

namespace Fizzmoor::Common {
namespace {

// Passed explicitly to RunFrames so that the interval test can count time in frames: 6 frames are
// 0.1 s.
constexpr double kPopScoreComponentsFrame = 1.0 / 60.0;

// Both players' points controllers, a bubble at (1, 2) following the game state and a bunny at
// the middle of the slope scoring for player one.
class PopScoreComponentsTest : public ::testing::Test {
protected:
    PopScoreComponentsTest() {
        engine.LoadScene([&](engine::Scene& scene) {
            // The loop variable decides both the controller's player and which pointer receives
            // it, so one and two match their agents.
            for (Agent agent : {Agent::PlayerOne, Agent::PlayerTwo}) {
                auto& points = scene.CreateGameObject("Points").AddComponent<PointsScoreController>();
                points.player = agent;
                (agent == Agent::PlayerOne ? one : two) = &points;
            }
            auto& bubbleObject = scene.CreateGameObject("Bubble");
            bubbleObject.transform().SetPosition({1.0f, 2.0f, 0.0f});
            bubble = &bubbleObject.AddComponent<BubbleBehaviour>();
            bubble->gameStateChannel = channel;
            bubble->popScoreTemplate = engine::Prefab{"Pop", [](engine::GameObject& root) {
                // A duration far longer than the test keeps earlier pops alive, so the number of
                // pops only grows and can be compared with a running count.
                root.AddComponent<PopScore>().animationDuration = 100.0f;
            }};
            bunny = &scene.CreateGameObject("Bunny").AddComponent<BunnyBehaviour>();
            bunny->scoreController = one;
        });
        engine.RunFrames(1, kPopScoreComponentsFrame);
    }

    int Points(const PointsScoreController* controller) const { return controller->score->value(); }
    std::vector<PopScore*> Pops() const { return engine::FindObjectsOfType<PopScore>(); }

    engine::testing::TestEngine engine;
    std::shared_ptr<GameStateChannel> channel = std::make_shared<GameStateChannel>();
    PointsScoreController* one = nullptr;
    PointsScoreController* two = nullptr;
    BubbleBehaviour* bubble = nullptr;
    BunnyBehaviour* bunny = nullptr;
};

// Uses one bubble for all the cases, so points add up from row to row. Its size grows from 1 to 3
// and pays 30, ten per unit of size. Only Playing and CountingDown pay; the other states leave
// both the points and the pops unchanged.
TEST_F(PopScoreComponentsTest, BubblePaysItsSizeToThePlayerWhoPopsItWhileTheGameIsActive) {
    // The fixture never assigns this list, so the bubble has collected both controllers by itself
    // during the first frame.
    EXPECT_EQ(bubble->pointsScoreControllers.size(), 2u);
    bubble->IncrementScale();
    bubble->IncrementScale();
    EXPECT_EQ(bubble->scale, 3);
    struct Case {
        GameState state;
        bool byPlayerTwo;
        int one, two;  // points afterwards
    };
    const Case cases[] = {
        {GameState::Setup, true, 0, 0},
        {GameState::Playing, true, 0, 30},
        {GameState::CountingDown, false, 30, 30},
        {GameState::Ending, true, 30, 30},
        {GameState::Ended, false, 30, 30},
    };
    std::size_t pops = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        channel->gameState.SetValue(c.state);
        c.byPlayerTwo ? bubble->SignalKilledByPlayer2() : bubble->SignalKilledByPlayer1();
        EXPECT_EQ(Points(one), c.one);
        EXPECT_EQ(Points(two), c.two);
        const bool active = c.state == GameState::Playing || c.state == GameState::CountingDown;
        if (active) ++pops;
        const std::vector<PopScore*> shown = Pops();
        ASSERT_EQ(shown.size(), pops);
        if (active) {
            // Both paid pops have the same score and place, so the checks hold whichever of them
            // comes last in the list.
            PopScore* latest = shown.back();
            EXPECT_EQ(latest->score, 30);
            EXPECT_EQ(latest->transform().position(), glm::vec3(1.0f, 2.0f, 0.0f));
        }
        engine.RunFrames(1, kPopScoreComponentsFrame);
    }
}

// With player one's controller alone in the list, a pop by player two has nobody to pay: one error
// is logged, no points move to player one and no pop is shown.
TEST_F(PopScoreComponentsTest, BubblePoppedForAPlayerWithoutControllerIsLogged) {
    channel->gameState.SetValue(GameState::Playing);
    bubble->pointsScoreControllers = {one};
    bubble->SignalKilledByPlayer2();
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "no points score controller for player 2"), 1);
    EXPECT_EQ(Points(one), 0);
    EXPECT_TRUE(Pops().empty());
}

TEST_F(PopScoreComponentsTest, BunnyScoresTimeAndDistance) {
    struct Case {
        float x;
        double elapsed;  // since the last update
        int points;
    };
    // Distance points: x mapped from -9.6..9.6 onto 0..50, not clamped; time points 8 per second.
    const Case cases[] = {
        {0.0f, 10.0, 105},    // 25 + 80
        {9.6f, 0.25, 132},    // 50 + 82 (totalPoints only grows)
        {-9.6f, 0.5, 86},     // 0 + 86
        {19.2f, 0.75, 167},   // 75 + 92: beyond the slope is not clamped
        {-4.8f, 0.25, 106},   // 12.5 + 94 = 106.5: halves go to the even neighbour
        {4.8f, 0.25, 134},    // 37.5 + 96 = 133.5
    };
    // One physics step per frame of the fixed step; learn the game time the steps see.
    constexpr double kStep = 0.02;
    engine::Time::SetFixedDeltaTime(static_cast<float>(kStep));
    // A learning step without time points: the old update time makes an update due, and afterwards
    // lastUpdateTime holds the time that this step saw.
    bunny->pointsPerTick = 0.0f;
    bunny->lastUpdateTime = -1.0;
    engine.RunFrames(1, kStep);
    bunny->pointsPerTick = 8.0f;
    // Clears whatever time points earlier frames added, so the first case starts from zero and its
    // 10 s give exactly 80.
    bunny->totalPoints = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        bunny->transform().SetPosition({c.x, 0.0f, 0.0f});
        // The next step will see lastUpdateTime plus one step, so going back from there by the
        // wanted gap makes the bunny measure exactly that gap. With a gap of 0.25 the value moves
        // back by 0.23.
        const double last = bunny->lastUpdateTime + kStep - c.elapsed;
        bunny->lastUpdateTime = last;
        engine.RunFrames(1, kStep);
        // Confirms that the step ran at the predicted time; otherwise the expected points would
        // rest on a wrong gap.
        ASSERT_NEAR(bunny->lastUpdateTime - last, c.elapsed, 1e-6);
        EXPECT_EQ(Points(one), c.points);
    }
}

// At x 9.6 the distance alone is worth 50, so a single update shows. None comes within 0.1 s, and
// one has come by 0.3 s, after 18 frames.
TEST_F(PopScoreComponentsTest, BunnyWaitsForTheUpdateInterval) {
    bunny->transform().SetPosition({9.6f, 0.0f, 0.0f});
    bunny->lastUpdateTime = engine::Time::time();
    engine.RunFrames(6, kPopScoreComponentsFrame);  // 0.1 s
    EXPECT_EQ(Points(one), 0);
    // Time points are not gathered between updates either; they are added when the update comes.
    EXPECT_EQ(bunny->totalPoints, 0.0f);
    engine.RunFrames(12, kPopScoreComponentsFrame);
    EXPECT_GE(Points(one), 50);
}

}  // namespace
}  // namespace Fizzmoor::Common
