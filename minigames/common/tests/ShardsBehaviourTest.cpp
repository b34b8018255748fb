/*
 * Bursts a plank into shards and checks their number, placement, labels and launch speed. The
 * fixture sets one ShardsBehaviour in a rotated object and gives it two templates, one bare and
 * one with a label on a child. Tests call the spawn methods directly and gather the results
 * through Made, which finds shards by their rigid bodies. Seeding the random generator first makes
 * the drawn counts and impulses repeatable.
 */
#include "minigames/common/ShardsBehaviour.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using LabelKey = ObjectLabel::Key;

// A shard of mass 1 (so its speed is the impulse) that does not collide with its siblings.
engine::Prefab Shard(const std::string& name, bool labelOnChild) {
    // The flag is captured by value because the builder runs later, when the shard is spawned and
    // this function has long returned.
    return engine::Prefab{name, [labelOnChild](engine::GameObject& root) {
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetGravityScale(0.0f);
        body.SetMass(1.0f);
        root.AddComponent<engine::CircleCollider2D>().SetIsTrigger(true);
        if (labelOnChild) {
            engine::GameObject& child = root.scene()->CreateGameObject("Label", &root);
            child.AddComponent<ObjectLabel>().AddLabel(LabelKey::Ball);
        }
    }};
}

class ShardsBehaviourTest : public ::testing::Test {
protected:
    ShardsBehaviourTest() {
        engine::Physics2D::ResetSettings();
        // Set after the reset, which would otherwise undo it.
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Shard");
            object.transform().SetPosition({2.0f, 3.0f, 0.0f});
            // The source is turned by 0.7 radians so that an unrotated shard proves the rotation
            // was not inherited.
            object.transform().SetRotation(glm::angleAxis(0.7f, glm::vec3(0.0f, 0.0f, 1.0f)));
            shards = &object.AddComponent<ShardsBehaviour>();
            shards->nextLevelShards = {Shard("Plain", false), Shard("WithLabel", true)};
        });
    }
    ~ShardsBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    // The bursting object has no rigid body of its own, so this returns shards only.
    std::vector<engine::GameObject*> Made() {
        std::vector<engine::GameObject*> out;
        for (auto* body : engine.scenes().FindAll<engine::Rigidbody2D>(false)) out.push_back(&body->gameObject());
        return out;
    }

    engine::testing::TestEngine engine;
    ShardsBehaviour* shards = nullptr;
};

// Without a player there is nobody to pass on to the shards, so the call warns once and spawns
// nothing.
TEST_F(ShardsBehaviourTest, WithoutAPlayerLabelNothingBursts) {
    shards->SpawnPlankShards(std::nullopt);
    engine.RunFrames(1);
    EXPECT_TRUE(Made().empty());
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Warning, ShardsBehaviour::kNoPlayerLabel), 1);
}

TEST_F(ShardsBehaviourTest, EachPlayersBurstMakesFiveToNineShardsThatKeepThePlayer) {
    struct Case {
        bool playerTwo;
        LabelKey player;
        LabelKey other;
    };
    // Indexed by burst size, with 9 as the highest slot; the size is asserted to be at most 9
    // before it is used as an index.
    std::vector<int> seen(10, 0);
    for (const Case& c : {Case{false, LabelKey::PlayerOne, LabelKey::PlayerTwo}, Case{true, LabelKey::PlayerTwo, LabelKey::PlayerOne}}) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            engine::Random::InitState(seed);
            // Removes the previous burst at once, with no frame in between, so the count below
            // covers a single burst.
            for (engine::GameObject* old : Made()) engine::DestroyImmediate(old);
            if (c.playerTwo) {
                shards->SpawnPlankShardsForPlayer2();
            } else {
                shards->SpawnPlankShardsForPlayer1();
            }
            const std::vector<engine::GameObject*> made = Made();
            ASSERT_GE(made.size(), 5u);
            ASSERT_LE(made.size(), 9u);
            ++seen[made.size()];
            for (engine::GameObject* shard : made) {
                // No frame has run since the spawn, so the shards have not yet moved from the
                // plank's position.
                EXPECT_EQ(shard->transform().position(), glm::vec3(2.0f, 3.0f, 0.0f));
                EXPECT_NEAR(glm::angle(shard->transform().rotation()), 0.0f, 1e-5f) << "shards start unrotated";
                // The first label of the shard (the child's, when it has one) takes the player.
                std::vector<ObjectLabel*> labels = shard->GetComponentsInChildren<ObjectLabel>(true);
                // One label component in either template: a plain shard gains one, and a shard
                // that already has one on its child reuses it.
                ASSERT_EQ(labels.size(), 1u) << shard->name();
                EXPECT_TRUE(labels[0]->HasLabel(c.player));
                EXPECT_FALSE(labels[0]->HasLabel(c.other));
                // Taking the player adds to the existing labels and does not replace them.
                EXPECT_EQ(labels[0]->HasLabel(LabelKey::Ball), shard->name() == "WithLabel");
            }
        }
    }
    // Both ends of the range have to turn up over the 80 bursts, which shows that 5 and 9 are
    // included.
    EXPECT_GT(seen[5], 0);
    EXPECT_GT(seen[9], 0);
}

TEST_F(ShardsBehaviourTest, ShardsFlyOutWithinTheImpulseRanges) {
    engine::Random::InitState(3);
    for (int round = 0; round < 10; ++round) shards->SpawnPlankShardsForPlayer1();
    engine.RunFrames(1);
    const std::vector<engine::GameObject*> made = Made();
    // Ten bursts of at least five shards each.
    ASSERT_GE(made.size(), 50u);
    // Start values at the opposite ends, so the first shard's speed can replace both.
    float lowest = 10.0f, highest = -10.0f;
    for (engine::GameObject* shard : made) {
        const glm::vec2 v = shard->GetComponent<engine::Rigidbody2D>()->velocity();
        EXPECT_GE(v.x, -10.0f - 1e-3f);
        EXPECT_LE(v.x, 10.0f + 1e-3f);
        EXPECT_GE(v.y, 1.0f - 1e-3f);
        EXPECT_LE(v.y, 5.0f + 1e-3f);
        lowest = std::min(lowest, v.x);
        highest = std::max(highest, v.x);
    }
    // The range checks would also pass if all shards flew the same way, so the spread must reach
    // beyond 5 on both sides.
    EXPECT_LT(lowest, -5.0f);
    EXPECT_GT(highest, 5.0f);
}

// Drawing an index from an empty list has no valid result, so the call must log and return without
// spawning.
TEST_F(ShardsBehaviourTest, NoTemplatesIsLoggedInsteadOfDrawingFromAnEmptyList) {
    shards->nextLevelShards.clear();
    shards->SpawnPlankShardsForPlayer2();
    EXPECT_TRUE(Made().empty());
    EXPECT_TRUE(engine.log().Contains("ShardsBehaviour: no shard templates"));
}

}  // namespace
}  // namespace Fizzmoor::Common
