/*
 * Checks how a rock takes damage from the diggers and what it reports. The fixture builds one rock
 * with three stage pictures and an object tagged as a player's digger, and its callbacks collect
 * the reported cracks and breaks. The first three tests call the contact handler directly, without
 * a falling body; the last lets a real body land on the rock.
 */
#include "minigames/dirtydigger/BreakableBlock.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics3d/BoxCollider.h"
#include "engine/physics3d/Collision3D.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "minigames/dirtydigger/DirtyDiggerGameConfig.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::DirtyDigger {
namespace {

class BreakableBlockTest : public ::testing::Test {
protected:
    BreakableBlockTest() {
        // Physics settings are global, so they are reset here and again in the destructor, to keep
        // one test's changes out of the next.
        engine::Physics3D::ResetSettings();
        for (int i = 0; i < 3; ++i) config->stages.push_back(engine::Sprite::Create(nullptr));
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Rock");
            object.transform().SetPosition({0.0f, 1.0f, 0.0f});
            object.AddComponent<engine::BoxCollider>().SetSize({1.0f, 0.6f, 1.0f});
            object.AddComponent<engine::SpriteRenderer>().sprite = config->stages[0];
            // Added after the collider and renderer it works with. The fixture does not assign
            // these two to the block, yet the tests read them through it, so the block has to find
            // them itself.
            block = &object.AddComponent<BreakableBlock>();
            block->config = config;
            block->blockHit = [this](float top) { hits.push_back(top); };
            block->blockBroken = [this](const glm::vec3& centre) { breaks.push_back(centre); };
            digger = &scene.CreateGameObject("Digger");
            digger->SetTag("Player1");
        });
        engine.RunFrames(1);
    }
    ~BreakableBlockTest() override { engine::Physics3D::ResetSettings(); }

    void Touch(engine::GameObject& by) {
        engine::Collision3D contact;
        contact.gameObject = &by;
        block->OnContactBegan3D(contact);
    }
    void Wait(double seconds) {
        // The slack of 1e-9 keeps rounding in the summed 0.01 s steps from adding a frame at the
        // end.
        const double end = engine::Time::time() + seconds;
        while (engine::Time::time() < end - 1e-9) engine.RunFrames(1, 0.01);
    }

    engine::testing::TestEngine engine;
    std::shared_ptr<DirtyDiggerGameConfig> config = std::make_shared<DirtyDiggerGameConfig>();
    BreakableBlock* block = nullptr;
    engine::GameObject* digger = nullptr;
    std::vector<float> hits;
    std::vector<glm::vec3> breaks;
};

TEST_F(BreakableBlockTest, ThreeStagesMeanTwoCracksAndABreakOnTheThirdHit) {
    Touch(*digger);
    EXPECT_EQ(block->spriteRenderer->sprite, config->stages[1]);
    ASSERT_EQ(hits.size(), 1u);
    // The centre at 1.0 plus half the height of 0.6 gives 1.3.
    EXPECT_NEAR(hits[0], 1.3f, 1e-4f) << "the top of the block";
    Wait(0.9);
    Touch(*digger);
    EXPECT_EQ(block->spriteRenderer->sprite, config->stages[2]);
    EXPECT_TRUE(breaks.empty());
    Wait(0.9);
    Touch(*digger);
    EXPECT_EQ(hits.size(), 2u) << "the breaking hit is no crack";
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_NEAR(breaks[0].y, 1.0f, 1e-4f) << "the centre of the block";
    EXPECT_FALSE(block->blockCollider->enabled());
    EXPECT_FALSE(block->spriteRenderer->enabled());
    // Past the cooldown again, so that the fourth touch is refused because the rock is broken and
    // not because it comes too early.
    Wait(0.9);
    Touch(*digger);
    EXPECT_EQ(block->currentStageIndex, 3) << "a broken block takes no more hits";
    EXPECT_EQ(breaks.size(), 1u);
}

TEST_F(BreakableBlockTest, HitsWithinTheCooldownCountOnceAndOnlyDiggersCount) {
    struct Case {
        double gap;
        int hits;
    };
    for (const Case& c : {Case{0.5, 1}, Case{0.84, 2}}) {
        block->currentStageIndex = 0;
        // The first case ends 0.5 s after its counted hit. Without clearing the time, the second
        // case's first touch would still fall within the cooldown and go uncounted.
        block->lastHitTime.reset();
        hits.clear();
        Touch(*digger);
        Wait(c.gap);
        Touch(*digger);
        EXPECT_EQ(block->currentStageIndex, c.hits) << c.gap << " s apart";
    }
    engine::GameObject& rock = engine.scenes().GetActiveScene()->CreateGameObject("Falling");
    engine::GameObject& second = engine.scenes().GetActiveScene()->CreateGameObject("Digger2");
    second.SetTag("Player2");
    block->currentStageIndex = 0;
    // Lets the cooldown of the last touch run out; otherwise the untagged object could be ignored
    // for the wrong reason and player two's hit would not count.
    Wait(1.0);
    Touch(rock);
    EXPECT_EQ(block->currentStageIndex, 0) << "untagged objects do nothing";
    Touch(second);
    EXPECT_EQ(block->currentStageIndex, 1) << "player two's digger cracks it too";
}

TEST_F(BreakableBlockTest, AMissingStagePictureIsLoggedAndTheDamageStillCounts) {
    // The list keeps its length of three, so the first hit is still a crack and not a break.
    config->stages[1] = nullptr;
    Touch(*digger);
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "Sprite stages not set"), 1);
    EXPECT_EQ(block->currentStageIndex, 1);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(BreakableBlockTest, ADiggerFallingOnTheBlockCracksIt) {
    engine::GameObject& falling = engine.scenes().GetActiveScene()->CreateGameObject("Falling digger");
    falling.SetTag("Player2");
    // The digger's underside starts at 2.0 - 0.2 = 1.8 and the rock's top lies at 1.3, so it drops
    // 0.5 before it touches.
    falling.transform().SetPosition({0.0f, 2.0f, 0.0f});
    falling.AddComponent<engine::Rigidbody>().SetFreezeRotation(true);
    falling.AddComponent<engine::BoxCollider>().SetSize({0.8f, 0.4f, 0.8f});
    Wait(1.0);
    EXPECT_EQ(block->currentStageIndex, 1);
    EXPECT_EQ(hits.size(), 1u);
}

}  // namespace
}  // namespace Fizzmoor::DirtyDigger
