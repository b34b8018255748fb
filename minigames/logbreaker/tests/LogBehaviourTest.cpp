/*
 * Checks how a log takes damage, sticks, dies, is lost and scatters shards, with contacts made by
 * hand so that the impulses are exact. The fixture builds one log and the objects that can meet
 * it, runs a frame so the components start, and counts the log's events. Tests then send contacts
 * through Touch or call the overlap handler directly, and compare health, flags and counters.
 * Several tests reuse the same log by clearing preparingToDestroy between steps.
 */
#include "minigames/logbreaker/LogBehaviour.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/FixedJoint2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/scores/HealthPoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Fizzmoor::LogBreaker {
namespace {

using Fizzmoor::Common::HealthPoints;
using Fizzmoor::Common::ObjectLabel;
using Key = ObjectLabel::Key;

// An empty marker put on shards made from the test templates, so they can be counted without
// relying on names.
class ShardMark : public engine::Component {};

engine::Prefab ShardTemplate(const char* name) {
    return engine::Prefab{name, [](engine::GameObject& root) {
        root.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
        root.AddComponent<ShardMark>();
    }};
}

// A log with 100 hit points that sticks at 10 and dies at once at 30, an axe of player one, an
// untagged block labelled for player two, the belt's end and a target area.
class LogBehaviourTest : public ::testing::Test {
protected:
    LogBehaviourTest() {
        // Physics settings are shared by the whole process, so they are reset before the scene is
        // built and again in the destructor. A test therefore neither inherits nor leaves behind
        // changes such as the zero gravity.
        engine::Physics2D::ResetSettings();
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        engine::Random::InitState(21);
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& logObject = scene.CreateGameObject("Log");
            logObject.transform().SetPosition({1.0f, 2.0f, 0.0f});
            logObject.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
            logCollider = &logObject.AddComponent<engine::BoxCollider2D>();
            logCollider->SetSize({2.0f, 0.6f});
            health = &logObject.AddComponent<HealthPoints>();
            health->maximumHealth = 100;
            log = &logObject.AddComponent<LogBehaviour>();
            log->healthPoints = health;
            log->stickToAxeThreshold = 10.0f;
            log->oneShotKillThreshold = 30.0f;
            // The two lists hold differently named templates, so a test can tell from a shard's
            // name which list it came from.
            log->normalBreakShards = {ShardTemplate("Plank")};
            log->oneShotKillShards = {ShardTemplate("Splinter")};
            log->onDeathByOneShot.Add([this] { ++oneShots; });
            log->onDeathByBoundary.Add([this] { ++boundaryDeaths; });
            log->onHitTarget.Add([this] { ++targets; });

            axe = &Solid(scene, "Axe", LogBehaviour::kPlayerOneTag, {4.0f, 2.0f}, Key::PlayerOne);
            // The block has a player's label but no tag, which separates the question of what
            // counts as a hit from the question of who gets the credit.
            block = &Solid(scene, "Block", "", {-4.0f, 2.0f}, Key::PlayerTwo);
            belt = &Solid(scene, "BeltEnd", LogBehaviour::kBoundaryTag, {0.0f, -4.0f}, std::nullopt);
            wall = &Solid(scene, "Wall", LogBehaviour::kWallTag, {0.0f, 6.0f}, std::nullopt);
            target = &Solid(scene, "Target", LogBehaviour::kTargetTag, {8.0f, 8.0f}, std::nullopt);
            target->GetComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
        });
        // One frame lets the components start, so the log is at its full 100 hit points before a
        // test touches it.
        engine.RunFrames(1);
    }
    ~LogBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    engine::GameObject& Solid(engine::Scene& scene, const char* name, const char* tag, glm::vec2 at,
                              std::optional<Key> label) {
        engine::GameObject& object = scene.CreateGameObject(name);
        if (*tag) object.SetTag(tag);
        object.transform().SetPosition({at, 0.0f});
        // Kinematic bodies stay where they are placed, which keeps the positions used in the
        // anchor calculations fixed.
        object.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        object.AddComponent<engine::BoxCollider2D>().SetSize({0.5f, 0.5f});
        if (label) object.AddComponent<ObjectLabel>().AddLabel(*label);
        return object;
    }

    // A contact of `other` with the log, as the log's components receive it.
    void Touch(engine::GameObject& other, std::vector<float> impulses, bool enabled = true, glm::vec2 point = {1.5f, 2.1f}) {
        engine::Collision2D collision;
        collision.collider = other.GetComponent<engine::BoxCollider2D>();
        // The collision is seen from the log's side: `collider` and `rigidbody` belong to the
        // object that hit it, and the `other` fields to the log itself. Swapping them would make
        // the log examine its own tag.
        collision.otherCollider = logCollider;
        collision.rigidbody = other.GetComponent<engine::Rigidbody2D>();
        collision.otherRigidbody = log->GetComponent<engine::Rigidbody2D>();
        collision.gameObject = &other;
        collision.enabled = enabled;
        for (float impulse : impulses) {
            engine::ContactPoint2D contact;
            contact.point = point;
            contact.normalImpulse = impulse;
            collision.contacts.push_back(contact);
        }
        // The handler is called directly, without a physics step, so the impulses are exactly
        // those given and a test can send a disabled contact.
        log->OnContactBegan2D(collision);
    }

    int Shards() { return static_cast<int>(engine.scenes().FindAll<ShardMark>(false).size()); }

    engine::testing::TestEngine engine;
    LogBehaviour* log = nullptr;
    engine::BoxCollider2D* logCollider = nullptr;
    HealthPoints* health = nullptr;
    engine::GameObject* axe = nullptr;
    engine::GameObject* block = nullptr;
    engine::GameObject* belt = nullptr;
    engine::GameObject* wall = nullptr;
    engine::GameObject* target = nullptr;
    int oneShots = 0;
    int boundaryDeaths = 0;
    int targets = 0;
};

TEST_F(LogBehaviourTest, DamageIsTheSumOfFlooredImpulsesTimesTheMultiplier) {
    struct Case {
        std::vector<float> impulses;
        int multiplier;
        int damage;
    };
    // Flooring is done for each point before adding: 3.7 and 2.2 give 3 + 2 = 5, and 15 with a
    // multiplier of 3. Two points of 0.9 give 0, although their plain sum is 1.8, and a contact
    // without points also gives 0.
    for (const Case& c : {Case{{3.7f, 2.2f}, 1, 5}, Case{{3.7f, 2.2f}, 3, 15}, Case{{0.9f, 0.9f}, 1, 0},
                          Case{{7.0f}, 1, 7}, Case{{}, 1, 0}}) {
        log->multiplier = c.multiplier;
        engine::Collision2D collision;
        for (float impulse : c.impulses) collision.contacts.push_back(engine::ContactPoint2D{{}, {}, impulse});
        EXPECT_EQ(log->DamageOf(collision), c.damage);
    }
    // The multiplier goes back to 1 before the real hit, so the same two impulses take 5 from 100
    // and leave 95.
    log->multiplier = 1;
    Touch(*axe, {3.7f, 2.2f});
    EXPECT_EQ(health->currentHealth, 95);
    EXPECT_EQ(log->lastHitPlayerLabel, Key::PlayerOne);
    EXPECT_EQ(health->lastHitByObjectLabels, std::vector<Key>{Key::PlayerOne});
    EXPECT_FALSE(log->fixedJoint) << "5 is under the stick threshold";
}

TEST_F(LogBehaviourTest, AHitOfExactlyTheKillThresholdKillsWithoutTouchingHitPoints) {
    // The floored sum is 20 + 10 = 30, exactly the kill threshold, which shows that the comparison
    // includes it. It is above the stick threshold too, so killing must take precedence.
    Touch(*axe, {20.4f, 10.9f});
    EXPECT_EQ(oneShots, 1);
    EXPECT_TRUE(log->preparingToDestroy);
    EXPECT_EQ(health->currentHealth, 100);
    Touch(*axe, {50.0f});
    EXPECT_EQ(oneShots, 1) << "a finished log ignores hits";
}

TEST_F(LogBehaviourTest, AHardHitSticksTheLogToTheAxeAndEveryLaterContactDamagesIt) {
    // The damage is 12, at or above 10 but below 30, so the log loses 12 and sticks.
    Touch(*axe, {12.5f}, true, {1.5f, 2.1f});
    EXPECT_EQ(health->currentHealth, 88);
    engine::FixedJoint2D* joint = log->fixedJoint.get();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->connectedBody(), axe->GetComponent<engine::Rigidbody2D>());
    EXPECT_FALSE(joint->autoConfigureConnectedAnchor());
    // Both anchors mark the contact point (1.5, 2.1) in local terms: less the log's position (1,
    // 2) it is (0.5, 0.1), and less the axe's position (4, 2) it is (-2.5, 0.1). If they did not
    // match, the joint would pull the log out of place.
    EXPECT_NEAR(joint->anchor().x, 0.5f, 1e-5f);
    EXPECT_NEAR(joint->anchor().y, 0.1f, 1e-5f);
    EXPECT_NEAR(joint->connectedAnchor().x, -2.5f, 1e-5f);
    EXPECT_NEAR(joint->connectedAnchor().y, 0.1f, 1e-5f);
    // The untagged block of player two now damages it too, without taking the credit; so would a
    // hit above the kill threshold.
    Touch(*block, {4.0f});
    EXPECT_EQ(health->currentHealth, 84);
    // A hit of 40 is over the kill threshold of 30, yet a stuck log just loses 40 of its 84 hit
    // points and no one-shot event is raised.
    Touch(*block, {40.0f});
    EXPECT_EQ(health->currentHealth, 44);
    EXPECT_EQ(oneShots, 0);
    EXPECT_EQ(log->lastHitPlayerLabel, Key::PlayerOne);
    // The log moves with the axe.
    axe->GetComponent<engine::Rigidbody2D>()->SetVelocity({0.0f, 3.0f});
    engine.RunFrames(30);
    // The log starts at height 2 with no gravity, so rising past 3 can come just from the joint
    // pulling it along with the axe.
    EXPECT_GT(log->transform().position().y, 3.0f);
}

TEST_F(LogBehaviourTest, ContactsThatAreNotHitsAreIgnored) {
    // Each hit of 25 would be enough to stick and do damage. The first is refused because the
    // block has no player tag and the log is not stuck yet, the second because the contact is
    // disabled.
    Touch(*block, {25.0f});
    Touch(*axe, {25.0f}, false);
    EXPECT_EQ(health->currentHealth, 100);
    EXPECT_FALSE(log->lastHitPlayerLabel);
    EXPECT_FALSE(log->preparingToDestroy);
}

TEST_F(LogBehaviourTest, TheBeltsEndOrAWallFinishesTheLogOnce) {
    for (engine::GameObject* end : {belt, wall}) {
        // The same log serves for both ends, so the flag and the counter are cleared for each
        // pass. The second touch and the axe hit that follow must then change nothing.
        log->preparingToDestroy = false;
        boundaryDeaths = 0;
        Touch(*end, {1.0f});
        Touch(*end, {1.0f});
        Touch(*axe, {12.0f});
        EXPECT_EQ(boundaryDeaths, 1) << end->name();
        EXPECT_TRUE(log->preparingToDestroy);
        EXPECT_EQ(health->currentHealth, 100);
    }
}

TEST_F(LogBehaviourTest, ATargetAreaFinishesALiveLogAndAnyOverlapADeadOne) {
    // A live log ignores an overlap with anything that is not a target, so this call must leave
    // the counter at 0.
    log->OnOverlapBegan2D(*block->GetComponent<engine::BoxCollider2D>());
    EXPECT_EQ(targets, 0);
    target->GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
    log->OnOverlapBegan2D(*target->GetComponent<engine::BoxCollider2D>());
    EXPECT_EQ(targets, 0) << "a disabled area";
    target->GetComponent<engine::BoxCollider2D>()->SetEnabled(true);
    log->OnOverlapBegan2D(*target->GetComponent<engine::BoxCollider2D>());
    // The repeated overlap shows that a finished log does not report the target again.
    log->OnOverlapBegan2D(*target->GetComponent<engine::BoxCollider2D>());
    EXPECT_EQ(targets, 1);
    EXPECT_TRUE(log->preparingToDestroy);

    log->preparingToDestroy = false;
    // Taking away all 100 hit points makes the log dead while the cleared flag says it is not
    // finished. From here any overlap, even with the block, finishes it without counting as a
    // target.
    health->UpdateHP(-100);
    log->OnOverlapBegan2D(*block->GetComponent<engine::BoxCollider2D>());
    EXPECT_TRUE(log->preparingToDestroy) << "no hit points left";
    EXPECT_EQ(targets, 1);
    log->preparingToDestroy = false;
    // The belt's end likewise finishes a dead log but raises no boundary event, so a log already
    // broken is not reported as lost as well.
    Touch(*belt, {1.0f});
    EXPECT_TRUE(log->preparingToDestroy);
    EXPECT_EQ(boundaryDeaths, 0);
}

TEST_F(LogBehaviourTest, ShardsKeepTheLastPlayerAndCountByTheKindOfDeath) {
    // No hit has been recorded yet, so there is no player to label the shards with: the call logs
    // a warning and makes none.
    log->SpawnPlankShards(false);
    EXPECT_EQ(Shards(), 0);
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Warning, LogBehaviour::kNoPlayerLabel), 1);

    // A light hit of 2 records player one as the last hitter without sticking or killing the log,
    // and that label is what the shards must carry.
    Touch(*axe, {2.0f});
    struct Case {
        bool oneHit;
        int lowest;
        int highest;
    };
    for (const Case& c : {Case{false, 1, 3}, Case{true, 9, 17}}) {
        // The starting values lie outside both expected ranges, so the first count replaces them.
        int seenLowest = 100, seenHighest = 0;
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            // Fixed seeds make the random counts repeatable from run to run, and sixty of them
            // give both ends of the range a chance to appear.
            engine::Random::InitState(seed);
            // Shards from the previous seed are removed at once, since a delayed destroy could
            // leave them in the scene to be counted again.
            for (ShardMark* old : engine.scenes().FindAll<ShardMark>(false)) engine::DestroyImmediate(&old->gameObject());
            log->SpawnPlankShards(c.oneHit);
            const std::vector<ShardMark*> made = engine.scenes().FindAll<ShardMark>(false);
            const int count = static_cast<int>(made.size());
            ASSERT_GE(count, c.lowest);
            ASSERT_LE(count, c.highest);
            seenLowest = std::min(seenLowest, count);
            seenHighest = std::max(seenHighest, count);
            for (ShardMark* shard : made) {
                EXPECT_EQ(shard->gameObject().name(), c.oneHit ? "Splinter" : "Plank");
                auto* label = shard->GetComponent<ObjectLabel>();
                ASSERT_NE(label, nullptr);
                EXPECT_TRUE(label->HasLabel(Key::PlayerOne));
            }
        }
        // The checks inside the loop prove that no count leaves the range; these prove that both
        // ends are really reached, 1 and 3 for an ordinary break, 9 and 17 for one blow. A
        // narrower range would pass the first checks but fail here.
        EXPECT_EQ(seenLowest, c.lowest);
        EXPECT_EQ(seenHighest, c.highest);
    }
}

}  // namespace
}  // namespace Fizzmoor::LogBreaker
