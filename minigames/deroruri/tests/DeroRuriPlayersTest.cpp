/*
 * Tests hands, heads and two of the fish's contact calculations without the game rule. Build makes
 * two players with hands and heads, plus four spare fish, and records the events in slaps, hits
 * and hitPoints. Slap and HitHead pass hand-made contacts straight to the components, so these
 * tests do not depend on bodies really meeting. Frames are run where time, movement or destruction
 * matters.
 */
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "minigames/deroruri/DeroRuriGameConfig.h"
#include "minigames/deroruri/FishBehaviour.h"
#include "minigames/deroruri/HandCollider.h"
#include "minigames/deroruri/HeadNestBehaviour.h"
#include "minigames/deroruri/PlayerHandColliders.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::DeroRuri {
namespace {

// A power of two, so frame times add up exactly and the stun and burst timings below can be
// counted in frames.
constexpr double kDeroRuriPlayersFrame = 1.0 / 64.0;

// A fresh scene and empty event lists for each test; the heads and hands are indexed by player.
class DeroRuriPlayersTest : public ::testing::Test {
protected:
    // Ignored collision pairs and other static physics state must not reach the next test, so both
    // ends reset it.
    DeroRuriPlayersTest() { engine::Physics2D::ResetSettings(); }
    ~DeroRuriPlayersTest() override { engine::Physics2D::ResetSettings(); }

    void Build() {
        engine.LoadScene([&](engine::Scene& scene) {
            for (int player = 0; player < 2; ++player) {
                engine::GameObject& object = scene.CreateGameObject("Hands");
                auto& hands = object.AddComponent<PlayerHandColliders>();
                hands.playerIndex = player;
                for (int side = 0; side < 2; ++side) {
                    engine::GameObject& hand = scene.CreateGameObject(side == 0 ? "Left" : "Right", &object);
                    // Each hand starts on its player's own half: x = -3 for player 0, x = 3 for
                    // player 1.
                    hand.transform().SetPosition({player == 0 ? -3.0f : 3.0f, 5.0f, 0.0f});
                    hand.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
                    // One unit wide, so the edges lie 0.5 to either side of the centre; the
                    // half-plane test counts on this.
                    hand.AddComponent<engine::BoxCollider2D>().SetSize({1.0f, 1.0f});
                    auto& collider = hand.AddComponent<HandCollider>();
                    (side == 0 ? hands.leftHandCollider : hands.rightHandCollider) = &collider;
                }
                playerHands.push_back(&hands);
                engine::GameObject& headObject = scene.CreateGameObject("Head");
                headObject.SetTag("Head");
                headObject.AddComponent<engine::CircleCollider2D>();
                auto& head = headObject.AddComponent<HeadNestBehaviour>();
                head.playerIndex = player;
                head.gameConfig = config;
                // Empty prefabs are enough: the tests follow the objects' lifetime, and the head
                // skips playing when it finds no particle system.
                head.stunnedCircleParticleSystem = engine::Prefab{"Stars", [](engine::GameObject&) {}};
                head.headHitParticleSystem = engine::Prefab{"Burst", [](engine::GameObject&) {}};
                heads.push_back(&head);
            }
            for (int i = 0; i < 4; ++i) {
                engine::GameObject& fishObject = scene.CreateGameObject("Fish");
                fishObject.SetTag("NestAttacker");
                // At y = 20, 22, 24 and 26 and without gravity, the fish stay clear of the hands
                // at y = 5 and the heads at the origin, so the hits and slaps counted come from
                // the tests' own calls.
                fishObject.transform().SetPosition({0.0f, 20.0f + 2.0f * i, 0.0f});
                fishObject.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
                fishObject.AddComponent<engine::CircleCollider2D>();
                fish.push_back(&fishObject.AddComponent<FishBehaviour>());
            }
        });
        // Subscribed once the scene is loaded, when the pointers collected above are filled in.
        for (PlayerHandColliders* hands : playerHands) {
            hands->fishSlapAwarded.Add([this](int player, glm::vec2) { slaps.push_back(player); });
        }
        for (HeadNestBehaviour* head : heads) {
            head->headHitByFish.Add([this](int player, glm::vec2 at) {
                hits.push_back(player);
                hitPoints.push_back(at);
            });
        }
        engine.RunFrames(1, kDeroRuriPlayersFrame);
    }

    // Seen from the component that receives it: otherCollider is its own collider and collider is
    // the one it met. Swapping them would make the hand or head examine itself.
    static engine::Collision2D Contact(engine::Collider2D& own, engine::Collider2D& other, glm::vec2 at = {0, 0}) {
        engine::Collision2D collision;
        collision.otherCollider = &own;
        collision.collider = &other;
        collision.gameObject = &other.gameObject();
        engine::ContactPoint2D point;
        point.point = at;
        collision.contacts.push_back(point);
        return collision;
    }

    // Calls the handler directly, so the slap arrives even if the hand's collider is off or far
    // from the fish.
    void Slap(int player, int side, FishBehaviour& target) {
        HandCollider& hand = side == 0 ? *playerHands[static_cast<size_t>(player)]->leftHandCollider
                                       : *playerHands[static_cast<size_t>(player)]->rightHandCollider;
        hand.OnContactBegan2D(Contact(*hand.mCollider, *target.fishCollider));
    }

    // A fish flung at `player` reaching that player's head.
    void HitHead(int player, FishBehaviour& target, glm::vec2 at = {1.0f, 8.0f}) {
        // A head refuses a fish that is not flung at its player or whose collider is off, so both
        // are set first. Other refusals, such as a running stun or a repeated fish, remain for the
        // tests to show.
        target.canAttackPlayerAtIndex = player;
        target.fishCollider->SetEnabled(true);
        HeadNestBehaviour& head = *heads[static_cast<size_t>(player)];
        head.OnContactBegan2D(Contact(*head.gameObject().GetComponent<engine::Collider2D>(), *target.fishCollider, at));
    }

    // Rounds to the nearest whole frame: 0.3 s is 19.2 frames and runs 19, 0.4 s is 25.6 and runs
    // 26.
    void RunSeconds(double seconds) { engine.RunFrames(static_cast<int>(seconds / kDeroRuriPlayersFrame + 0.5), kDeroRuriPlayersFrame); }

    engine::testing::TestEngine engine;
    std::shared_ptr<DeroRuriGameConfig> config = std::make_shared<DeroRuriGameConfig>();
    std::vector<PlayerHandColliders*> playerHands;
    std::vector<HeadNestBehaviour*> heads;
    std::vector<FishBehaviour*> fish;
    std::vector<int> slaps;
    std::vector<int> hits;
    std::vector<glm::vec2> hitPoints;
};

// The ids are kept per player: fish 0 pays each player once, and fish 1 pays player 0 again.
TEST_F(DeroRuriPlayersTest, EachFishEarnsEachPlayerOneSlapWhicheverHandAndHoweverOften) {
    Build();
    Slap(0, 0, *fish[0]);
    Slap(0, 1, *fish[0]);
    Slap(0, 0, *fish[0]);
    EXPECT_EQ(slaps, std::vector<int>{0}) << "both hands of one player: one slap";
    Slap(1, 1, *fish[0]);
    EXPECT_EQ(slaps, (std::vector<int>{0, 1})) << "the other player may still slap the same fish";
    Slap(0, 1, *fish[1]);
    EXPECT_EQ(slaps, (std::vector<int>{0, 1, 0})) << "a new fish counts again";
}

// One contact fails by its enabled flag and the other by its tag; everything else about them would
// count, so each check is tested by itself.
TEST_F(DeroRuriPlayersTest, HandsReportOnlyEnabledContactsWithFish) {
    Build();
    HandCollider& hand = *playerHands[0]->leftHandCollider;
    engine::Collision2D disabled = Contact(*hand.mCollider, *fish[0]->fishCollider);
    disabled.enabled = false;
    hand.OnContactBegan2D(disabled);
    fish[1]->gameObject().SetTag("Untagged");
    hand.OnContactBegan2D(Contact(*hand.mCollider, *fish[1]->fishCollider));
    EXPECT_TRUE(slaps.empty());
}

// The rows run in order on the same hands, so each starts from the state the row before left
// behind.
TEST_F(DeroRuriPlayersTest, HandColliderIsOnOnlyWhollyOnItsPlayersHalf) {
    struct Row {
        int player;
        float x;  // centre of a hand 1 wide
        bool on;
    };
    // At x = -0.5 and 0.5 an edge lies exactly on the middle line, which still counts as inside.
    // At -0.3 the right edge is at 0.2, so the hand is off.
    const std::vector<Row> rows{
        {0, -3.0f, true}, {0, -0.5f, true}, {0, -0.3f, false}, {0, 0.0f, false}, {0, 2.0f, false},
        {1, 3.0f, true},  {1, 0.5f, true},  {1, 0.3f, false},  {1, -2.0f, false},
        {0, -3.0f, true},  // and back on after being off
    };
    Build();
    for (const Row& row : rows) {
        HandCollider& hand = *playerHands[static_cast<size_t>(row.player)]->leftHandCollider;
        hand.mRigidBody->SetPosition({row.x, 5.0f});
        // Lets the new body position reach the transform and the bounds before they are read.
        engine.RunFrames(1, kDeroRuriPlayersFrame);
        playerHands[static_cast<size_t>(row.player)]->UpdateColliderStates();
        engine.RunFrames(1, kDeroRuriPlayersFrame);
        // The second update judges a hand that the first may have switched off, and so uses the
        // remembered width. Without that width a hand at x = -0.3 would be judged by its centre
        // and come back on.
        playerHands[static_cast<size_t>(row.player)]->UpdateColliderStates();
        EXPECT_EQ(hand.mCollider->enabled(), row.on) << "player " << row.player << " at " << row.x;
    }
    EXPECT_EQ(playerHands[1]->GetColliders()[0], playerHands[1]->leftHandCollider->mCollider.get());
    EXPECT_EQ(playerHands[1]->GetColliders()[1], playerHands[1]->rightHandCollider->mCollider.get());
}

// The hand starts at (-3, 5) and its node is at (-5, 7), so it has to travel left and up.
TEST_F(DeroRuriPlayersTest, HandChasesItsNodeQuickly) {
    Build();
    engine::GameObject& wrist = engine.scenes().GetActiveScene()->CreateGameObject("Wrist");
    wrist.transform().SetPosition({-5.0f, 7.0f, 0.0f});
    HandCollider& hand = *playerHands[0]->rightHandCollider;
    hand.inputNode = &wrist;
    engine.RunFrames(2, kDeroRuriPlayersFrame);
    // Checked early, while the hand is still far from its node and moving fast.
    EXPECT_GT(hand.mRigidBody->velocity().y, 1.0f) << "moved by its velocity";
    // 0.3 s is about six times the damping window, enough to settle within 0.05 of the node.
    RunSeconds(0.3);
    EXPECT_NEAR(hand.transform().position().x, -5.0f, 0.05f);
    EXPECT_NEAR(hand.transform().position().y, 7.0f, 0.05f);
}

// Uses the default stun duration and follows one head through two stuns, with a new fish for each
// fresh attempt.
TEST_F(DeroRuriPlayersTest, CountedHitStunsForThreeSecondsDuringWhichFishPassWithoutCounting) {
    Build();
    HeadNestBehaviour& head = *heads[1];
    HitHead(1, *fish[0], {2.0f, 8.5f});
    ASSERT_EQ(hits, std::vector<int>{1});
    EXPECT_EQ(hitPoints[0], glm::vec2(2.0f, 8.5f));
    EXPECT_TRUE(head.isStunned());
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(*head.gameObject().GetComponent<engine::Collider2D>(),
                                                      *fish[0]->fishCollider));
    // The first frame after the hit must leave the new stun and its effect in place.
    engine.RunFrames(1, kDeroRuriPlayersFrame);
    EXPECT_TRUE(head.stunnedCircleParticleSystemInstance) << "the stun shows";
    EXPECT_EQ(head.stunnedCircleParticleSystemInstance->parent(), &head.gameObject());

    // 1 + 128 frames after the hit, about 2.02 s, the stun still holds.
    RunSeconds(2.0);
    HitHead(1, *fish[1]);
    EXPECT_EQ(hits.size(), 1u) << "2 s into a 3 s stun the fish does not count";
    // 67 more frames make 196, or 3.06 s, just past the end; the head has had a frame in which to
    // remove its effect.
    RunSeconds(1.05);
    EXPECT_FALSE(head.isStunned());
    EXPECT_FALSE(head.stunnedCircleParticleSystemInstance) << "the effect goes with the stun";
    HitHead(1, *fish[2]);
    EXPECT_EQ(hits.size(), 2u) << "after 3 s a fish counts";
    EXPECT_TRUE(head.isStunned()) << "and starts a new stun";
    // Waits out the second stun, so the refusal that follows comes from the remembered fish id and
    // not from a stun.
    RunSeconds(3.1);
    HitHead(1, *fish[0]);
    EXPECT_EQ(hits.size(), 2u) << "a fish that already hit this head never counts again";
}

// The fish is tried first with no target, then flung at player 0, against the head of player 1.
// Its collider is on, so the target is what turns it away.
TEST_F(DeroRuriPlayersTest, FishNotFlungAtThisPlayerPassesThroughTheHead) {
    Build();
    for (std::optional<int> target : {std::optional<int>{}, std::optional<int>{0}}) {
        fish[0]->canAttackPlayerAtIndex = target;
        fish[0]->fishCollider->SetEnabled(true);
        HeadNestBehaviour& head = *heads[1];
        head.OnContactBegan2D(Contact(*head.gameObject().GetComponent<engine::Collider2D>(), *fish[0]->fishCollider));
    }
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(heads[1]->isStunned());
}

TEST_F(DeroRuriPlayersTest, HitBurstIsRemovedAfterHalfASecond) {
    Build();
    HitHead(0, *fish[0], {-2.0f, 8.0f});
    engine.RunFrames(1, kDeroRuriPlayersFrame);
    std::vector<engine::GameObject*> bursts;
    // The burst is a root object of the scene, while the stun effect hangs below the head and is
    // not found here.
    for (engine::GameObject* root : engine.scenes().GetActiveScene()->GetRootGameObjects()) {
        if (root->name() == "Burst") bursts.push_back(root);
    }
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->transform().position(), glm::vec3(-2.0f, 8.0f, 0.0f));
    // A Ref, because the raw pointer may not be used once the burst is destroyed.
    engine::Ref<engine::GameObject> burst(bursts[0]);
    // 1 + 26 frames are about 0.42 s, before the 0.5 s limit; the 13 that follow bring it to about
    // 0.63 s, after it.
    RunSeconds(0.4);
    EXPECT_TRUE(burst);
    RunSeconds(0.2);
    EXPECT_FALSE(burst);
}

// The impulses add up to 0.05 + 0.25 + 0 = 0.3. The centre is the plain mean, x = (1 + 3 + 2) / 3
// = 2 and y = (2 + 4 + 0) / 3 = 2, so the contact with no impulse weighs as much as the others. An
// empty list gives an impulse of 0.
TEST(FishStepsTest, ContactMeasuresSumImpulsesAndAverageThePoints) {
    std::vector<engine::ContactPoint2D> contacts(3);
    contacts[0].point = {1.0f, 2.0f};
    contacts[0].normalImpulse = 0.05f;
    contacts[1].point = {3.0f, 4.0f};
    contacts[1].normalImpulse = 0.25f;
    contacts[2].point = {2.0f, 0.0f};
    contacts[2].normalImpulse = 0.0f;
    EXPECT_FLOAT_EQ(FishBehaviour::TotalImpulse(contacts), 0.3f);
    EXPECT_EQ(FishBehaviour::ContactCentre(contacts), glm::vec3(2.0f, 2.0f, 0.0f));
    EXPECT_FLOAT_EQ(FishBehaviour::TotalImpulse({}), 0.0f);
}

}  // namespace
}  // namespace Fizzmoor::DeroRuri
