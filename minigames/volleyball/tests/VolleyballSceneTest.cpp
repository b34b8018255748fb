/*
 * Runs the whole volleyball scene headless, from its registration to finished games. The main test
 * plays the bundled recording and watches hits and scores together, so that it can tell a rally
 * won by a player from a serve nobody returned. A second game checks that the scene also ends with
 * a single walking player.
 */
#include "minigames/volleyball/VolleyballScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/VolleyballBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/volleyball/DevidozBehaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace Fizzmoor::Volleyball {
namespace {

using Fizzmoor::Common::PartyGameCore;

class VolleyballSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    VolleyballSceneTest() : MiniGameSceneTest("DevidozVolleyball: ") { Render(640, 360); }
};

TEST_F(VolleyballSceneTest, RegistersUnderItsSceneName) {
    VolleyballScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("DevidozVolleyball"));
}

TEST_F(VolleyballSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    VolleyballSceneSettings settings;
    settings.input.posesFile = VolleyballScene::RecordingPath();
    // A fixed seed makes the random draws repeat from run to run.
    settings.randomSeed = 3;
    PartyGameCore& core = Load(&VolleyballScene::Build, settings);
    // The hits each player's character made, and the points won by the side whose player touched
    // the ball last (a ball knocked over the net): an unreturned serve also scores, so points
    // alone do not show that anyone played.
    std::array<int, 2> hits{};
    // -1 means that nobody has touched the ball since the last point.
    int lastHitter = -1;
    int earnedPoints = 0;
    const auto characters = engine.scenes().FindAll<DevidozBehaviour>(false);
    ASSERT_EQ(characters.size(), 2u);
    for (DevidozBehaviour* character : characters) {
        // Build names the characters from 1, while scores and hits are indexed from 0.
        const int player = character->gameObject().name() == "Devidoz1" ? 0 : 1;
        character->onHitBall.Add([&hits, &lastHitter, player] {
            ++hits[static_cast<size_t>(player)];
            lastHitter = player;
        });
    }
    std::array<int, 2> seen{};
    ASSERT_TRUE(RunToEnded(core, [&] {
        // A point shows up as a score above the last one seen. If player 0 hit last and side 0
        // goes from 0 to 1, the point is earned; clearing lastHitter then keeps an unreturned
        // serve from being credited to that old hit.
        for (int side = 0; side < 2; ++side) {
            if (Score(side) <= seen[static_cast<size_t>(side)]) continue;
            seen[static_cast<size_t>(side)] = Score(side);
            if (lastHitter == side) ++earnedPoints;
            lastHitter = -1;
        }
    }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "points were played";
    EXPECT_GT(hits[0], 0) << "player 1 hit the ball";
    EXPECT_GT(hits[1], 0) << "player 2 hit the ball";
    EXPECT_GT(earnedPoints, 0) << "a point was won by knocking the ball over the net";
    ExpectNoneOutlivesTheScene<Common::VolleyballBehaviour>();
}

TEST_F(VolleyballSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    VolleyballSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&VolleyballScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::Volleyball
