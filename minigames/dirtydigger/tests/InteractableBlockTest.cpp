/*
 * Checks how a single block reacts to contacts: which ones count, how the cracks advance, and what
 * is played and reported when it breaks. Gem builds a fresh scene with one wired-up block plus a
 * labelled hand and foot, and the recording feedbacks and the blockBroken callback write into the
 * fixture's vectors. Three tests call the block directly, through Hit or SetDamageSprite; the last
 * one lets the physics produce the contact.
 */
#include "minigames/dirtydigger/InteractableBlock.h"

#include "engine/anim/Feedback.h"
#include "engine/anim/FeedbackPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "minigames/dirtydigger/DirtyDiggerGameConfig.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::DirtyDigger {
namespace {

using Key = Fizzmoor::Common::CustomLabel::Key;

// Remembers where it was played.
class Spot : public engine::Feedback {
public:
    // Holds a reference to the fixture's vector, so a play shows up there at once and the test
    // needs no access to the feedback itself.
    explicit Spot(std::vector<glm::vec3>& played) : played_(played) {}

protected:
    void CustomPlayFeedback(const glm::vec3& position, float) override { played_.push_back(position); }

private:
    std::vector<glm::vec3>& played_;
};

class InteractableBlockTest : public ::testing::Test {
protected:
    // The physics settings are shared between tests, so they are reset before and after each one.
    // Gravity is zero to keep the hand in the last test on a straight path.
    InteractableBlockTest() {
        engine::Physics2D::ResetSettings();
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        // Three separate sprites, so comparing pointers tells the damage stages apart.
        for (int i = 0; i < 3; ++i) config->interactableBlockStages.push_back(engine::Sprite::Create(nullptr));
        config->brokenTintSprite = engine::Sprite::Create(nullptr);
        // Kind 0 is worth 0 points and kind 1 is worth 5, the value expected in reported.
        config->interactableBlocks = {{engine::Sprite::Create(nullptr), 0, 1}, {engine::Sprite::Create(nullptr), 5, 1}};
    }
    ~InteractableBlockTest() override { engine::Physics2D::ResetSettings(); }

    // Points hand and foot at the new scene's objects on each call, so use them after the call and
    // not across two gems.
    InteractableBlock& Gem(float y, int kind) {
        InteractableBlock* made = nullptr;
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Gem");
            object.transform().SetPosition({0.0f, y, 0.0f});
            object.AddComponent<engine::BoxCollider2D>().SetSize({0.6f, 0.6f});
            made = &object.AddComponent<InteractableBlock>();
            made->config = config;
            made->spriteRenderer = &object.AddComponent<engine::SpriteRenderer>();
            made->stageRenderer = &scene.CreateGameObject("Cracks", &object).AddComponent<engine::SpriteRenderer>();
            auto& hit = scene.CreateGameObject("Hit", &object).AddComponent<engine::FeedbackPlayer>();
            hit.AddFeedback<Spot>(hitsPlayed);
            auto& broken = scene.CreateGameObject("Broken", &object).AddComponent<engine::FeedbackPlayer>();
            broken.AddFeedback<Spot>(breaksPlayed);
            made->blockHitFeedback = &hit;
            made->blockDestroyedFeedback = &broken;
            made->blockBroken = [this](int points) { reported.push_back(points); };
            // Both belong to Player1, so the body part is the one thing that separates a valid hit
            // from an ignored one.
            hand = &Labelled(scene, "Hand", {Key::Player1, Key::LeftHand});
            foot = &Labelled(scene, "Foot", {Key::Player1, Key::LeftAnkle});
        });
        engine.RunFrames(1);
        // Set once a frame has run, on a block that is already live in the scene.
        made->SetBlockValueIndex(kind);
        return *made;
    }
    engine::GameObject& Labelled(engine::Scene& scene, const char* name, std::vector<Key> keys) {
        engine::GameObject& object = scene.CreateGameObject(name);
        auto& label = object.AddComponent<Fizzmoor::Common::CustomLabel>();
        for (Key key : keys) label.AddLabel(key);
        return object;
    }
    // Hands the block a made-up contact without any physics step, so neither the object's position
    // nor a collider on it matters. The point given is the one the feedbacks are expected to play
    // at.
    void Hit(InteractableBlock& gem, engine::GameObject& by, glm::vec2 at = {0.1f, 2.0f}) {
        engine::Collision2D contact;
        contact.gameObject = &by;
        contact.contacts.push_back({at, {0.0f, 1.0f}});
        gem.OnContactBegan2D(contact);
    }

    engine::testing::TestEngine engine;
    std::shared_ptr<DirtyDiggerGameConfig> config = std::make_shared<DirtyDiggerGameConfig>();
    engine::GameObject* hand = nullptr;
    engine::GameObject* foot = nullptr;
    std::vector<glm::vec3> hitsPlayed;
    std::vector<glm::vec3> breaksPlayed;
    std::vector<int> reported;
};

TEST_F(InteractableBlockTest, HandsCrackItTwiceAndBreakItOnTheThirdHit) {
    InteractableBlock& gem = Gem(2.0f, 1);
    EXPECT_EQ(gem.spriteRenderer->sprite, config->interactableBlocks[1].sprite) << "shows its kind";
    Hit(gem, *hand, {0.1f, 2.2f});
    EXPECT_EQ(gem.stageRenderer->sprite, config->interactableBlockStages[1]);
    EXPECT_EQ(hitsPlayed, (std::vector<glm::vec3>{{0.1f, 2.2f, 0.0f}})) << "at the contact point";
    Hit(gem, *hand);
    EXPECT_EQ(gem.stageRenderer->sprite, config->interactableBlockStages[2]);
    EXPECT_TRUE(reported.empty());
    Hit(gem, *hand, {-0.2f, 1.9f});
    // With stages 0, 1 and 2 there is no fourth picture: the third hit swaps in the broken sprite
    // and hides the cracks instead.
    EXPECT_EQ(gem.spriteRenderer->sprite, config->brokenTintSprite);
    EXPECT_FALSE(gem.stageRenderer->enabled());
    EXPECT_FALSE(gem.mCollider->enabled()) << "no further contacts";
    EXPECT_EQ(breaksPlayed, (std::vector<glm::vec3>{{-0.2f, 1.9f, 0.0f}}));
    EXPECT_EQ(reported, std::vector<int>{5}) << "its point value";
    // Still 2 after three hits: the breaking hit plays the destroyed feedback in place of the hit
    // feedback.
    EXPECT_EQ(hitsPlayed.size(), 2u);
}

TEST_F(InteractableBlockTest, KindZeroLowBlocksAndNonHandsIgnoreHits) {
    struct Case {
        float y;
        int kind;
        bool byHand;
        int stage;
    };
    // The heights 0.86 and 0.87 enclose the limit below which a block can't be damaged. The other
    // two cases change one thing each against a valid hit: the kind or the body part.
    for (const Case& c : {Case{2.0f, 0, true, 0}, Case{0.86f, 1, true, 0}, Case{0.87f, 1, true, 1}, Case{2.0f, 1, false, 0}}) {
        InteractableBlock& gem = Gem(c.y, c.kind);
        Hit(gem, c.byHand ? *hand : *foot);
        EXPECT_EQ(gem.currentStageIndex, c.stage) << "y " << c.y << " kind " << c.kind << (c.byHand ? " hand" : " foot");
    }
}

TEST_F(InteractableBlockTest, AMissingDamagePictureIsLogged) {
    InteractableBlock& gem = Gem(2.0f, 1);
    // Three stages have the indices 0 to 2, so 3 is the first one out of range. Clearing the list
    // makes even 0 invalid, which gives the second error.
    gem.SetDamageSprite(3);
    config->interactableBlockStages.clear();
    gem.SetDamageSprite(0);
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "Sprite stages not set"), 2);
}

TEST_F(InteractableBlockTest, AHandMovingIntoTheGemCracksIt) {
    InteractableBlock& gem = Gem(2.0f, 1);
    hand->transform().SetPosition({-1.5f, 2.0f, 0.0f});
    // The fixture's hand has neither body nor collider; without them the physics would have no
    // contact to report.
    auto& body = hand->AddComponent<engine::Rigidbody2D>();
    hand->AddComponent<engine::CircleCollider2D>().SetRadius(0.2f);
    engine.RunFrames(1);
    // The hand's edge starts at -1.5 + 0.2 = -1.3 and the gem's left side is at -0.3, so at 4
    // units a second they meet after 0.25 s, well within the 40 frames.
    body.SetVelocity({4.0f, 0.0f});
    engine.RunFrames(40);
    EXPECT_EQ(gem.currentStageIndex, 1);
    ASSERT_EQ(hitsPlayed.size(), 1u);
    EXPECT_NEAR(hitsPlayed[0].x, -0.3f, 0.05f) << "on the gem's left side";
}

}  // namespace
}  // namespace Fizzmoor::DirtyDigger
