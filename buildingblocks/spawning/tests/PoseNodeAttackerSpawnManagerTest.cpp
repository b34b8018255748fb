/*
 * Drives a RocketSpawner frame by frame with hand-made pose detections and checks when it spawns,
 * on which body point and from which template. The fixture builds a follower with ten labelled
 * nodes; a test calls Start once and then Run, which hands over one detection before each frame.
 * RocketSpawner records its spawns with the engine time, and Gaps turns those times into waits.
 * Some tests set flags or counters on the spawner directly, so it matters whether they do so
 * before or after Start.
 */
#include "buildingblocks/spawning/PoseNodeAttackerSpawnManager.h"

#include "bodytracking/records/Pose.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using Key = CustomLabel::Key;
constexpr double kPoseNodeAttackerSpawnManagerFrame = 1.0 / 60.0;

class Rocket : public PoseNodeAttacker {
public:
    void PoseDetected(const Lumo::PoseDetection&) override { ++detections; }
    int detections = 0;
};

struct Spawned {
    Key key;
    int templateIndex;
    double time;
};

class RocketSpawner : public PoseNodeAttackerSpawnManager<Rocket> {
public:
    Rocket* SpawnAttacker(int, Key key, engine::GameObject& node, int templateIndex, const std::set<Key>&) override {
        // The time is taken inside the call, so differences between records are the waits as the
        // engine clock saw them, rounded to whole frames.
        spawned.push_back({key, templateIndex, engine::Time::time()});
        engine::GameObject& object = engine::GameObject::Create("Rocket");
        object.transform().SetPosition(node.transform().position());
        return &object.AddComponent<Rocket>();
    }
    std::vector<Spawned> spawned;
};

class AttackerTest : public ::testing::Test {
protected:
    // The scene has to be loaded before the first object is created. The nodes are children of the
    // follower's object and are entered in poseNodes by hand, because the disabled follower will
    // not do it.
    AttackerTest() {
        test.LoadScene([](engine::Scene&) {});
        engine::GameObject& followerObject = engine::GameObject::Create("Player");
        follower = &followerObject.AddComponent<PoseFollower>();
        // Placed by hand here; the follower's own frame work would hide them.
        follower->SetEnabled(false);
        for (Key key : {Key::Nose, Key::Chest, Key::RightShoulder, Key::LeftShoulder, Key::RightWrist, Key::LeftWrist,
                        Key::RightKnee, Key::LeftKnee, Key::RightEar, Key::LeftEar}) {
            engine::GameObject& node = engine::GameObject::Create("Node", &followerObject);
            node.AddComponent<CustomLabel>().labels = {Key::Player1, key};
            follower->poseNodes.emplace_back(&node);
            nodes[key] = &node;
        }
        spawner = &engine::GameObject::Create("Spawner").AddComponent<RocketSpawner>();
        // Both detections carry a list of length one; only the entry at index 0 differs, a pose in
        // seen and null in unseen. Start passes the same index 0.
        seen.playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{
            std::make_shared<Lumo::PlayerPose>(std::make_shared<Lumo::Pose>(), 0.0, 0)};
        unseen.playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{nullptr};
    }

    void Start(std::vector<engine::Prefab> templates = {engine::Prefab{"T", {}}}, bool replacement = true,
               std::function<float()> delegate = {}) {
        // The key sets are the spawner's own, passed back in, so the tests run with its defaults.
        // An empty delegate leaves the wait to the spawner's own shrinking interval; the tests
        // that need quick spawns pass one returning 0.1 s.
        spawner->StartSpawn(0, follower, std::move(templates), std::move(delegate), spawner->poseNodeKeys,
                            spawner->hardPoseNodeKeys, replacement);
    }

    // Frames with a detection each; `withPlayer` says whether it holds the player.
    void Run(int frames, bool withPlayer = true) {
        for (int i = 0; i < frames; ++i) {
            // The detection comes before the frame, so the frame's spawn logic already knows
            // whether the player is there.
            spawner->HandlePoseDetected(withPlayer ? seen : unseen);
            test.RunFrames(1, kPoseNodeAttackerSpawnManagerFrame);
        }
    }

    std::vector<double> Gaps() const {
        std::vector<double> gaps;
        // Starting at 1 pairs each spawn with the one before it and gives an empty result for no
        // spawn or a single one. Spawns at 0, 2.5 and 5 s give {2.5, 2.5}.
        for (size_t i = 1; i < spawner->spawned.size(); ++i) {
            gaps.push_back(spawner->spawned[i].time - spawner->spawned[i - 1].time);
        }
        return gaps;
    }

    engine::testing::TestEngine test;
    PoseFollower* follower = nullptr;
    std::map<Key, engine::GameObject*> nodes;
    RocketSpawner* spawner = nullptr;
    Lumo::PoseDetection seen;
    Lumo::PoseDetection unseen;
};

TEST_F(AttackerTest, WithEveryBodyPointFreeTheWaitIsTheShortestOne) {
    Start();
    Run(2);  // the first frame has no physics step
    EXPECT_EQ(spawner->spawned.size(), 1u) << "the first detection with the player spawns at once";
    Run(60 * 6);
    const std::vector<double> gaps = Gaps();
    ASSERT_GE(gaps.size(), 2u);
    // A spawn can only happen on a frame, so the tolerance of 0.03 s allows a little under two
    // frames of 1/60 s.
    for (double gap : gaps) EXPECT_NEAR(gap, 2.5, 0.03);
    // The interval starts at 5 and loses 0.5 with each spawn, even though the actual wait is
    // already at its shortest: three spawns leave 3.5.
    EXPECT_FLOAT_EQ(spawner->currentSpawnInterval, 5.0f - 0.5f * spawner->spawned.size());
}

TEST_F(AttackerTest, OccupiedBodyPointsLengthenTheWait) {
    // Set before Start, which must leave the count alone. The three waits add up to 4 + 3.5 + 3 =
    // 10.5 s and so fit into the 12 s run.
    spawner->currentObjectsOnPlayer = 8;
    Start();
    Run(60 * 12);
    const std::vector<double> gaps = Gaps();
    ASSERT_GE(gaps.size(), 3u);
    EXPECT_NEAR(gaps[0], 4.0, 0.03);
    EXPECT_NEAR(gaps[1], 3.5, 0.03);
    EXPECT_NEAR(gaps[2], 3.0, 0.03) << "after the third spawn: max(2.5, 3.5 - 0.5)";
}

TEST_F(AttackerTest, NothingSpawnsWhileThePlayerIsNotSeen) {
    Start();
    Run(120, false);
    EXPECT_TRUE(spawner->spawned.empty());
    Run(2);
    // From here the shortest wait of 2.5 s runs. The 170 frames without the player last about 2.8
    // s, so the next spawn falls due while nobody is seen and is held back by isAwaitingPose.
    ASSERT_EQ(spawner->spawned.size(), 1u);
    // Due while away: spawned as soon as the player is back.
    Run(170, false);
    EXPECT_EQ(spawner->spawned.size(), 1u);
    EXPECT_TRUE(spawner->isAwaitingPose);
    Run(2);
    EXPECT_EQ(spawner->spawned.size(), 2u);
}

TEST_F(AttackerTest, AnInactiveBodyPointIsNeverAttacked) {
    spawner->timeUntilNextSpawnDelegate = {};
    for (auto& [key, node] : nodes) node->SetActive(key == Key::LeftKnee);
    Start({engine::Prefab{"T", {}}}, true, [] { return 0.1f; });
    Run(2);
    ASSERT_EQ(spawner->spawned.size(), 1u);
    EXPECT_EQ(spawner->spawned[0].key, Key::LeftKnee);
    Run(30);
    EXPECT_EQ(spawner->spawned.size(), 1u) << "no other shown body point";
    EXPECT_TRUE(spawner->isAwaitingPoseNodesAvailable);
    EXPECT_TRUE(test.log().Contains("Return early"));
    // No frame runs between this call and the check, so the waiting spawn has to happen inside the
    // return itself.
    spawner->ReturnPoseNodeKeyToAvailablePool(Key::LeftKnee);
    EXPECT_EQ(spawner->spawned.size(), 2u) << "a returned body point starts a spawn at once";
}

TEST_F(AttackerTest, AfterStopSpawnAReturnedBodyPointSpawnsNothing) {
    Start({engine::Prefab{"T", {}}}, true, [] { return 0.1f; });
    Run(2);
    ASSERT_EQ(spawner->spawned.size(), 1u);
    // Set by hand, since with this flag a returned body point would start a spawn at once.
    // StopSpawn has to win over it, also during the following second, which would hold about ten
    // waits of 0.1 s.
    spawner->isAwaitingPoseNodesAvailable = true;
    spawner->StopSpawn();
    spawner->ReturnPoseNodeKeyToAvailablePool(spawner->spawned[0].key);
    Run(60);
    EXPECT_EQ(spawner->spawned.size(), 1u);
}

TEST_F(AttackerTest, WithoutReplacementAThirdSpawnWaitsForATemplate) {
    Start({engine::Prefab{"A", {}}, engine::Prefab{"B", {}}}, false, [] { return 0.1f; });
    Run(30);
    ASSERT_EQ(spawner->spawned.size(), 2u);
    EXPECT_NE(spawner->spawned[0].templateIndex, spawner->spawned[1].templateIndex);
    EXPECT_TRUE(spawner->isAwaitingAttackerTemplateAvailable);
    // Ten body points less the two in use leave eight. A third one taken without a template to go
    // with it would make this seven.
    EXPECT_EQ(spawner->availableNodeLabels.size(), 8u) << "the body point chosen for the third stays free";
    spawner->ReturnAttackerTemplateIndexToAvailablePool(spawner->spawned[0].templateIndex);
    ASSERT_EQ(spawner->spawned.size(), 3u);
    // The returned template is the only free one, so the third spawn has no other index to draw.
    EXPECT_EQ(spawner->spawned[2].templateIndex, spawner->spawned[0].templateIndex);
}

TEST_F(AttackerTest, DetectionsReachTheLiveAttackersAndEndGameRemovesThem) {
    Start({engine::Prefab{"T", {}}}, true, [] { return 0.1f; });
    Run(20);
    ASSERT_GE(spawner->attackers.size(), 2u);
    Rocket* first = spawner->attackers[0].get();
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->detections, 0);
    spawner->EndGame();
    // One frame lets the destruction take effect, after which the references in attackers test
    // false. The raw pointer first must not be used from here on.
    test.RunFrames(1);
    for (const auto& attacker : spawner->attackers) EXPECT_FALSE(attacker);
    Run(1);  // destroyed attackers are skipped
}

}  // namespace
}  // namespace Fizzmoor::Common
