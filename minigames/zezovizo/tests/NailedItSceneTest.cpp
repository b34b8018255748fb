/*
 * Builds the whole scene with a chosen pose source, runs it until the core reports the end, and
 * then judges the game from outside. Settings go into the scene builder, the core drives the
 * states, and the checks read the rule object, the scores, the nails and the log. The full-length
 * test also samples the scene through a callback while it runs, because goggles and hit animation
 * cannot be judged from the final state. The two bad-input tests check how a game ends when there
 * are too few players.
 */
#include "minigames/zezovizo/NailedItScene.h"

#include "engine/core/SceneManager.h"
#include "engine/storage/AppPaths.h"
#include "gameruntime/core/PartyGameCore.h"
#include "buildingblocks/costumes/CostumeComponent.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "minigames/zezovizo/NailBehaviour.h"
#include "minigames/zezovizo/NailHitLook.h"
#include "minigames/zezovizo/NailedItGameRule.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace Fizzmoor::NailedIt {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;


class NailedItSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    NailedItSceneTest() : MiniGameSceneTest("NailedIt: ") {}

    PartyGameCore& Load(const NailedItSceneSettings& settings) {
        // The lambda captures the settings by value, so the builder works on its own copy and does
        // not depend on how long the caller's object lives.
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { NailedItScene::Build(scene, settings); });
    }
};

TEST_F(NailedItSceneTest, RegistersUnderItsSceneName) {
    NailedItScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("NailedIt"));
}

// The whole scene on the bundled recording of two players hammering.
TEST_F(NailedItSceneTest, TheHammeringRecordingPlaysAGameToTheEndWithAWinner) {
    NailedItSceneSettings settings;
    settings.input.posesFile = NailedItScene::HammerRecordingPath();
    Render();
    PartyGameCore& core = Load(settings);
    // Each player's goggles: hidden before play, on that player's head during it. Counted hits
    // play the nails' hit animation.
    auto* rule = engine.scenes().FindFirst<NailedItGameRule>(false);
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->playerCostumes.size(), 2u);
    // One slot for each player, indexed by pose. A slot stays null when no follower has that
    // index, and the sampling below skips it.
    std::vector<Fizzmoor::Common::PoseFollower*> followers(2, nullptr);
    for (auto* follower : engine.scenes().FindAll<Fizzmoor::Common::PoseFollower>(false)) {
        // The range check comes before the cast, since a negative index would turn into a huge
        // unsigned one.
        if (follower->poseIndex >= 0 && follower->poseIndex < 2) followers[static_cast<size_t>(follower->poseIndex)] = follower;
    }
    // These totals live outside the callback and are captured by reference, so they build up over
    // the whole run and can be checked after it.
    bool costumeShownBeforePlay = false;
    int framesWorn = 0, framesOffTheHead = 0;
    float strongestHitLook = 0.0f;
    ASSERT_TRUE(RunToEnded(core, [&] {
        const GameState state = core.state.Value();
        for (int player = 0; player < 2; ++player) {
            const auto& costume = rule->playerCostumes[static_cast<size_t>(player)];
            if (!costume) continue;
            const bool shown = costume->gameObject().activeInHierarchy();
            // The flag latches: one early showing is enough to fail the check, even if the goggles
            // are hidden again before play.
            if (state == GameState::Initializing || state == GameState::Setup) costumeShownBeforePlay |= shown;
            if (state != GameState::Playing || !shown || !followers[static_cast<size_t>(player)]) continue;
            engine::GameObject* leftEar = followers[static_cast<size_t>(player)]->GetPoseNodeObject(Fizzmoor::Common::CustomLabel::Key::LeftEar);
            engine::GameObject* rightEar = followers[static_cast<size_t>(player)]->GetPoseNodeObject(Fizzmoor::Common::CustomLabel::Key::RightEar);
            if (!leftEar || !rightEar) continue;
            // The midpoint of the ears stands for the head, so ears at x 1 and x 3 put it at x 2.
            const glm::vec3 ears = 0.5f * (leftEar->transform().position() + rightEar->transform().position());
            ++framesWorn;
            // The cast to vec2 drops z, so a difference in depth does not count as being off the
            // head.
            if (glm::length(glm::vec2(costume->transform().position() - ears)) > 0.6f) ++framesOffTheHead;
        }
        // The peak is kept because a hit look read after the game would not tell whether one was
        // shown earlier.
        for (NailHitLook* look : engine.scenes().FindAll<NailHitLook>(false)) strongestHitLook = std::max(strongestHitLook, look->Strength());
    }));
    std::cout << "  [game] played " << PlayedSeconds() << " s; goggles worn " << framesWorn << " player frames, "
              << framesOffTheHead << " of them off the head\n";
    PrintStatesAndScores();
    ExpectEveryState();
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    const int left = Score(0), right = Score(1);
    ExpectTheWinnerAsLogged();
    EXPECT_TRUE(rule->activatedColliders);
    EXPECT_EQ(rule->nailsSet, left + right);
    EXPECT_FALSE(costumeShownBeforePlay);
    // The count is in player frames: one callback with both players' goggles on adds two, so 600
    // can come from 300 callbacks.
    EXPECT_GT(framesWorn, 60 * 10) << "both players wear their goggles through play";
    // This is an integer division: with 1200 player frames worn, at most 59 may be off the head.
    EXPECT_LT(framesOffTheHead, framesWorn / 20) << "the goggles sit between the ears (they glide after a jump)";
    EXPECT_GT(strongestHitLook, 0.5f) << "hits were shown on the nails";
    int hammered = 0;
    // Counts the nails by their own state, a second route to the total that the rule keeps in
    // nailsSet.
    for (NailBehaviour* nail : engine.scenes().FindAll<NailBehaviour>(false)) {
        hammered += nail->state == NailBehaviour::State::Hammered ? 1 : 0;
    }
    EXPECT_EQ(hammered, left + right) << "every point is a nail driven home";
    // The recorded scores go into the test report and check nothing.
    RecordProperty("leftScore", left);
    RecordProperty("rightScore", right);
}

// Bad input: nobody in view, so the nails never come out; the core's time limit ends a tie.
TEST_F(NailedItSceneTest, AGameWithNobodySeenEndsByTimeInATie) {
    // The default settings are passed through NobodySeen, so the rest of the scene is the same as
    // in an ordinary game.
    PartyGameCore& core = Load(NobodySeen(NailedItSceneSettings{}));
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(0), 0);
    EXPECT_EQ(Score(1), 0);
    EXPECT_TRUE(engine.log().Contains("NailedIt: game over, 0 to 0, winner nobody"));
    auto* rule = engine.scenes().FindFirst<NailedItGameRule>(false);
    ASSERT_NE(rule, nullptr);
    EXPECT_FALSE(rule->activatedColliders);
}

// Bad input: one player only; one player's arms switch both sides on and the game still ends.
TEST_F(NailedItSceneTest, AGameWithOnePlayerOnlyStillEnds) {
    // The outcome is left open here: the test checks that the game ends and that the colliders
    // came on, not who won.
    NailedItSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = (engine::AppPaths::StreamingAssetsPath() / "poses" / "one-player-raising-hands.json").string();
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    auto* rule = engine.scenes().FindFirst<NailedItGameRule>(false);
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->activatedColliders);
}

}  // namespace
}  // namespace Fizzmoor::NailedIt
