/*
 * Plays the fixture scene headlessly on fixed frame steps and checks the bus events against the
 * scores they lead to. Load builds the scene, then subscribes a tally to the core's event channel,
 * so the events are counted independently of the handlers that award points. The tests step the
 * engine until the core reaches Ended, then compare the tally, both score controllers and the
 * balloons left in the scene. Load must come before Score or Balloons, because both search the
 * loaded scene.
 */
#include "buildingblocks/fixturescene/BuildingBlocksFixtureScene.h"

#include "buildingblocks/events/RBEventHandler.h"
#include "buildingblocks/events/RBEventTrigger.h"
#include "buildingblocks/spawning/SpawnManager.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// 2400 frames of 1/60 s give 40 s of play, twice the default 20 s game, which leaves room for the
// phases around it.
constexpr int kMaxFrames = 60 * 40;
// Of the race recording over the manual clock.
constexpr std::array<int, 2> kExpectedScores{335, 215};

// Index 0 or 1 is the player; whileNotPlaying is shared by both and counts events published in a
// phase where the bus should be closed.
struct Tally {
    std::array<int, 2> red{};
    std::array<int, 2> gold{};
    std::array<int, 2> streaks{};
    std::array<int, 2> launches{};
    int whileNotPlaying = 0;
};

class FixtureSceneTest : public ::testing::Test {
protected:
    // The physics settings are static and outlive a scene, so they are reset on both sides of a
    // test to keep one test's values out of the next.
    FixtureSceneTest() { engine::Physics2D::ResetSettings(); }
    ~FixtureSceneTest() override { engine::Physics2D::ResetSettings(); }

    // Builds the scene on the given pose file and starts tallying; gameSeconds keeps its default
    // of 20.
    PartyGameCore& Load(const std::string& poses) {
        BuildingBlocksFixtureSettings settings;
        settings.input.posesFile = poses;
        engine.LoadScene([settings](engine::Scene& scene) { BuildingBlocksFixtureScene::Build(scene, settings); });
        PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
        EXPECT_NE(core, nullptr);
        // Every event of the bus, tallied the moment it is published.
        core->gameEventChannel->gameEventChannel.Subscribe(
            [this, core](const std::shared_ptr<RBEvent>& e) {
                const GameState state = core->state.Value();
                // The state is read while the event is being delivered. In Ending, "OnGameEnding"
                // alone is accepted, since the bus closes after it.
                const bool playing = state == GameState::Playing || state == GameState::CountingDown ||
                                     (state == GameState::Ending && e->eventId == "OnGameEnding");
                if (!playing) ++tally.whileNotPlaying;
                for (int p = 0; p < 2; ++p) {
                    if (e->eventId == BuildingBlocksFixtureScene::LaunchEvent(p)) ++tally.launches[p];
                    if (e->eventId == BuildingBlocksFixtureScene::StreakEvent(p)) ++tally.streaks[p];
                    // Launch and streak ids are settled above, so what goes on from here is a pop
                    // of player p.
                    if (e->eventId != BuildingBlocksFixtureScene::PopEvent(p)) continue;
                    const auto& labels = e->emitterObjectLabels;
                    // A pop carries its balloon's labels: Second marks gold, and a balloon without
                    // it counts as red.
                    if (std::find(labels.begin(), labels.end(), ObjectLabel::Key::Second) != labels.end()) {
                        ++tally.gold[p];
                    } else {
                        ++tally.red[p];
                    }
                }
            },
            lifetime.Token());
        return *core;
    }

    int Score(int side) {
        auto* session = engine.scenes().FindFirst<BazaarPartyGameSessionController>(false);
        return session->GetScoreController(side)->score();
    }

    // Counts live balloons of both players by their pop triggers; launch triggers have no "Pop" in
    // their event id. A balloon already marked for destruction can still be found, so it is
    // skipped.
    int Balloons() {
        int live = 0;
        for (RBEventTrigger* trigger : engine.scenes().FindAll<RBEventTrigger>(true)) {
            if (trigger->gameEvent->eventId.find("Pop") != std::string::npos && !trigger->gameObject().IsDestroying()) {
                ++live;
            }
        }
        return live;
    }

    engine::testing::TestEngine engine;
    engine::CancellationSource lifetime;
    Tally tally;
};

// The name is spelled out instead of taken from kSceneName, so a change to the constant fails
// here.
TEST_F(FixtureSceneTest, RegistersUnderItsSceneName) {
    BuildingBlocksFixtureScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("BuildingBlocksFixture"));
}

// The whole scene on the race recording: player one raises their hands three times while player
// two raises them twice, so player one launches and pops more balloons.
TEST_F(FixtureSceneTest, RaisedHandsLaunchBalloonsPopsScoreAndTheGameEnds) {
    PartyGameCore& core = Load(BuildingBlocksFixtureScene::RaceRecordingPath());
    int mostBalloons = 0;
    // The stop condition also samples the balloon count, so mostBalloons is the peak over the
    // whole run and not the count at the end.
    ASSERT_TRUE(engine.RunUntil(
        [&] {
            mostBalloons = std::max(mostBalloons, Balloons());
            return core.state.Value() == GameState::Ended;
        },
        kMaxFrames, kFrame));
    for (const char* state : {"Setup", "Playing", "CountingDown", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    std::cout << "  [game] launches " << tally.launches[0] << "/" << tally.launches[1] << ", red " << tally.red[0]
              << "/" << tally.red[1] << ", gold " << tally.gold[0] << "/" << tally.gold[1] << ", streaks "
              << tally.streaks[0] << "/" << tally.streaks[1] << ", scores " << Score(0) << " - " << Score(1) << "\n";

    EXPECT_EQ(tally.whileNotPlaying, 0) << "nothing publishes while the bus is closed";
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_GT(tally.launches[p], 0);
        EXPECT_GT(tally.red[p], 0);
        EXPECT_GT(tally.gold[p], 0);
        const int pops = tally.red[p] + tally.gold[p];
        // Integer division drops an unfinished streak: 11 pops give 3 streaks, and the last 2 pops
        // earn no bonus.
        EXPECT_EQ(tally.streaks[p], pops / BuildingBlocksFixtureScene::kStreakEvery);
        EXPECT_EQ(Score(p), tally.red[p] * BuildingBlocksFixtureScene::kRedPoints +
                                tally.gold[p] * BuildingBlocksFixtureScene::kGoldPoints +
                                tally.streaks[p] * BuildingBlocksFixtureScene::kStreakPoints)
            << "every point came through a handler";
        // Red and gold alternate, starting with red.
        EXPECT_GE(tally.red[p], tally.gold[p]);
        // With strict alternation from red the difference is 0 after an even number of pops and 1
        // after an odd one, such as 6 red and 5 gold.
        EXPECT_LE(tally.red[p] - tally.gold[p], 1);
    }
    EXPECT_GT(Score(0), Score(1)) << "the faster player wins";
    // 335 is 11 pops: 6 red (60), 5 gold (125) and 3 streaks (150). Player two's 215 is 7 pops: 4
    // red (40), 3 gold (75) and 2 streaks (100). A change to the points, the streak length or the
    // recording moves both totals.
    EXPECT_EQ(Score(0), kExpectedScores[0]);
    EXPECT_EQ(Score(1), kExpectedScores[1]);
    EXPECT_TRUE(engine.log().Contains(fmt::format("BuildingBlocksFixture: game over, {} to {}", Score(0), Score(1))));
    EXPECT_GT(mostBalloons, 0);
    // The limit is for both players together.
    EXPECT_LE(mostBalloons, 4);
    EXPECT_EQ(Balloons(), 0) << "nothing spawned outlives the game";
}

// Bad input: nobody is ever seen; nothing is launched or scored, and the game still ends.
TEST_F(FixtureSceneTest, AGameWithNobodySeenEndsWithoutPoints) {
    // A path is given on purpose: with no input set at all, the bundled recording would play and
    // points would be scored.
    PartyGameCore& core = Load("assets/poses/no-such-recording.json");
    ASSERT_TRUE(engine.RunUntil([&] { return core.state.Value() == GameState::Ended; }, kMaxFrames, kFrame));
    EXPECT_EQ(tally.launches[0] + tally.launches[1], 0);
    EXPECT_EQ(Score(0), 0);
    EXPECT_EQ(Score(1), 0);
    EXPECT_EQ(Balloons(), 0) << "the first balloons of the start are cleared at the end";
}

}  // namespace
}  // namespace Fizzmoor::Common
