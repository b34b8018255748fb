/*
 * Plays the registered turn-based scene and checks that its three turns, not the round timer,
 * bring the game to its end. A subscription to the core's state notes when Playing and Ending
 * begin, and the log gives the order of the turns. Services, store and folder are set up before
 * the engine starts and taken down after it, by the same nesting of blocks as in the other scene
 * tests.
 */
#include "engine/core/SceneManager.h"
#include "gameruntime/core/FixtureMiniGameScene.h"
#include "gameruntime/core/FixtureTurnBasedScene.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/PartyGameUIManager.h"
#include "gameruntime/core/TurnBasedMinigameController.h"
#include "gameruntime/core/tests/CoreRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {
namespace {

TEST(FixtureTurnBasedSceneTest, TheTurnsRunAWholeGameToEndedBeforeItsTimer) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("jh-turns-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        engine::PreferenceStore prefs(folder / "prefs.sqlite");
        PlayerPrefsStore::UseStore(&prefs);
        platform::IProductAnalyticsService::SetCurrent(std::make_shared<platform::RecordingProductAnalytics>());
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        AnalyticsManager::ResetState();
        SessionGateway::SetCurrent(std::make_shared<RecordingSessionGateway>());
        SessionFileManager::SetRootFolder(folder / "sessions");
        FixtureTurnBasedScene::Register();
        {
            engine::testing::TestEngine test;
            test.scenes().LoadScene(FixtureTurnBasedScene::kSceneName).WaitForCompletion();
            auto* core = test.scenes().FindFirst<PartyGameCore>(true);
            auto* ui = test.scenes().FindFirst<PartyGameUIManager>(true);
            auto* turns = test.scenes().FindFirst<TurnBasedMinigameController>(true);
            ASSERT_NE(core, nullptr);
            ASSERT_NE(ui, nullptr);
            ASSERT_NE(turns, nullptr);
            int exits = 0;
            ui->onExitGame.Subscribe([&](const EmptyMessage&) { ++exits; });
            // With -1 in both, a run that reaches neither state gives a difference of 0 and fails
            // the check on 15 s.
            double playing = -1.0, ending = -1.0;
            // Game time is noted when each state is published, because the loop below sees the
            // state only between frames. The token ends the subscription with the core.
            core->state.Subscribe([&](const GameState& state) {
                if (state == GameState::Playing) playing = engine::Time::time();
                if (state == GameState::Ending) ending = engine::Time::time();
            }).AddTo(core->destroyCancellationToken());
            ASSERT_TRUE(test.RunUntil([&] { return core->state.Value() == GameState::Ended; }, 40 * 30, 1.0 / 30.0));
            EXPECT_EQ(exits, 1);
            // A 1 s start delay, three 4 s turns and two 1 s pauses: well before the 20 s timer.
            EXPECT_NEAR(ending - playing, 15.0, 0.1);
            std::vector<std::string> order;
            for (const auto& line : test.log().Lines()) {
                // 31 is the length of the prefix, so what is left is the name of the turn; change
                // both together.
                if (line.message.rfind("FixtureTurnBasedScene: turn of ", 0) == 0) order.push_back(line.message.substr(31));
            }
            // The last turn belongs to both players, so the list has three entries and not just
            // one for each player.
            EXPECT_EQ(order, (std::vector<std::string>{"PlayerOneTurn", "PlayerTwoTurn", "both players"}));
            EXPECT_EQ(test.unobservedFailures(), 0);
        }
        AnalyticsManager::ResetState();
        SessionGateway::SetCurrent(nullptr);
        SessionFileManager::SetRootFolder(std::nullopt);
        PlayerPrefsStore::UseStore(nullptr);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
