/*
 * Loads the full Spells scene through the shared scene-test base and checks it as a running game.
 * One test plays the bundled recording to the end and looks at scores, log lines and the number of
 * live colliders. Another takes hold of the wands and puts them on a shape, to show whose touch
 * counts. The last leaves one player alone in the picture. Each game is loaded with a fixed random
 * seed, so its random picks repeat from run to run.
 */
#include "minigames/spells/SpellsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "minigames/spells/TraceableNode.h"
#include "minigames/spells/TraceableShape.h"
#include "minigames/spells/Tracer.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/BodyPointChaser.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::Spells {
namespace {

class SpellsSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    SpellsSceneTest() : MiniGameSceneTest("Spells: ") { Render(640, 360); }
};

TEST_F(SpellsSceneTest, RegistersUnderItsSceneName) {
    RegisterSpellsScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("Spells"));
}

TEST_F(SpellsSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    SpellsSceneSettings settings;
    settings.input.posesFile = SpellsScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&SpellsScene::Build, settings);
    // Counted after the load, so the scene's own colliders are not charged to the shapes. The
    // callback below keeps the highest count seen during the run, and the limit leaves room for 40
    // more colliders for each of two shapes.
    const size_t atStart = LiveCount<engine::Collider2D>();
    size_t most = 0;
    ASSERT_TRUE(RunToEnded(core, [&] { most = std::max(most, LiveCount<engine::Collider2D>()); }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    // Both players trace most of the six shapes.
    EXPECT_GE(engine.log().Count("Spells: player 1 traced"), 5);
    EXPECT_GE(engine.log().Count("Spells: player 2 traced"), 4);
    EXPECT_GT(std::min(Score(0), Score(1)), 150) << "both players scored traces";
    EXPECT_LE(most, atStart + 2 * 40) << "two shapes' nodes at a time at most, and the shapes go again";
    ExpectNoneOutlivesTheScene<engine::Collider2D>();
}

// A wand reaching over to the other player's shape neither starts nor steals its trace.
TEST_F(SpellsSceneTest, AShapeIsTracedOnlyByItsOwnPlayersWand) {
    SpellsSceneSettings settings;
    settings.input.posesFile = SpellsScene::RecordingPath();
    settings.randomSeed = 5;
    settings.withSetupScreen = false;
    Load(&SpellsScene::Build, settings);
    ASSERT_TRUE(engine.RunUntil([] { return engine::GameObject::Find("Arena/Spell2-1") != nullptr; }, 120));
    engine.RunFrames(1);  // the shape lays its nodes
    engine::GameObject* spell = engine::GameObject::Find("Arena/Spell2-1");
    auto* shape = spell->GetComponent<TraceableShape>();
    ASSERT_GT(shape->totalNodes, 0);
    // The first node's world position, used as the spot where both wands are put.
    const glm::vec3 top = shape->visitedAndTouchedDict.at(0).node->transform().position();
    struct Visit {
        const char* wand;
        bool touches;
    };
    // The order matters: a shape keeps the first tracer it accepts. With the second wand first,
    // touched would already be true when the first wand is checked, and its case would prove
    // nothing.
    for (const Visit& visit : {Visit{"Arena/Wand1", false}, Visit{"Arena/Wand2", true}}) {
        SCOPED_TRACE(visit.wand);
        engine::GameObject* wand = engine::GameObject::Find(visit.wand);
        ASSERT_NE(wand, nullptr);
        wand->GetComponent<Common::BodyPointChaser>()->SetEnabled(false);  // held there, off the hand
        wand->GetComponent<engine::Rigidbody2D>()->SetVelocity({0.0f, 0.0f});
        wand->GetComponent<engine::Rigidbody2D>()->SetPosition({top.x, top.y});
        // The position was set by hand, so frames must run before physics can report the contact
        // to the shape.
        engine.RunFrames(2);
        EXPECT_EQ(shape->touched, visit.touches);
        if (visit.touches) EXPECT_EQ(&shape->collidedTracer->gameObject(), wand);
    }
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(SpellsSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    SpellsSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&SpellsScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::Spells
