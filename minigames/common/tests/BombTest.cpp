/*
 * Checks how a bomb's hits become points, which pop scores a blast shows for each player, and when
 * a bomb may respawn. The blast tests go through Build, which loads a scene with a points
 * controller, the targets and the bomb, and then call RaycastAndShowScore and compare its returned
 * hits with the pop scores found in the scene. The respawn test builds its own scene and sets the
 * game state by hand, counting the trigger's calls.
 */
#include "minigames/common/Bomb.h"
#include "minigames/common/BombRespawnFilter.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/ui/PopScore.h"
#include "minigames/common/SynthTones.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Fizzmoor::Common {
namespace {

constexpr double kBombFrame = 1.0 / 60.0;

// Hits take the levels in order: two hits give 10 + 20 = 30. Five hits on three levels stop at the
// sum of all three, 60, and an empty list gives 0.
TEST(BombPointsTest, SumsTheFirstPointLevels) {
    const std::vector<int32_t> levels{10, 20, 30};
    EXPECT_EQ(Bomb::PointsForHits(levels, 0), 0);
    EXPECT_EQ(Bomb::PointsForHits(levels, 2), 30);
    EXPECT_EQ(Bomb::PointsForHits(levels, 5), 60);
    EXPECT_EQ(Bomb::PointsForHits({}, 2), 0);
}

// A bomb at (0, 1) with a blast radius of 2, and the players' colliders placed per case.
class BombTest : public ::testing::Test {
protected:
    BombTest() { engine::Physics2D::ResetSettings(); }
    ~BombTest() override { engine::Physics2D::ResetSettings(); }

    // The layer comes last and has a default, so a case names it only when the target should sit
    // outside the blast layer.
    struct Target {
        const char* tag;
        glm::vec2 at;
        const char* layer = Bomb::kBlastLayer;
    };

    // Can be called repeatedly in one test. The points and bomb pointers are replaced each time,
    // so none may be kept from an earlier call.
    void Build(const std::vector<Target>& targets) {
        engine.LoadScene([&](engine::Scene& scene) {
            points = &scene.CreateGameObject("Points").AddComponent<PointsScoreController>();
            points->pointLevels = {10, 20, 30, 40};
            for (const Target& target : targets) {
                auto& object = scene.CreateGameObject(target.tag);
                object.SetTag(target.tag);
                object.SetLayer(engine::LayerMask::NameToLayer(target.layer));
                object.transform().SetPosition({target.at.x, target.at.y, 0.0f});
                object.AddComponent<engine::CircleCollider2D>().SetRadius(0.25f);
            }
            auto& object = scene.CreateGameObject("Bomb");
            object.transform().SetPosition({0.0f, 1.0f, 0.0f});
            // The circle's radius is the reach of the blast. A target at (5, 1) lies 5 from the
            // centre, well beyond 2 plus the target's own 0.25.
            object.AddComponent<engine::CircleCollider2D>().SetRadius(2.0f);
            bomb = &object.AddComponent<Bomb>();
            bomb->pointsScoreController = points;
            bomb->popScoreTemplate = engine::Prefab{"Pop", [](engine::GameObject& root) {
                // The long animation keeps a pop score in the scene until Pops has read it.
                root.AddComponent<PopScore>().animationDuration = 100.0f;
            }};
        });
        engine.RunFrames(2, kBombFrame);
    }

    // (x, score) of every pop score, left to right.
    std::vector<std::pair<float, int>> Pops() const {
        std::vector<std::pair<float, int>> out;
        // The search covers the whole scene, so pop scores surviving from an earlier case would
        // show up here and fail the comparison.
        for (PopScore* pop : engine::FindObjectsOfType<PopScore>()) out.emplace_back(pop->transform().position().x, pop->score);
        // The search promises no useful order. Pairs sort by x first and then by score, which
        // makes the result comparable with the expected list.
        std::sort(out.begin(), out.end());
        return out;
    }

    engine::testing::TestEngine engine;
    PointsScoreController* points = nullptr;
    Bomb* bomb = nullptr;
};

TEST_F(BombTest, ShowsEachHitPlayersBlastScore) {
    using Shown = std::vector<std::pair<float, int>>;
    struct Case {
        const char* name;
        std::vector<Target> targets;
        Shown expected;
        // The hit counts default to zero, so the cases without a hit can leave them out.
        size_t playerOneHits = 0;
        size_t playerTwoHits = 0;
    };
    // Each player's hits are summed separately from the first level. In the case with both
    // players, one hit gives player one 10 at x -2, and two hits give player two 10 + 20 = 30 at x
    // 2. A player who scores alone has the pop score at the bomb's own x, 0.
    const Case cases[] = {
        {"two player-one hits", {{"Player1", {1, 1}}, {"Player1", {-1, 0}}}, Shown{{0.0f, 30}}, 2, 0},
        {"one player-two hit", {{"Player2", {0, 2}}}, Shown{{0.0f, 10}}, 0, 1},
        {"both players", {{"Player1", {1, 1}}, {"Player2", {-1, 1}}, {"Player2", {0, 0}}}, Shown{{-2.0f, 10}, {2.0f, 30}}, 1, 2},
        {"out of the blast", {{"Player1", {5, 1}}}, Shown{}},
        {"not on the blast layer", {{"Player1", {1, 1}, "Default"}}, Shown{}},
        {"untagged", {{"Untagged", {1, 1}}}, Shown{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.targets);
        const Bomb::BlastHits hits = bomb->RaycastAndShowScore();
        EXPECT_EQ(Pops(), c.expected);
        EXPECT_EQ(hits.playerOne.size(), c.playerOneHits);
        EXPECT_EQ(hits.playerTwo.size(), c.playerTwoHits);
        // The counts alone would not notice the two lists being swapped when both players have the
        // same number of hits, so the tags are checked too.
        for (engine::Collider2D* hit : hits.playerOne) EXPECT_TRUE(hit->gameObject().CompareTag("Player1"));
        for (engine::Collider2D* hit : hits.playerTwo) EXPECT_TRUE(hit->gameObject().CompareTag("Player2"));
        EXPECT_EQ(points->score->value(), 0) << "the blast itself adds no points";
    }
}

TEST(BombRespawnFilterTest, RespawnsOnlyWhileTheGameIsActiveAndMutesTheBomb) {
    engine::testing::TestEngine engine;
    PartyGameCore* core = nullptr;
    BombRespawnFilter* filter = nullptr;
    engine::AudioSource* fuse = nullptr;
    int respawns = 0;
    engine.LoadScene([&](engine::Scene& scene) {
        core = &scene.CreateGameObject("PartyGameCore").AddComponent<PartyGameCore>();
        auto activity = std::make_shared<ActivityBase>();
        activity->enableTimeLimit = false;
        core->activity = activity;
        auto& object = scene.CreateGameObject("Respawn");
        fuse = &object.AddComponent<engine::AudioSource>();
        fuse->SetClip(SynthTones::Hit());
        // A looping clip does not end by itself, so silence at the end of the test has to come
        // from MuteBombAudio.
        fuse->SetLoop(true);
        filter = &object.AddComponent<BombRespawnFilter>();
        filter->gameCore = core;
        filter->bombSounds = {fuse};
        filter->triggerRespawn.Add([&] { ++respawns; });
    });
    engine.RunFrames(1, kBombFrame);
    // The numbers are running totals, not calls per step: Playing and CountingDown each add one,
    // while Setup and Ending leave the total as it was.
    const std::pair<GameState, int> steps[] = {
        {GameState::Setup, 0}, {GameState::Playing, 1}, {GameState::CountingDown, 2}, {GameState::Ending, 2}};
    for (const auto& [state, expected] : steps) {
        core->state = state;
        filter->RespawnIfNeeded();
        EXPECT_EQ(respawns, expected) << static_cast<int>(state);
    }
    fuse->Play();
    // Without this precondition the final check would pass even if the sound had never started.
    ASSERT_TRUE(fuse->isPlaying());
    filter->MuteBombAudio();
    EXPECT_FALSE(fuse->isPlaying());
}

}  // namespace
}  // namespace Fizzmoor::Common
