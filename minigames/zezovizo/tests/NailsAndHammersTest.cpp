/*
 * Checks the nail, the row of nails, the hand hammers and the merged hammer in four fixtures, each
 * with a small scene of its own. The tests call overlap hooks or invoke events directly instead of
 * waiting for bodies to collide, then run frames of fixed length to let cooldowns and merge delays
 * pass. Each scene is wired completely inside the load callback and runs at least one frame before
 * a test acts on it. Physics settings are static, so every fixture resets them before its scene
 * loads and again when it is destroyed.
 */
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "minigames/zezovizo/MergedHammerBehaviour.h"
#include "minigames/zezovizo/NailBehaviour.h"
#include "minigames/zezovizo/NailsContainer.h"
#include "minigames/zezovizo/PlayerHammers.h"
#include "minigames/zezovizo/SingleHammerBehaviour.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::NailedIt {
namespace {

// Exact in binary, so waits end on predictable frames.
constexpr double kNailsAndHammersFrame = 1.0 / 64.0;

// A hammer whose speed, hit permission and swing height the test sets.
class ScriptedHammer : public Fizzmoor::Common::PlayerHammer {
public:
    bool mayHit = true;
    // A height in world units, not a length: the nail subtracts its own top from it to get the
    // travel.
    float maxY = 0.0f;
    // Counts how often the swing measure was taken, which shows whether a refused hit got as far
    // as asking for it.
    int hitsSignalled = 0;
    bool ShouldEnableTriggerEnter() override { return mayHit; }
    float SignalHitAndGetMaxTravelDistance() override {
        ++hitsSignalled;
        return maxY;
    }
    void OnFrame() override {}  // stays where the test puts it
};

// One nail and one scripted hammer placed far apart, so that a hit comes from Touch and not from
// the physics step.
class NailTest : public ::testing::Test {
protected:
    NailTest() {
        engine::Physics2D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& nailObject = scene.CreateGameObject("Nail");
            nailObject.transform().SetPosition({0.0f, 5.0f, 0.0f});
            auto& box = nailObject.AddComponent<engine::BoxCollider2D>();
            box.SetIsTrigger(true);
            box.SetSize({1.0f, 0.6f});
            // Half the height, downwards, puts the collider's top at the nail's origin: 5.0 - 0.3
            // + 0.3 = 5.0. The swing height test relies on this.
            box.SetOffset({0.0f, -0.3f});
            nail = &nailObject.AddComponent<NailBehaviour>();
            nail->config = config;
            image = &scene.CreateGameObject("Image", &nailObject);
            // The image starts hidden, so seeing it active later proves that Show turned it on.
            image->SetActive(false);
            nail->image = image;

            engine::GameObject& hammerObject = scene.CreateGameObject("Hammer");
            hammerObject.transform().SetPosition({5.0f, 8.0f, 0.0f});  // well away: contacts are the test's
            hammerObject.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            hammerCollider = &hammerObject.AddComponent<engine::CircleCollider2D>();
            hammerCollider->SetRadius(0.3f);
            hammer = &hammerObject.AddComponent<ScriptedHammer>();
        });
        engine.RunFrames(1, kNailsAndHammersFrame);
        hammerCollider->SetEnabled(true);  // a hand collider starts off until its hands are switched on
        nail->hitObserver.Add([this](float distance) { distances.push_back(distance); });
    }
    ~NailTest() override { engine::Physics2D::ResetSettings(); }

    // Plays the start of an overlap without moving anything. The velocity must be set first,
    // because the nail reads it from the hammer inside the hook.
    void Touch(float velocityY) {
        hammer->velocity.y = velocityY;
        nail->OnOverlapBegan2D(*hammerCollider);
    }

    std::shared_ptr<NailedItGameConfig> config = std::make_shared<NailedItGameConfig>();
    engine::testing::TestEngine engine;
    NailBehaviour* nail = nullptr;
    engine::GameObject* image = nullptr;
    ScriptedHammer* hammer = nullptr;
    engine::CircleCollider2D* hammerCollider = nullptr;
    // Gets one entry for each hit the nail accepted, so its size is the number of counted hits.
    std::vector<float> distances;
};

// The cases close in on the speed limit: -0.54 counts and -0.53 does not. Standing still and
// moving up are refused as well.
TEST_F(NailTest, TakesAHitOnlyFromAHammerComingDownFastEnough) {
    nail->Show();
    EXPECT_TRUE(image->activeSelf());
    const struct {
        float velocityY;
        bool counts;
    } cases[] = {{-0.54f, true}, {-0.53f, false}, {0.0f, false}, {3.0f, false}, {-5.0f, true}};
    for (const auto& c : cases) {
        // No frame runs between the cases, so time stands still. Without this reset the cooldown
        // from the first case would also swallow the hit at -5.0.
        nail->lastHitTime.reset();
        distances.clear();
        Touch(c.velocityY);
        EXPECT_EQ(distances.size(), c.counts ? 1u : 0u) << c.velocityY;
    }
}

// Breaks one condition at a time while the speed stays high enough to count, so each refusal has a
// single cause.
TEST_F(NailTest, IgnoresHitsBeforeItIsShownFromAHammerThatMayNotHitAndFromADisabledHammer) {
    Touch(-2.0f);
    EXPECT_TRUE(distances.empty()) << "still Preparing";
    nail->Show();
    hammer->mayHit = false;
    Touch(-2.0f);
    EXPECT_TRUE(distances.empty()) << "the hammer may not hit";
    // Permission is given back first, which leaves the disabled collider as the one reason for the
    // next refusal.
    hammer->mayHit = true;
    hammerCollider->SetEnabled(false);
    Touch(-2.0f);
    EXPECT_TRUE(distances.empty()) << "a disabled collider";
    // Asking a hand hammer for its swing height also restarts its measure, so a refused hit must
    // not ask.
    EXPECT_EQ(hammer->hitsSignalled, 0);
}

// Two hits 0.05 s apart count once; one 0.1 s after the counted hit counts again.
TEST_F(NailTest, CountsAtMostOneHitPerCooldown) {
    nail->Show();
    Touch(-2.0f);
    engine.RunFrames(3, kNailsAndHammersFrame);  // 0.047 s
    Touch(-2.0f);
    EXPECT_EQ(distances.size(), 1u);
    engine.RunFrames(4, kNailsAndHammersFrame);  // 0.109 s after the first
    // The refused touch must not restart the cooldown. It lies only 0.0625 s back, so this hit
    // counts because the time runs from the first one.
    Touch(-2.0f);
    EXPECT_EQ(distances.size(), 2u);
}

// The travel is the hammer's highest point since its last hit above the top of the nail's collider.
TEST_F(NailTest, ReportsTheSwingHeightAboveTheNailTop) {
    nail->Show();
    engine.RunFrames(2, kNailsAndHammersFrame);  // the collider's bounds follow the body after a step
    // The top of the collider is at 5.0, so a highest point of 5.75 gives a travel of 0.75.
    hammer->maxY = 5.75f;
    Touch(-2.0f);
    ASSERT_EQ(distances.size(), 1u);
    EXPECT_NEAR(distances[0], 0.75f, 1e-4f);
    EXPECT_NEAR(nail->GetColliderTopCenter().y, 5.0f, 1e-4f);
}

TEST_F(NailTest, AFinishedNailTakesNoMoreHits) {
    nail->Show();
    // False finishes the nail at the upper end, as pushed out rather than driven home.
    nail->SetProgressComplete(false);
    EXPECT_EQ(nail->state, NailBehaviour::State::GrownTooHigh);
    EXPECT_FALSE(image->activeSelf()) << "a nail pushed out is hidden";
    EXPECT_FALSE(nail->mCollider->enabled());
    // The hook is called directly and so bypasses the physics world. The nail itself has to
    // refuse, not just its disabled collider.
    Touch(-2.0f);
    EXPECT_TRUE(distances.empty());
}

// A row of three nails with the default travel (10 hits, 0.486 units a hit).
class NailRowTest : public ::testing::Test {
protected:
    NailRowTest() {
        engine::Physics2D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& row = scene.CreateGameObject("Row");
            container = &row.AddComponent<NailsContainer>();
            container->config = config;
            // A player index other than 0 lets the tests tell a passed-on index from a zero value.
            container->playerIndex = 1;
            for (int i = 0; i < 3; ++i) {
                engine::GameObject& object = scene.CreateGameObject("Nail", &row);
                object.transform().SetPosition({static_cast<float>(i), 8.0f, 0.0f});
                object.AddComponent<engine::BoxCollider2D>().SetIsTrigger(true);
                auto& nail = object.AddComponent<NailBehaviour>();
                nail.config = config;
                // The order of insertion is the nail's index in the row, which the events and the
                // status list report.
                container->nails.emplace_back(&nail);
            }
        });
        engine.RunFrames(1, kNailsAndHammersFrame);
        // Both observers record what leaves the row: nailHammered for a nail driven home, nailHit
        // for a hit passed on from a nail.
        container->nailHammered.Add([this](int player, glm::vec3) { hammeredBy.push_back(player); });
        container->nailHit.Add([this](int player, int index, float distance) { hits.push_back({player, index, distance}); });
    }
    ~NailRowTest() override { engine::Physics2D::ResetSettings(); }

    // The index is not checked, so it must be 0, 1 or 2.
    NailBehaviour& Nail(int i) { return *container->nails[static_cast<size_t>(i)]; }

    struct Hit {
        int player;
        int index;
        float distance;
    };
    std::shared_ptr<NailedItGameConfig> config = std::make_shared<NailedItGameConfig>();
    engine::testing::TestEngine engine;
    NailsContainer* container = nullptr;
    std::vector<int> hammeredBy;
    std::vector<Hit> hits;
};

TEST_F(NailRowTest, StartsHalfWayDownAndPassesEachNailsHitOnWithItsIndex) {
    // The full travel is 10 times 0.486, or 4.86 units. Half of it is 2.43, so a nail placed at
    // 8.0 starts at 5.57.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Nail(i).transform().position().y, 8.0f - 2.43f, 1e-4f);
    // Invoking the nail's own observer needs no hammer and tests just the row's forwarding.
    Nail(2).hitObserver.Invoke(0.7f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].player, 1);
    EXPECT_EQ(hits[0].index, 2);
    EXPECT_FLOAT_EQ(hits[0].distance, 0.7f);
}

// Depth is counted in hits from the middle, positive downwards, and runs from -5 (pushed out) to 5
// (driven home). A start of 2 plus 6 hits would be 8, so it stops at 5 and the nail sinks 3 steps,
// 1.458 units.
TEST_F(NailRowTest, MovesANailByWholeHitsWithinItsTravelAndFinishesItAtEitherEnd) {
    const struct {
        int start;
        int hits;
        int end;
        NailBehaviour::State state;
        bool hammered;
    } cases[] = {
        {0, 1, 1, NailBehaviour::State::Preparing, false},
        {0, -2, -2, NailBehaviour::State::Preparing, false},
        {2, 6, 5, NailBehaviour::State::Hammered, true},      // clamped: moves only 3 steps
        {4, 1, 5, NailBehaviour::State::Hammered, true},
        {-3, -6, -5, NailBehaviour::State::GrownTooHigh, false},
        {-4, 3, -1, NailBehaviour::State::Preparing, false},
    };
    for (const auto& c : cases) {
        NailBehaviour& nail = Nail(0);
        // All cases reuse the same nail, so the finished state left by an earlier case has to be
        // undone here. Its transform is not put back.
        nail.positionY = c.start;
        nail.isComplete = false;
        nail.state = NailBehaviour::State::Preparing;
        hammeredBy.clear();
        // Setting positionY above does not move the nail, so the movement is measured from
        // wherever the last case left it.
        const float before = nail.transform().position().y;
        container->UpdateNailDepth(0, c.hits);
        EXPECT_EQ(nail.positionY, c.end) << c.start << " + " << c.hits;
        EXPECT_NEAR(nail.transform().position().y, before - 0.486f * static_cast<float>(c.end - c.start), 1e-4f)
            << c.start << " + " << c.hits;
        EXPECT_EQ(nail.state, c.state) << c.start << " + " << c.hits;
        EXPECT_EQ(nail.IsComplete(), c.state != NailBehaviour::State::Preparing);
        // The event belongs to the lower end alone; a nail that has grown too high finishes
        // without it.
        EXPECT_EQ(hammeredBy.size(), c.hammered ? 1u : 0u) << c.start << " + " << c.hits;
        if (c.hammered) EXPECT_EQ(hammeredBy[0], 1);
    }
}

TEST_F(NailRowTest, IgnoresANailIndexBeyondTheRow) {
    // With three nails, 3 is the first index past the end. A negative index must be refused too,
    // before it is used on the vector.
    container->UpdateNailDepth(3, 5);
    container->UpdateNailDepth(-1, 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Nail(i).positionY, 0);
    EXPECT_TRUE(hammeredBy.empty());
}

TEST_F(NailRowTest, ReportsEveryNailsStatusInOrder) {
    // Five hits from the middle reach the lower end exactly, so this nail is complete, while the
    // one at -2 is still within its travel.
    container->UpdateNailDepth(1, 5);
    container->UpdateNailDepth(2, -2);
    const auto status = container->GetNailSetStatus();
    ASSERT_EQ(status.size(), 3u);
    const int depths[] = {0, 5, -2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(status[static_cast<size_t>(i)].nailIndex, i);
        EXPECT_EQ(status[static_cast<size_t>(i)].positionY, depths[i]);
        EXPECT_EQ(status[static_cast<size_t>(i)].isComplete, i == 1);
    }
}

// One player's two hand hammers, each with its hand object; the merge machine is driven by the
// overlap hooks the physics world would call.
class HandHammerTest : public ::testing::Test {
protected:
    HandHammerTest() {
        engine::Physics2D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            for (int i = 0; i < 2; ++i) {
                engine::GameObject& hand = scene.CreateGameObject(i == 0 ? "LeftHand" : "RightHand");
                // The hammers stand 40 units apart, so the overlap calls come from Stay and Leave
                // alone.
                hand.transform().SetPosition({i == 0 ? -20.0f : 20.0f, 0.0f, 0.0f});
                engine::GameObject& object = scene.CreateGameObject(i == 0 ? "Left" : "Right");
                // Both hammers carry the same tag, by which a hammer recognises the other hand of
                // its own player.
                object.SetTag("P1Hands");
                object.transform().SetPosition({i == 0 ? -20.0f : 20.0f, 0.0f, 0.0f});
                object.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
                auto& collider = object.AddComponent<engine::CircleCollider2D>();
                collider.SetIsTrigger(true);
                colliders[i] = &collider;
                auto& hammer = object.AddComponent<SingleHammerBehaviour>();
                hammer.config = config;
                hammer.inputNode = &hand;
                hammers[i] = &hammer;
            }
        });
        engine.RunFrames(1, kNailsAndHammersFrame);
        // Events are counted on the left hammer alone, the one whose overlap hooks the tests call.
        hammers[0]->onBeginMerge.Add([this] { ++begins; });
        hammers[0]->onCancelMerge.Add([this] { ++cancels; });
    }
    ~HandHammerTest() override { engine::Physics2D::ResetSettings(); }

    using State = SingleHammerBehaviour::State;
    // The left hammer sees the right one overlapping it this frame.
    void Stay() { hammers[0]->OnOverlapStay2D(*colliders[1]); }
    void Leave() { hammers[0]->OnOverlapEnded2D(*colliders[1]); }
    // Starts the wait, lets more than the stay time pass and reports the overlap again. A failed
    // ASSERT leaves this helper but not the test that called it.
    void Merge() {
        Stay();
        engine.RunFrames(13, kNailsAndHammersFrame);  // 0.203 s
        Stay();
        ASSERT_EQ(hammers[0]->state, State::Merged);
    }

    std::shared_ptr<NailedItGameConfig> config = std::make_shared<NailedItGameConfig>();
    engine::testing::TestEngine engine;
    SingleHammerBehaviour* hammers[2]{};
    engine::CircleCollider2D* colliders[2]{};
    int begins = 0;
    int cancels = 0;
};

// The two checks enclose the stay time: 12 frames are still too short and 13 are enough. The event
// must come once, at the change to Merged.
TEST_F(HandHammerTest, HandsHeldTogetherForTheStayTimeMerge) {
    Stay();
    EXPECT_EQ(hammers[0]->state, State::WaitingForThresholdToMerge);
    engine.RunFrames(12, kNailsAndHammersFrame);  // 0.1875 s
    Stay();
    EXPECT_EQ(hammers[0]->state, State::WaitingForThresholdToMerge);
    EXPECT_EQ(begins, 0);
    engine.RunFrames(1, kNailsAndHammersFrame);  // 0.203 s
    Stay();
    EXPECT_EQ(hammers[0]->state, State::Merged);
    EXPECT_EQ(begins, 1);
    EXPECT_FALSE(hammers[0]->beginTriggerStayTime.has_value());
    Stay();
    EXPECT_EQ(begins, 1) << "a merged hand stays merged without a second event";
}

// What counts is the size of the difference, not its sign: 0.34 is still accepted, while 0.35 and
// -0.5 both cancel the wait.
TEST_F(HandHammerTest, HandsMovingAtDifferentSpeedsNeverMerge) {
    const struct {
        float otherVelocityY;
        State after;
        int cancels;
    } cases[] = {{0.34f, State::WaitingForThresholdToMerge, 0}, {0.35f, State::Single, 1}, {-0.5f, State::Single, 1}};
    for (const auto& c : cases) {
        // Puts the machine back to its start, since the first case leaves it waiting with a start
        // time set.
        hammers[0]->state = State::Single;
        hammers[0]->beginTriggerStayTime.reset();
        cancels = 0;
        Stay();
        // No frame runs in this loop, so the next Stay sees exactly the velocities written here.
        hammers[1]->velocity.y = c.otherVelocityY;
        hammers[0]->velocity.y = 0.0f;
        Stay();
        EXPECT_EQ(hammers[0]->state, c.after) << c.otherVelocityY;
        EXPECT_EQ(cancels, c.cancels) << c.otherVelocityY;
        // The first Stay of the next case needs equal speeds to begin its wait.
        hammers[1]->velocity.y = 0.0f;
    }
}

TEST_F(HandHammerTest, HandsPartingBeforeTheMergeCancelIt) {
    Stay();
    // A merge that is still pending ends at once, without the separation delay that merged hands
    // get.
    Leave();
    EXPECT_EQ(hammers[0]->state, State::Single);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(hammers[0]->beginTriggerStayTime.has_value());
}

// A separation shorter than 0.1 s keeps the hammers merged; 0.1 s apart ends the merge.
TEST_F(HandHammerTest, MergedHandsUnmergeOnlyAfterTheSeparationTime) {
    Merge();
    Leave();
    EXPECT_EQ(hammers[0]->state, State::WaitingForThresholdToUnmerge);
    EXPECT_TRUE(hammers[0]->ShouldEnableTriggerEnter()) << "a hand waiting to unmerge may hit";
    engine.RunFrames(4, kNailsAndHammersFrame);  // 0.0625 s
    // Touching again within the delay takes back the separation, so no cancel event is raised.
    Stay();
    EXPECT_EQ(hammers[0]->state, State::Merged);
    EXPECT_FALSE(hammers[0]->ShouldEnableTriggerEnter()) << "a merged hand does not hit";
    EXPECT_EQ(cancels, 0);
    Leave();
    // No overlap call follows this Leave, so the change back to Single has to come from the
    // hammer's own frame updates.
    engine.RunFrames(8, kNailsAndHammersFrame);  // 0.125 s
    EXPECT_EQ(hammers[0]->state, State::Single);
    EXPECT_EQ(cancels, 1);
}

TEST_F(HandHammerTest, AnObjectWithAnotherTagIsNotTheOtherHand) {
    colliders[1]->gameObject().SetTag("P2Hands");
    Stay();
    EXPECT_EQ(hammers[0]->state, State::Single);
}

TEST_F(HandHammerTest, CancellingAPendingMergeReturnsToSingle) {
    Stay();
    // Ends the wait from outside, with the same result as parting hands: Single and one cancel
    // event.
    hammers[0]->CancelPendingMerge();
    EXPECT_EQ(hammers[0]->state, State::Single);
    EXPECT_EQ(cancels, 1);
}

// The first hit measures from the highest point since the start, or from 0 when the hammer never
// rose above it; each hit restarts the measure at the hammer's current height.
TEST_F(HandHammerTest, TheSwingMeasureStartsAtZeroAndRestartsAtEachHit) {
    EXPECT_FLOAT_EQ(hammers[0]->SignalHitAndGetMaxTravelDistance(), 0.0f);
    // Without an input node the hammer stays at the heights set below instead of following its
    // hand.
    hammers[0]->inputNode = nullptr;
    hammers[0]->transform().SetPosition({0.0f, 3.0f, 0.0f});
    // The frames let the hammer record height 3 before it is moved down; without them the peak
    // would be missed.
    engine.RunFrames(2, kNailsAndHammersFrame);
    hammers[0]->transform().SetPosition({0.0f, 1.0f, 0.0f});
    engine.RunFrames(2, kNailsAndHammersFrame);
    EXPECT_NEAR(hammers[0]->SignalHitAndGetMaxTravelDistance(), 3.0f, 1e-4f);
    // No frame has passed since the last call, so the restarted measure is the current height, 1.
    EXPECT_NEAR(hammers[0]->SignalHitAndGetMaxTravelDistance(), 1.0f, 1e-4f);
}

// A player's hammer set with its merged hammer.
class PlayerHammersTest : public ::testing::Test {
protected:
    // Each test calls this itself instead of using a constructor, because the merge options must
    // be in the config before the scene loads and the hammers start.
    void Build(bool mergingOn, HammerMergingBehaviour behaviour) {
        engine::Physics2D::ResetSettings();
        config->enableMergeHammers = mergingOn;
        config->mergingBehaviour = behaviour;
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& setObject = scene.CreateGameObject("Hammers");
            set = &setObject.AddComponent<PlayerHammers>();
            set->config = config;
            for (int i = 0; i < 2; ++i) {
                engine::GameObject& object = scene.CreateGameObject("Hand", &setObject);
                object.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
                object.AddComponent<engine::CircleCollider2D>().SetIsTrigger(true);
                auto& hammer = object.AddComponent<SingleHammerBehaviour>();
                hammer.config = config;
                hammer.image = &scene.CreateGameObject("Image", &object);
                set->hammers.emplace_back(&hammer);
            }
            engine::GameObject& mergedObject = scene.CreateGameObject("Big", &setObject);
            mergedObject.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            mergedObject.AddComponent<engine::CircleCollider2D>().SetIsTrigger(true);
            merged = &mergedObject.AddComponent<MergedHammerBehaviour>();
            merged->image = &scene.CreateGameObject("Image", &mergedObject);
            set->mergedHammer = merged;
        });
        engine.RunFrames(2, kNailsAndHammersFrame);
    }
    ~PlayerHammersTest() override { engine::Physics2D::ResetSettings(); }

    // Needs both the image and the collider, so a false result means that at least one of them is
    // off, not necessarily both.
    bool MergedShown() const { return merged->image->activeSelf() && merged->mCollider->enabled(); }

    std::shared_ptr<NailedItGameConfig> config = std::make_shared<NailedItGameConfig>();
    engine::testing::TestEngine engine;
    PlayerHammers* set = nullptr;
    MergedHammerBehaviour* merged = nullptr;
};

TEST_F(PlayerHammersTest, AtCreationTheHandHammersShowAndTheMergedOneIsHidden) {
    Build(true, HammerMergingBehaviour::Time);
    EXPECT_FALSE(set->isMerged);
    for (const auto& hammer : set->hammers) EXPECT_TRUE(hammer->image->activeSelf());
    EXPECT_FALSE(MergedShown());
}

TEST_F(PlayerHammersTest, WithMergingOffTheMergeEventsAreNotHandled) {
    Build(false, HammerMergingBehaviour::Time);
    // Raising the hand's event directly skips the overlap and its stay time; the test is about the
    // set's reaction alone.
    set->hammers[0]->onBeginMerge.Invoke();
    EXPECT_FALSE(set->isMerged);
}

// The merged hammer collides only 0.6 s after the merge; in Time mode the merge ends after 3 s
// while the hands are still together, and a second begin changes nothing.
TEST_F(PlayerHammersTest, InTimeModeAMergeShowsTheBigHammerLateAndEndsByItself) {
    Build(true, HammerMergingBehaviour::Time);
    set->hammers[0]->onBeginMerge.Invoke();
    EXPECT_TRUE(set->isMerged);
    // The hand images go at once, before the merged hammer can collide, so there is a gap between
    // the two.
    for (const auto& hammer : set->hammers) EXPECT_FALSE(hammer->image->activeSelf());
    engine.RunFrames(37, kNailsAndHammersFrame);  // 0.578 s
    EXPECT_FALSE(MergedShown());
    engine.RunFrames(3, kNailsAndHammersFrame);  // 0.625 s
    EXPECT_TRUE(MergedShown());
    engine.RunFrames(63, kNailsAndHammersFrame);  // 1.6 s
    // The other hand begins again at 1.6 s. If that restarted the 3 s, the merge would last until
    // about 4.6 s and the check at 3.03 s would fail.
    set->hammers[1]->onBeginMerge.Invoke();
    engine.RunFrames(85, kNailsAndHammersFrame);  // 2.94 s
    EXPECT_TRUE(set->isMerged);
    engine.RunFrames(6, kNailsAndHammersFrame);  // 3.03 s
    EXPECT_FALSE(set->isMerged) << "ended at the first merge's time";
    for (const auto& hammer : set->hammers) EXPECT_TRUE(hammer->image->activeSelf());
    // The set reports the end first; the merged hammer is checked one frame later.
    engine.RunFrames(1, kNailsAndHammersFrame);
    EXPECT_FALSE(MergedShown());
}

TEST_F(PlayerHammersTest, InSeparationModeAMergeLastsUntilTheHandsPart) {
    Build(true, HammerMergingBehaviour::Separation);
    set->hammers[0]->onBeginMerge.Invoke();
    // Five seconds is well past the 3 s at which Time mode would have ended the merge.
    engine.RunFrames(64 * 5, kNailsAndHammersFrame);
    EXPECT_TRUE(set->isMerged);
    // The merge was begun by the first hand and is ended by the second, so the set must listen to
    // both.
    set->hammers[1]->onCancelMerge.Invoke();
    EXPECT_FALSE(set->isMerged);
}

// The merged hammer chases the midpoint between the two hands.
TEST_F(PlayerHammersTest, TheMergedHammerFollowsTheMidpointOfTheHands) {
    Build(true, HammerMergingBehaviour::Time);
    engine::GameObject& a = engine.scenes().GetActiveScene()->CreateGameObject("A");
    engine::GameObject& b = engine.scenes().GetActiveScene()->CreateGameObject("B");
    a.transform().SetPosition({-2.0f, 3.0f, 0.0f});
    b.transform().SetPosition({4.0f, 5.0f, 0.0f});
    // The nodes are attached after the scene has started, and no merge is begun, so the hammer
    // follows them even while it is not in use.
    merged->inputNode = &a;
    merged->secondInputNode = &b;
    // The hammer approaches its target over time, hence a full second of frames and a tolerance of
    // 0.05. The midpoint is (-2 + 4) / 2 = 1 across and (3 + 5) / 2 = 4 up.
    engine.RunFrames(64, kNailsAndHammersFrame);
    EXPECT_NEAR(merged->transform().position().x, 1.0f, 0.05f);
    EXPECT_NEAR(merged->transform().position().y, 4.0f, 0.05f);
}

}  // namespace
}  // namespace Fizzmoor::NailedIt
