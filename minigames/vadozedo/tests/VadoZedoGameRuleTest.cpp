/*
 * Runs a VadoZedoGameRule with a core, session, scores, throwers and health bars, and checks
 * lives, nests, hits and the end of the game. A test calls Build, then Play, and then invokes the
 * core's didCapturePose by hand, which is what makes the nests. Hits skip the physics: Touch calls
 * the nest's contact handler directly, and the effect is read from scores, animators, health bars
 * and the recording capturer. Player 0 belongs to the left score and player 1 to the right one,
 * and the same index selects the entry in each of the rule's per-player lists.
 */
#include "minigames/vadozedo/VadoZedoGameRule.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Image.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/HealthBarController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/testing/RecordingThumbnailCapturer.h"
#include "minigames/vadozedo/AttackerSpawnManager.h"
#include "minigames/vadozedo/NestAttacker.h"
#include "minigames/vadozedo/NestBehaviour.h"
#include "minigames/vadozedo/VadoZedoGameConfig.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::VadoZedo {
namespace {

using Fizzmoor::Common::BazaarPartyGameSessionController;
using Fizzmoor::Common::BazaarPartyScoreController;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

// A power of two is exact in binary, so frame times add up without rounding: 64 frames are exactly
// one second.
constexpr double kVadoZedoGameRuleFrame = 1.0 / 64.0;

// Both transitions leave Idle and none returns, so the state keeps showing which kind of hit came
// first. No transition uses percentageHealth; Health reads it back.
std::shared_ptr<engine::AnimatorController> NestAnimations() {
    return engine::AnimatorController::Create(
        "Nest",
        {{"hit", engine::AnimatorControllerParameterType::Trigger},
         {"opponentHit", engine::AnimatorControllerParameterType::Trigger},
         {"percentageHealth", engine::AnimatorControllerParameterType::Float}},
        {}, {{"Idle", "", 1.0f, ""}, {"Hit", "", 1.0f, ""}, {"OpponentHit", "", 1.0f, ""}},
        {{"Idle", "Hit", {{engine::AnimatorCondition::Mode::If, "hit", 0.0f}}},
         {"Idle", "OpponentHit", {{engine::AnimatorCondition::Mode::If, "opponentHit", 0.0f}}}},
        "Idle");
}

// The core, the session, two nose nodes, two throwers, two lives bars and the rule; nests are
// kinematic circles with an animator.
class VadoZedoGameRuleTest : public ::testing::Test {
protected:
    // The 2D physics settings are global, so they are reset before and after each test to keep
    // tests independent of their order.
    VadoZedoGameRuleTest() { engine::Physics2D::ResetSettings(); }
    ~VadoZedoGameRuleTest() override { engine::Physics2D::ResetSettings(); }

    void Build() {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& sessionObject = scene.CreateGameObject("Session");
            session = &sessionObject.AddComponent<BazaarPartyGameSessionController>();
            left = &scene.CreateGameObject("Left", &sessionObject).AddComponent<BazaarPartyScoreController>();
            right = &scene.CreateGameObject("Right", &sessionObject).AddComponent<BazaarPartyScoreController>();
            session->leftScoreController = left;
            session->rightScoreController = right;
            core = &scene.CreateGameObject("Core").AddComponent<PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->id = Fizzmoor::Common::GameId::VadoZedo;
            // With no time limit the clock cannot end the game while a test runs its frames.
            activity->enableTimeLimit = false;
            core->activity = activity;
            core->sessionController = session;
            capturer = &scene.CreateGameObject("Capturer").AddComponent<Fizzmoor::Common::RecordingThumbnailCapturer>();
            core->thumbnailCapturer = capturer;

            rule = &scene.CreateGameObject("Rule").AddComponent<VadoZedoGameRule>();
            rule->gameCore = core;
            rule->sessionController = session;
            auto config = std::make_shared<VadoZedoGameConfig>();
            config->spawnRateCurve = Fizzmoor::Common::IntervalCurve::Constant(100.0f);
            // The template runs its function on a new root object for each piece. The ending test
            // has a thrower make one by hand.
            config->attackerTemplates.push_back(engine::Prefab{"Can", [](engine::GameObject& root) {
                root.SetTag(NestAttacker::kTag);
                root.AddComponent<engine::Rigidbody2D>();
                root.AddComponent<engine::CircleCollider2D>();
                root.AddComponent<NestAttacker>();
            }});
            rule->config = config;
            // Index i must mean the same player in all the lists filled here: noses, nest
            // templates, health bars and throwers.
            for (int i = 0; i < 2; ++i) {
                engine::GameObject& nose = scene.CreateGameObject(i == 0 ? "Nose1" : "Nose2");
                nose.transform().SetPosition({i == 0 ? -4.0f : 4.0f, 8.0f, 0.0f});
                noses.push_back(&nose);
                // Only the recipe is stored here; the rule makes the nest once the player is seen.
                // The collider and animator are wired inside it because each nest needs its own,
                // and Touch and Health read them.
                rule->playerNestTemplates.push_back(engine::Prefab{"Nest", [](engine::GameObject& root) {
                    root.SetTag("Nest");
                    root.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
                    auto& shape = root.AddComponent<engine::CircleCollider2D>();
                    auto& animator = root.AddComponent<engine::Animator>();
                    animator.SetController(NestAnimations());
                    auto& nest = root.AddComponent<NestBehaviour>();
                    nest.mCollider = &shape;
                    nest.animators.push_back(&animator);
                }});
                engine::GameObject& bar = scene.CreateGameObject("Bar");
                auto& health = bar.AddComponent<Fizzmoor::Common::HealthBarController>();
                health.progressBar = &bar.AddComponent<engine::ui::Image>();
                rule->playerHealthBars.push_back(&health);
                engine::GameObject& throwerObject = scene.CreateGameObject("Thrower");
                auto& thrower = throwerObject.AddComponent<AttackerSpawnManager>();
                thrower.gameConfig = config;
                // 7 is neither player's index, so finding 0 or 1 later proves that the rule wrote
                // it.
                thrower.playerIndex = 7;  // set by the rule at play
                rule->spawnManagers.push_back(&thrower);
            }
            rule->player1NoseNode = noses[0];
            rule->player2NoseNode = noses[1];
        });
        // After this frame the scores already hold the starting lives, before play begins.
        engine.RunFrames(1, kVadoZedoGameRuleFrame);
    }

    // The slot position is the player index and a null slot means that player is not seen:
    // Detection(true, false) gives a pose followed by null. The poses stay empty, as nests take
    // their place from the nose nodes.
    static std::shared_ptr<Lumo::PoseDetection> Detection(bool one, bool two) {
        auto detection = std::make_shared<Lumo::PoseDetection>();
        detection->frameSize = {256, 144};
        std::vector<std::shared_ptr<Lumo::PlayerPose>> slots;
        for (int i = 0; i < 2; ++i) {
            if (!(i == 0 ? one : two)) {
                slots.push_back(nullptr);
                continue;
            }
            slots.push_back(std::make_shared<Lumo::PlayerPose>(std::make_shared<Lumo::Pose>(), 0.0, i));
        }
        detection->playerPoseByPlayerIndex = slots;
        return detection;
    }

    // Sets the state directly instead of going through the core's earlier states, then runs a
    // frame for the rule and throwers to act on it. Needs Build first.
    void Play() {
        core->state = GameState::Playing;
        engine.RunFrames(1, kVadoZedoGameRuleFrame);
    }

    // A contact of the nest with a piece of junk whose collider is `junk`.
    static void Touch(NestBehaviour& nest, engine::Collider2D& junk) {
        // Seen from the nest: otherCollider is its own shape, while collider and gameObject belong
        // to the thing that touched it.
        engine::Collision2D collision;
        collision.otherCollider = nest.mCollider.get();
        collision.collider = &junk;
        collision.gameObject = &junk.gameObject();
        nest.OnContactBegan2D(collision);
    }

    // Gives the piece only the tag and a collider, without NestAttacker or a body, which is enough
    // for a nest to count it as a hit. Needs a loaded scene.
    engine::Collider2D& NewJunk() {
        engine::GameObject& object = engine.scenes().GetActiveScene()->CreateGameObject("Junk");
        object.SetTag(NestAttacker::kTag);
        return object.AddComponent<engine::CircleCollider2D>();
    }

    // Reads what the nest's animator was told, not the score. The player must have a nest already,
    // since the entry is empty until then.
    float Health(int player) { return rule->playerNests[static_cast<size_t>(player)]->animators[0]->GetFloat("percentageHealth"); }

    engine::testing::TestEngine engine;
    BazaarPartyGameSessionController* session = nullptr;
    BazaarPartyScoreController* left = nullptr;
    BazaarPartyScoreController* right = nullptr;
    PartyGameCore* core = nullptr;
    Fizzmoor::Common::RecordingThumbnailCapturer* capturer = nullptr;
    VadoZedoGameRule* rule = nullptr;
    // Build appends to this list without clearing it, so call Build once per test.
    std::vector<engine::GameObject*> noses;
};

TEST_F(VadoZedoGameRuleTest, FiveLivesEachAndThrowersStartAtPlayWithTheirIndexes) {
    Build();
    EXPECT_EQ(left->score(), 5);
    EXPECT_EQ(right->score(), 5);
    // A deadline exists only while a thrower is running, so an empty one shows that nothing is
    // thrown before play.
    EXPECT_FALSE(rule->spawnManagers[0]->nextSpawnDeadline);
    Play();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rule->spawnManagers[static_cast<size_t>(i)]->playerIndex, i);
        EXPECT_TRUE(rule->spawnManagers[static_cast<size_t>(i)]->nextSpawnDeadline);
        // Play ran a single frame of about 0.016 s, so the tolerance of 0.05 allows for a few
        // frames but not for time counted from an earlier start.
        EXPECT_NEAR(rule->spawnManagers[static_cast<size_t>(i)]->gameTimeElapsed, 0.0f, 0.05f);
    }
}

TEST_F(VadoZedoGameRuleTest, NestAppearsOnTheNoseOfAPlayerWhenFirstSeenWithFullHealth) {
    Build();
    // Both players are visible here, so only the game state can be what holds the nests back.
    core->didCapturePose.Invoke(Detection(true, true));
    EXPECT_FALSE(rule->playerNests[0]) << "no nest before play";
    Play();
    core->didCapturePose.Invoke(Detection(true, false));
    ASSERT_TRUE(rule->playerNests[0]);
    EXPECT_FALSE(rule->playerNests[1]) << "player two is not seen yet";
    NestBehaviour* first = rule->playerNests[0].get();
    // No frame has run since the detection, so the nest must be placed on the nose as it is made,
    // not by following it later.
    EXPECT_EQ(first->transform().position(), noses[0]->transform().position());
    EXPECT_FLOAT_EQ(Health(0), 1.0f);
    engine.RunFrames(64, kVadoZedoGameRuleFrame);
    core->didCapturePose.Invoke(Detection(true, true));
    ASSERT_TRUE(rule->playerNests[1]) << "a late player gets a nest when seen";
    EXPECT_EQ(rule->playerNests[0].get(), first) << "one nest a player";
    EXPECT_FLOAT_EQ(Health(1), 1.0f);
    // The nest must be tied to its own player's index and nose, or it would follow the wrong
    // player.
    EXPECT_EQ(rule->playerNests[1]->config->playerIndex, 1);
    EXPECT_EQ(rule->playerNests[1]->config->inputNodeGO.get(), noses[1]);
}

TEST_F(VadoZedoGameRuleTest, NestFollowsTheNoseAtOnceAcrossAndSmoothlyUpAndDown) {
    Build();
    Play();
    core->didCapturePose.Invoke(Detection(true, false));
    NestBehaviour& nest = *rule->playerNests[0];
    noses[0]->transform().SetPosition({-2.0f, 6.0f, 0.0f});
    engine.RunFrames(1, kVadoZedoGameRuleFrame);
    EXPECT_FLOAT_EQ(nest.transform().position().x, -2.0f);
    // The nose dropped from y = 8 to 6, so after one frame the nest may have covered less than 1.8
    // of those 2 units, while x has to match at once.
    EXPECT_GT(nest.transform().position().y, 6.2f) << "y lags behind";
    engine.RunFrames(32, kVadoZedoGameRuleFrame);
    EXPECT_NEAR(nest.transform().position().y, 6.0f, 0.01f) << "and arrives within half a second";
}

// What is expected after one hit. Health is the lives left out of five, so 4 lives give 0.8.
struct HitRow {
    int lives;
    bool thumbnail;  // requested so far
    bool destroyed;
    float health;
};

TEST_F(VadoZedoGameRuleTest, EachPieceCostsALifeTheLastLifeTakesTheThumbnailAndZeroDestroysTheNest) {
    Build();
    Play();
    core->didCapturePose.Invoke(Detection(true, true));
    NestBehaviour& nest = *rule->playerNests[1];
    // Hit 4 leaves one life, which takes the thumbnail at health 0.2. Hit 5 leaves none and
    // destroys the nest, and hit 6 changes nothing, so lives never fall below zero.
    const std::vector<HitRow> rows{
        {4, false, false, 0.8f}, {3, false, false, 0.6f}, {2, false, false, 0.4f},
        {1, true, false, 0.2f},  {0, true, true, 0.0f},   {0, true, true, 0.0f},  // a destroyed nest takes no more
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        // Each hit needs a new piece, because a piece is disabled by its first hit.
        Touch(nest, NewJunk());
        engine.RunFrames(1, kVadoZedoGameRuleFrame);
        EXPECT_EQ(right->score(), rows[i].lives) << "hit " << i + 1;
        EXPECT_EQ(left->score(), 5) << "the other player keeps their lives";
        // The count stays at 1 through hits 5 and 6: the thumbnail is requested once, not on each
        // later hit.
        EXPECT_EQ(capturer->captures.size(), rows[i].thumbnail ? 1u : 0u) << "hit " << i + 1;
        // This is a flag, not the removal of the object, so the nest can still be touched and read
        // after it is set.
        EXPECT_EQ(nest.isDestroyed, rows[i].destroyed) << "hit " << i + 1;
        EXPECT_FLOAT_EQ(rule->playerHealthBars[1]->targetFill(), rows[i].health) << "hit " << i + 1;
    }
    ASSERT_EQ(capturer->captures.size(), 1u);
    EXPECT_EQ(capturer->captures[0].size, Fizzmoor::Common::SceneCapturer::Size::P720);
    EXPECT_EQ(capturer->captures[0].kind, Fizzmoor::Common::RecordingThumbnailCapturer::CaptureKind::Raw);
}

TEST_F(VadoZedoGameRuleTest, OnePieceTouchingTwiceCostsOneLifeAndTheOtherNestIsTold) {
    Build();
    Play();
    core->didCapturePose.Invoke(Detection(true, true));
    NestBehaviour& nest = *rule->playerNests[0];
    engine::Animator& otherAnimator = *rule->playerNests[1]->animators[0];
    engine.RunFrames(1, kVadoZedoGameRuleFrame);
    engine::Collider2D& junk = NewJunk();
    Touch(nest, junk);
    EXPECT_FALSE(junk.enabled()) << "a piece hits once";
    // The direct call reaches the nest even though the collider is off, so the nest itself has to
    // refuse the piece: 5 - 1 = 4 lives, not 3.
    Touch(nest, junk);
    EXPECT_EQ(left->score(), 4);
    // A Ref turns false once its object is destroyed, which a plain pointer could not show.
    engine::Ref<engine::GameObject> spent(&junk.gameObject());
    engine.RunFrames(1, kVadoZedoGameRuleFrame);
    EXPECT_TRUE(otherAnimator.GetCurrentAnimatorStateInfo().IsName("OpponentHit"));
    EXPECT_TRUE(nest.animators[0]->GetCurrentAnimatorStateInfo().IsName("Hit"));
    // 1.9 s is cut to 121 frames and 0.2 s to 12. With the frame before them, the piece must still
    // exist after 122 frames (1.91 s) and be gone after 134 (2.09 s).
    engine.RunFrames(static_cast<int>(1.9 / kVadoZedoGameRuleFrame), kVadoZedoGameRuleFrame);
    EXPECT_TRUE(spent);
    engine.RunFrames(static_cast<int>(0.2 / kVadoZedoGameRuleFrame), kVadoZedoGameRuleFrame);
    EXPECT_FALSE(spent) << "a spent piece, which no boundary can catch, is removed";
}

TEST_F(VadoZedoGameRuleTest, NestsPassThroughEachOtherAndIgnoreOtherThings) {
    Build();
    Play();
    core->didCapturePose.Invoke(Detection(true, true));
    NestBehaviour& nest = *rule->playerNests[0];
    Touch(nest, *rule->playerNests[1]->mCollider);
    // The first contact between two nests must switch off collisions for that pair, so that they
    // can overlap from then on.
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(*nest.mCollider, *rule->playerNests[1]->mCollider));
    engine::GameObject& wall = engine.scenes().GetActiveScene()->CreateGameObject("Wall");
    // This object has a collider but not the junk's tag, so it must cost no life.
    Touch(nest, wall.AddComponent<engine::CircleCollider2D>());
    EXPECT_EQ(left->score(), 5);
    EXPECT_EQ(right->score(), 5);
}

TEST_F(VadoZedoGameRuleTest, EndingStopsThrowersRemovesNestsAndNoNestIsMadeAfter) {
    Build();
    Play();
    core->didCapturePose.Invoke(Detection(true, false));
    engine::Ref<engine::GameObject> nest(&rule->playerNests[0]->gameObject());
    engine::GameObject* piece = rule->spawnManagers[0]->SpawnNextObject({-9.963f, 6.0f, 0.0f});
    engine::Ref<engine::GameObject> pieceRef(piece);
    // The rule destroys itself at the end, so it is watched through a Ref and must not be used
    // through `rule` afterwards.
    engine::Ref<VadoZedoGameRule> ruleRef(rule);
    // Copied out beforehand because the list goes with the rule, while the throwers are still
    // checked after it.
    std::vector<AttackerSpawnManager*> throwers{rule->spawnManagers[0].get(), rule->spawnManagers[1].get()};
    core->state = GameState::Ending;
    // Sent after the state change but before any frame, when the rule still exists. Player two has
    // not been seen before, so this would make a nest if play were still on.
    core->didCapturePose.Invoke(Detection(true, true));
    engine.RunFrames(1, kVadoZedoGameRuleFrame);
    EXPECT_FALSE(nest);
    EXPECT_FALSE(pieceRef);
    EXPECT_FALSE(ruleRef) << "the rule removes itself";
    EXPECT_TRUE(engine.scenes().FindAll<NestBehaviour>(false).empty()) << "player two, seen only now, gets none";
    for (AttackerSpawnManager* thrower : throwers) EXPECT_FALSE(thrower->nextSpawnDeadline);
}

}  // namespace
}  // namespace Fizzmoor::VadoZedo
