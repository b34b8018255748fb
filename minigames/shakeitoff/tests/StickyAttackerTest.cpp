#include "minigames/shakeitoff/StickyAttacker.h"
#include "minigames/shakeitoff/StickyAttackerPoseNodeFollower.h"
#include "minigames/shakeitoff/StickyAttackerSpawnManager.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics3d/FixedJoint.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/physics3d/SphereCollider.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace Fizzmoor::ShakeItOff {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::ObjectLabel;
using Fizzmoor::Common::ScoreChangedEvent;
using Key = CustomLabel::Key;
using State = StickyAttacker::StickyAttackerState;

// Two players' body points as solid 3D spheres (the scene's), player one's spawner and a critter
// template like the scene's: a 1 kg body with a trigger, joined to a 20 kg weightless anchor.
class StickyAttackerTest : public ::testing::Test {
protected:
    StickyAttackerTest() {
        engine::Physics3D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            for (const auto& [player, key, at] : {std::tuple{0, Key::RightWrist, glm::vec2(-4.0f, 5.0f)},
                                                  std::tuple{0, Key::LeftWrist, glm::vec2(-1.5f, 5.0f)},
                                                  std::tuple{1, Key::Nose, glm::vec2(4.0f, 7.0f)},
                                                  std::tuple{1, Key::RightWrist, glm::vec2(2.0f, 5.0f)}}) {
                engine::GameObject& node = scene.CreateGameObject("Node");
                node.transform().SetPosition({at, 0.0f});
                auto& labels = node.AddComponent<CustomLabel>();
                labels.AddLabel(player == 0 ? Key::Player1 : Key::Player2);
                labels.AddLabel(key);
                node.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
                nodes[{player, key}] = &node;
            }
            // A point the spawner may pick but that nothing can stick to (its collider is missing).
            engine::GameObject& bare = scene.CreateGameObject("BareNode");
            bare.transform().SetPosition({-3.0f, 2.0f, 0.0f});
            nodes[{0, Key::LeftKnee}] = &bare;
            spawner = &scene.CreateGameObject("Spawner").AddComponent<StickyAttackerSpawnManager>();
        });
        spawner->StartSpawning(0, nullptr, {Critter()}, config->normalNodeKeys, config->hardNodeKeys);
        allKeys = spawner->availableNodeLabels;
        spawner->scoreChanged = [this](const ScoreChangedEvent& e) { scores.push_back(e); };
        engine.RunFrames(1);
    }
    ~StickyAttackerTest() override { engine::Physics3D::ResetSettings(); }

    engine::Prefab Critter() {
        return engine::Prefab{"Critter", [config = config](engine::GameObject& root) {
            auto& body = root.AddComponent<engine::Rigidbody>();
            body.SetDrag(0.2f);
            body.SetFreezeRotation(true);
            auto& trigger = root.AddComponent<engine::SphereCollider>();
            trigger.SetRadius(0.4f);
            trigger.SetIsTrigger(true);
            auto& critter = root.AddComponent<StickyAttacker>();
            critter.gameConfig = config;
            critter.nodeFollowingBehaviour = engine::Prefab{"Anchor", [](engine::GameObject& anchor) {
                auto& anchorBody = anchor.AddComponent<engine::Rigidbody>();
                anchorBody.SetMass(20.0f);
                anchorBody.SetUseGravity(false);
                anchorBody.SetFreezeRotation(true);
                auto& point = anchor.AddComponent<engine::SphereCollider>();
                point.SetRadius(0.05f);
                point.SetIsTrigger(true);
                anchor.AddComponent<StickyAttackerPoseNodeFollower>();
            }};
        }};
    }

    // A creature of player one's spawner made on `key`, taking the point and the template from
    // their pools as the spawner's schedule does.
    StickyAttacker& Spawn(Key key) {
        spawner->availableNodeLabels.erase(key);
        auto& templates = spawner->availableAttackerIndices;
        templates.erase(std::find(templates.begin(), templates.end(), 0));
        StickyAttacker* creature = spawner->SpawnAttacker(0, key, *nodes.at({0, key}), 0, {});
        EXPECT_NE(creature, nullptr);
        return *creature;
    }

    // One frame with a pose frame of both players at 2 pixels per inch (so the pull counts as it is).
    void Frame(StickyAttacker& creature) {
        engine.RunFrames(1);
        if (!creature.IsAlive()) return;
        auto detection = std::make_shared<Lumo::PoseDetection>();
        detection->frameSize = {256, 144};
        std::vector<std::shared_ptr<Lumo::PlayerPose>> slots;
        for (int player = 0; player < 2; ++player) {
            auto pose = std::make_shared<Lumo::Pose>();
            pose->pixelsPerInch = 2.0;
            slots.push_back(std::make_shared<Lumo::PlayerPose>(pose, engine::Time::time(), player));
        }
        detection->playerPoseByPlayerIndex = slots;
        creature.PoseDetected(*detection);
    }

    // Shakes the body point left and right by `reach` every few frames until the creature leaves it
    // (at most `seconds`).
    void ShakeUntilLoose(StickyAttacker& creature, engine::GameObject& node, float reach, double seconds) {
        const glm::vec3 home = node.transform().position();
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0) && creature.State() == State::AttachedToTarget; ++frame) {
            node.transform().SetPosition(home + glm::vec3((frame / 3) % 2 == 0 ? reach : -reach, 0.0f, 0.0f));
            Frame(creature);
        }
        node.transform().SetPosition(home);
    }

    // Puts a loose creature down on `node`, at rest.
    void PutOn(StickyAttacker& creature, engine::GameObject& node) {
        creature.transform().SetPosition(node.transform().position());
        creature.body()->SetVelocity({0.0f, 0.0f, 0.0f});
        Frame(creature);
        Frame(creature);  // a frame of 1/60 s may hold no physics step
    }

    static void MarkOccupied(engine::GameObject& node) {
        auto* label = node.GetComponent<ObjectLabel>();
        (label ? *label : node.AddComponent<ObjectLabel>()).AddLabel(ObjectLabel::Key::Occupied);
    }

    static bool Occupied(engine::GameObject& node) {
        const auto* label = node.GetComponent<ObjectLabel>();
        return label && label->HasLabel(ObjectLabel::Key::Occupied);
    }

    engine::testing::TestEngine engine;
    std::shared_ptr<const ShakeItOffGameConfig> config = std::make_shared<ShakeItOffGameConfig>();
    std::map<std::pair<int, Key>, engine::GameObject*> nodes;
    StickyAttackerSpawnManager* spawner = nullptr;
    std::vector<ScoreChangedEvent> scores;
    std::set<Key> allKeys;  // every point the spawner may use
};

// Made on its body point, a creature sticks there by a joint to an anchor trailing the point, and
// a gentle move of the point carries it along instead of pulling it off.
TEST_F(StickyAttackerTest, ACreatureSticksToItsBodyPointAndMovesWithIt) {
    StickyAttacker& creature = Spawn(Key::RightWrist);
    engine::GameObject& node = *nodes.at({0, Key::RightWrist});
    Frame(creature);
    ASSERT_EQ(creature.State(), State::AttachedToTarget);
    ASSERT_TRUE(creature.fixedJoint);
    ASSERT_TRUE(creature.stickyAttackerPoseNodeFollower);
    EXPECT_EQ(creature.fixedJoint->connectedBody(), creature.stickyAttackerPoseNodeFollower->body());
    EXPECT_EQ(creature.stickyAttackerPoseNodeFollower->inputNodeGO.get(), &node);
    EXPECT_EQ(creature.attachedPoseNode.get(), &node);
    EXPECT_EQ(creature.attachedPlayerIndex, 0);
    EXPECT_TRUE(Occupied(node));
    EXPECT_TRUE(scores.empty()) << "sticking to its own first point costs nothing";
    EXPECT_EQ(spawner->currentObjectsOnPlayer, 1);

    const glm::vec3 home = node.transform().position();
    for (int frame = 0; frame < 180; ++frame) {
        const float t = static_cast<float>(frame) / 60.0f;
        node.transform().SetPosition(home + glm::vec3(0.8f * std::sin(t), 0.4f * std::sin(2.0f * t), 0.0f));
        Frame(creature);
    }
    EXPECT_EQ(creature.State(), State::AttachedToTarget) << "three seconds held against gravity and a slow sway";
    EXPECT_TRUE(creature.fixedJoint && creature.fixedJoint->isConnected());
    EXPECT_LT(glm::length(creature.transform().position() - node.transform().position()), 0.3f);
    EXPECT_TRUE(scores.empty());
}

// Shaken hard, the joint breaks: the creature flies towards the other player, the point is free
// again, the anchor is gone, and the spawner gets its count, point and template back with the
// creature's points, fewer the longer it was stuck.
TEST_F(StickyAttackerTest, AHardShakeBreaksTheJointAndTheCreatureIsCountedOff) {
    StickyAttacker& creature = Spawn(Key::RightWrist);
    engine::GameObject& node = *nodes.at({0, Key::RightWrist});
    Frame(creature);
    ASSERT_EQ(creature.State(), State::AttachedToTarget);
    const double stuckAt = engine::Time::time();
    const engine::Ref<engine::GameObject> anchor(&creature.stickyAttackerPoseNodeFollower->gameObject());
    for (int frame = 0; frame < 60; ++frame) Frame(creature);  // a second of holding still
    ASSERT_EQ(creature.State(), State::AttachedToTarget);
    // A small shake pulls below the threshold of a normal point.
    ShakeUntilLoose(creature, node, 0.05f, 1.0);
    ASSERT_EQ(creature.State(), State::AttachedToTarget) << "a second of a small shake";

    ShakeUntilLoose(creature, node, 0.6f, 2.0);
    ASSERT_EQ(creature.State(), State::DetachedFromInitialTarget) << "two seconds of hard shaking";
    const double shaken = engine::Time::time() - stuckAt;
    EXPECT_LT(shaken, 2.0 + 1.0) << "the break comes within a second of shaking";
    EXPECT_TRUE(creature.isDetachedFromInitialTarget);
    EXPECT_FALSE(creature.fixedJoint);
    EXPECT_FALSE(creature.attachedPoseNode);
    EXPECT_FALSE(creature.attachedPlayerIndex.has_value());
    EXPECT_FALSE(Occupied(node));
    EXPECT_GT(creature.body()->velocity().x, 0.0f) << "player one's creature leaves towards player two";
    EXPECT_GT(creature.body()->velocity().y, 0.0f);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].playerIndex, 0);
    EXPECT_EQ(scores[0].scoreDelta, StickyAttacker::ShakeOffPoints(10, shaken));
    EXPECT_GE(scores[0].scoreDelta, 7) << "stuck for about two seconds";
    EXPECT_LE(scores[0].scoreDelta, 8);
    EXPECT_EQ(spawner->currentObjectsOnPlayer, 0);
    EXPECT_EQ(spawner->availableNodeLabels, allKeys) << "the point is free for the next creature";
    EXPECT_EQ(spawner->availableAttackerIndices, std::vector<int>{0});
    engine.RunFrames(1);
    EXPECT_FALSE(anchor) << "the anchor goes with the joint";
    EXPECT_EQ(creature.GetComponent<engine::FixedJoint>(), nullptr);
}

// A loose creature sticks to a free body point of the other player that it may take (costing that
// player 20), and shaken off there gives that player the smaller removal points; its first spawner
// was already paid back at the first shake-off and is not counted down again.
TEST_F(StickyAttackerTest, ALooseCreatureSticksToTheOtherPlayerAndIsShakenOffAgain) {
    StickyAttacker& creature = Spawn(Key::RightWrist);
    Frame(creature);
    ShakeUntilLoose(creature, *nodes.at({0, Key::RightWrist}), 0.6f, 2.0);
    ASSERT_EQ(creature.State(), State::DetachedFromInitialTarget);
    scores.clear();

    engine::GameObject& nose = *nodes.at({1, Key::Nose});
    PutOn(creature, nose);
    ASSERT_EQ(creature.State(), State::AttachedToTarget);
    ASSERT_TRUE(creature.config.has_value());
    EXPECT_EQ(creature.config->playerIndex, 1) << "the creature now belongs to the player it sticks to";
    EXPECT_EQ(creature.config->nodeLabel, Key::Nose);
    EXPECT_EQ(creature.attachedPlayerIndex, 1);
    EXPECT_TRUE(creature.fixedJoint && creature.fixedJoint->connectedBody() == creature.stickyAttackerPoseNodeFollower->body());
    EXPECT_TRUE(Occupied(nose));
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].playerIndex, 1);
    EXPECT_EQ(scores[0].scoreDelta, -20);
    const double stuckAt = engine::Time::time();

    // Meanwhile another creature of the spawner took player one's nose.
    spawner->availableNodeLabels.erase(Key::Nose);
    // The nose is a hard point: the small shake a normal point holds through frees it.
    ShakeUntilLoose(creature, nose, 0.05f, 2.0);
    ASSERT_EQ(creature.State(), State::DetachedFromInitialTarget);
    EXPECT_FALSE(Occupied(nose));
    EXPECT_LT(creature.body()->velocity().x, 0.0f) << "now towards player one";
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[1].playerIndex, 1);
    EXPECT_EQ(scores[1].scoreDelta, StickyAttacker::ShakeOffPoints(5, engine::Time::time() - stuckAt));
    EXPECT_GT(scores[1].scoreDelta, 0);
    EXPECT_EQ(spawner->currentObjectsOnPlayer, 0) << "counted off once, at its first shake-off";
    EXPECT_FALSE(spawner->availableNodeLabels.count(Key::Nose)) << "player two's nose is no point of this spawner";
    EXPECT_EQ(spawner->availableAttackerIndices, std::vector<int>{0});
}

// Where a loose creature passes by: a point of the player it last belonged to, and a point already
// taken. A new creature on a taken point removes itself and is counted off.
TEST_F(StickyAttackerTest, TakenPointsAndTheOwnPlayersPointsAreNotStuckTo) {
    StickyAttacker& creature = Spawn(Key::RightWrist);
    Frame(creature);
    ShakeUntilLoose(creature, *nodes.at({0, Key::RightWrist}), 0.6f, 2.0);
    ASSERT_EQ(creature.State(), State::DetachedFromInitialTarget);
    scores.clear();

    engine::GameObject& taken = *nodes.at({1, Key::RightWrist});
    MarkOccupied(taken);
    for (engine::GameObject* node : {nodes.at({0, Key::LeftWrist}), &taken}) {
        PutOn(creature, *node);
        EXPECT_EQ(creature.State(), State::DetachedFromInitialTarget) << node->name();
        EXPECT_FALSE(creature.fixedJoint);
    }
    EXPECT_FALSE(Occupied(*nodes.at({0, Key::LeftWrist})));
    EXPECT_TRUE(scores.empty());

    MarkOccupied(*nodes.at({0, Key::LeftWrist}));
    StickyAttacker& late = Spawn(Key::LeftWrist);
    const engine::Ref<engine::GameObject> lateObject(&late.gameObject());
    EXPECT_EQ(spawner->currentObjectsOnPlayer, 1);
    engine.RunFrames(2);
    EXPECT_FALSE(lateObject) << "a new creature on a taken point removes itself";
    EXPECT_TRUE(engine.log().Contains("StickyAttacker: a creature is removed: its body point is taken"));
    EXPECT_EQ(spawner->currentObjectsOnPlayer, 0);
    EXPECT_EQ(spawner->availableNodeLabels, allKeys);
    EXPECT_TRUE(Occupied(*nodes.at({0, Key::LeftWrist}))) << "the point stays the other creature's";
}

// Nothing is left falling for ever: a creature flung past every body point, and one that never
// found its point, leave the world and are removed; each is counted off exactly once.
TEST_F(StickyAttackerTest, ACreatureThatLeavesTheWorldIsRemovedAndCountedOnce) {
    StickyAttacker& flung = Spawn(Key::RightWrist);
    Frame(flung);
    ShakeUntilLoose(flung, *nodes.at({0, Key::RightWrist}), 0.6f, 2.0);
    ASSERT_EQ(flung.State(), State::DetachedFromInitialTarget);
    EXPECT_EQ(spawner->currentObjectsOnPlayer, 0);
    // Out of reach of player two's points.
    flung.transform().SetPosition({0.0f, 20.0f, 0.0f});
    const engine::Ref<engine::GameObject> flungObject(&flung.gameObject());
    EXPECT_TRUE(engine.RunUntil([&] { return !flungObject; }, 60 * 8));
    EXPECT_EQ(spawner->currentObjectsOnPlayer, 0) << "not counted off a second time";

    StickyAttacker& lost = Spawn(Key::LeftKnee);
    const engine::Ref<engine::GameObject> lostObject(&lost.gameObject());
    EXPECT_EQ(spawner->currentObjectsOnPlayer, 1);
    EXPECT_TRUE(engine.RunUntil([&] { return !lostObject; }, 60 * 8)) << "it falls from its point to below the world";
    EXPECT_EQ(engine.log().Count("StickyAttacker: a creature is removed: it fell out of the world"), 2);
    EXPECT_EQ(spawner->currentObjectsOnPlayer, 0);
    EXPECT_EQ(spawner->availableNodeLabels, allKeys);
    EXPECT_EQ(spawner->availableAttackerIndices, std::vector<int>{0});
    EXPECT_TRUE(scores.size() == 1u && scores[0].playerIndex == 0) << "only the shake-off scored";
}

}  // namespace
}  // namespace Fizzmoor::ShakeItOff
