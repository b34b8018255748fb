/*
 * Plays the bomb game frame by frame and judges it from outside, through the objects alive in the
 * scene, the scores and the log. The fixture's helpers query the engine afresh at each call, so a
 * callback run each frame can compare one frame with the last. Each test that loads a game fixes
 * the random seed, because some expectations hold for that one run only. The checks also lean on
 * the scene's tags, object names and log wording, so changing those means changing them here.
 */
#include "minigames/tickintimebomb/TickinTimeBombScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/ui/PopScore.h"
#include "minigames/common/Bomb.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

namespace Fizzmoor::TickinTimeBomb {
namespace {

class TickinTimeBombSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    TickinTimeBombSceneTest() : MiniGameSceneTest("TickinTimeBomb: ") { Render(640, 360); }

    std::vector<Common::Bomb*> Bombs() { return engine.scenes().FindAll<Common::Bomb>(false); }
    // Counts log lines, so a bomb that vanishes without a blast does not add to it.
    int Blasts() { return engine.log().Count(engine::LogLevel::Info, "TickinTimeBomb: blast "); }
    // Counts colliders, not balloon objects: the tag must sit on the object that holds the circle
    // collider, and any other circle collider with that tag would be counted too.
    size_t Balloons(const char* tag) {
        size_t n = 0;
        for (engine::CircleCollider2D* balloon : engine.scenes().FindAll<engine::CircleCollider2D>(false)) {
            if (balloon->gameObject().CompareTag(tag)) ++n;
        }
        return n;
    }
};

TEST_F(TickinTimeBombSceneTest, RegistersUnderItsSceneName) {
    RegisterTickinTimeBombScene();
    // The name is spelled out instead of taken from kSceneName, so changing the constant fails
    // here.
    EXPECT_TRUE(engine::SceneManager::IsRegistered("TickinTimeBomb"));
}

TEST_F(TickinTimeBombSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    TickinTimeBombSceneSettings settings;
    settings.input.posesFile = TickinTimeBombScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&TickinTimeBombScene::Build, settings);
    size_t mostBombs = 0, mostBalloons = 0;
    std::set<int> popsSeen;
    int popped = 0;
    int blastsInPlay = 0;
    // Each frame, each player's score rises by the point levels of that player's balloons that
    // burst in it, and by nothing else.
    std::array<size_t, 2> balloonsBefore{TickinTimeBombScene::kBalloonsPerPlayer, TickinTimeBombScene::kBalloonsPerPlayer};
    std::array<int, 2> scoresBefore{0, 0};
    int burstFrames = 0;
    ASSERT_TRUE(RunToEnded(core, [&] {
        mostBombs = std::max(mostBombs, Bombs().size());
        const std::array<size_t, 2> balloons{Balloons("Player1"), Balloons("Player2")};
        mostBalloons = std::max({mostBalloons, balloons[0], balloons[1]});
        for (int p = 0; p < 2; ++p) {
            // A drop in the count is a burst, a rise is a refill and counts as 0. Going from 6 to
            // 4 gives 2. Refills cannot hide a burst: blasts are about 1.2 + 5.5 = 6.7 seconds
            // apart, and replacements come after 2.
            const int burst = balloons[p] < balloonsBefore[p] ? static_cast<int>(balloonsBefore[p] - balloons[p]) : 0;
            const int gained = Score(p) - scoresBefore[p];
            // Three burst at once must give 10 + 20 + 30 = 60. With none burst the gain must be 0,
            // so points from elsewhere fail too.
            EXPECT_EQ(gained, Common::Bomb::PointsForHits(TickinTimeBombScene::PointLevels(), burst))
                << "player " << p + 1 << ": " << burst << " of their balloons burst";
            // Counted per player, so a blast that bursts balloons on both sides adds two.
            if (burst > 0) ++burstFrames;
            balloonsBefore[p] = balloons[p];
            scoresBefore[p] = Score(p);
        }
        for (Common::PopScore* pop : engine::FindObjectsOfType<Common::PopScore>()) {
            // A pop score stays up for several frames; the set of ids lets its score be added only
            // at first sight.
            if (popsSeen.insert(pop->gameObject().instanceId()).second) popped += pop->score;
        }
        // Overwritten each frame, so it ends as the last count seen during the run, to compare
        // with the count afterwards.
        blastsInPlay = Blasts();
    }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GE(blastsInPlay, 3) << "bombs came one after another";
    EXPECT_GE(burstFrames, 2) << "blasts burst balloons";
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "balloons were burst";
    EXPECT_EQ(Score(0) % 10, 0) << "sums of point levels";
    EXPECT_EQ(Score(1) % 10, 0) << "sums of point levels";
    EXPECT_EQ(popped, Score(0) + Score(1)) << "every point scored was shown by a pop score, and only those";
    EXPECT_EQ(mostBombs, 1u) << "one bomb at a time";
    EXPECT_EQ(mostBalloons, static_cast<size_t>(TickinTimeBombScene::kBalloonsPerPlayer));
    EXPECT_EQ(Balloons("Player1"), static_cast<size_t>(TickinTimeBombScene::kBalloonsPerPlayer)) << "burst balloons came back";
    EXPECT_EQ(Balloons("Player2"), static_cast<size_t>(TickinTimeBombScene::kBalloonsPerPlayer)) << "burst balloons came back";

    // The bomb still burning when time ran out stays a dud: no blast after play, its ticking paused.
    EXPECT_EQ(Blasts(), blastsInPlay) << "no bomb goes off once the game is over";
    const std::vector<Common::Bomb*> left = Bombs();
    // Depends on the seed: a game ending in the 1.2 seconds between bombs would leave none. It
    // must be an ASSERT, as front() on an empty vector is undefined.
    ASSERT_EQ(left.size(), 1u) << "this run ends with a bomb burning";
    const auto* ticking = left.front()->GetComponent<engine::AudioSource>();
    ASSERT_NE(ticking, nullptr);
    EXPECT_FALSE(ticking->isPlaying()) << "the bomb's ticking is paused at the end";
    ExpectNoneOutlivesTheScene<Common::Bomb>();
}

// A bomb knocked out of the picture (a glitch of the physics) comes back over the middle and stays
// in play.
TEST_F(TickinTimeBombSceneTest, ABombOutOfThePictureComesBackOverTheMiddle) {
    TickinTimeBombSceneSettings settings;
    settings.input.posesFile = TickinTimeBombScene::RecordingPath();
    settings.withSetupScreen = false;
    settings.randomSeed = 5;
    Load(&TickinTimeBombScene::Build, settings);
    ASSERT_TRUE(engine.RunUntil([&] { return !Bombs().empty(); }, 600));
    auto* body = Bombs().front()->GetComponent<engine::Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    body->SetPosition({30.0f, -20.0f});
    // Gives the scene time to notice the bomb and bring it back.
    engine.RunFrames(2);
    // Reads through the same body pointer, so the bomb has to be moved back, not destroyed and
    // replaced.
    const glm::vec2 at = body->position();
    EXPECT_LT(std::abs(at.x), 1.0f);
    EXPECT_GT(at.y, 5.0f);
    // Exactly one warning: the bomb must not be found outside again on the second frame.
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Warning, "the bomb left the picture"), 1);
    EXPECT_EQ(Bombs().size(), 1u);
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends,
// and the hands of the player never seen are no invisible wall in the bomb's way.
TEST_F(TickinTimeBombSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    TickinTimeBombSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&TickinTimeBombScene::Build, settings);
    int absentHands = 0;
    for (engine::CircleCollider2D* hand : engine.scenes().FindAll<engine::CircleCollider2D>(true)) {
        if (hand->gameObject().name() != "Hand2") continue;
        ++absentHands;
        EXPECT_FALSE(hand->enabled()) << "an unseen hand does not touch the bomb";
        EXPECT_FALSE(hand->gameObject().transform().GetChild(0)->gameObject().activeSelf()) << "an unseen hand is not drawn";
    }
    // Without this count the loop would pass even if no hand had been found.
    EXPECT_EQ(absentHands, 2);
}

}  // namespace
}  // namespace Fizzmoor::TickinTimeBomb
