/*
 * Checks that a score above five on one side ends ball spawning on both sides, and that the rule
 * repeats this on later frames. The fixture wires one rule to two score controllers and two
 * spawners. Tests set scores, run frames, and compare each spawner's timer source with the one
 * noted earlier, a changed pointer meaning that the spawner was told to end.
 */
#include "minigames/common/PingPongEndGame.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/scores/PointsScore.h"

#include <gtest/gtest.h>

#include <memory>

namespace Fizzmoor::Common {
namespace {

// Both sides' score controllers and ball spawners; a spawner has been told to end when its timer
// cancellation source was replaced.
class PingPongEndGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadScene([this](engine::Scene& scene) {
            auto& rule = scene.CreateGameObject("PingPongEndGame").AddComponent<PingPongEndGame>();
            left = &scene.CreateGameObject("Left").AddComponent<BazaarPartyScoreController>();
            right = &scene.CreateGameObject("Right").AddComponent<BazaarPartyScoreController>();
            leftSpawner = &scene.CreateGameObject("LeftBalls").AddComponent<SpawnManager>();
            rightSpawner = &scene.CreateGameObject("RightBalls").AddComponent<SpawnManager>();
            rule.leftScoreboard = left;
            rule.rightScoreboard = right;
            rule.leftBallSpawner = leftSpawner;
            rule.rightBallSpawner = rightSpawner;
        });
        // The first frame gets startup over with, so timer sources noted afterwards change only
        // through the rule.
        engine.RunFrames(1);
    }

    // Hands the side a new score object holding the value, so a second call for the same side
    // replaces its score and does not add to it.
    void Score(BazaarPartyScoreController* side, int player, int value) {
        auto score = std::make_shared<PointsScore>(player, false);
        score->SetValue(value);
        side->SetScore(score, false);
    }

    engine::testing::TestEngine engine;
    BazaarPartyScoreController* left = nullptr;
    BazaarPartyScoreController* right = nullptr;
    SpawnManager* leftSpawner = nullptr;
    SpawnManager* rightSpawner = nullptr;
};

TEST_F(PingPongEndGameTest, MoreThanFivePointsStopBothSpawnersEveryFrame) {
    Score(left, 0, 5);
    Score(right, 1, 5);
    // These pointers serve only as identities to compare and are not dereferenced, since the
    // source they point to may be gone after a replacement.
    const auto* leftTimer = leftSpawner->spawnTimerCancellationToken.get();
    const auto* rightTimer = rightSpawner->spawnTimerCancellationToken.get();
    engine.RunFrames(2);
    EXPECT_EQ(leftSpawner->spawnTimerCancellationToken.get(), leftTimer) << "5 and 5 keep both running";
    EXPECT_EQ(rightSpawner->spawnTimerCancellationToken.get(), rightTimer);

    // The left side stays at 5. The earlier 5 and 5 made 10 together without stopping anything, so
    // the limit applies to each side and not to the sum.
    Score(right, 1, 6);
    engine.RunFrames(1);
    EXPECT_NE(leftSpawner->spawnTimerCancellationToken.get(), leftTimer) << "6 to anything stops both";
    EXPECT_NE(rightSpawner->spawnTimerCancellationToken.get(), rightTimer);
    // Noted again so that the next comparison detects a second replacement, not the one just
    // checked.
    leftTimer = leftSpawner->spawnTimerCancellationToken.get();
    engine.RunFrames(1);
    EXPECT_NE(leftSpawner->spawnTimerCancellationToken.get(), leftTimer) << "asked again on later frames";
}

}  // namespace
}  // namespace Fizzmoor::Common
