/*
 * Plays the registered mini-game scene from load to Ended and checks its order of states, its exit
 * message and its total score. The global services are set by hand, as the scene is loaded by name
 * and not built by a CoreRig; CoreRig.h serves for the headers it brings. Nested blocks fix the
 * teardown order: the engine, the global services, the preference store and then the folder.
 */
#include "engine/core/SceneManager.h"
#include "gameruntime/core/FixtureMiniGameScene.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/PartyGameUIManager.h"
#include "gameruntime/core/tests/CoreRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {
namespace {

TEST(FixtureMiniGameSceneTest, RunsAWholeGameByName) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("jh-fixture-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        // Lives on the stack of this block, so its file is closed before the folder is removed.
        // UseStore(nullptr) below has to come before the block ends.
        engine::PreferenceStore prefs(folder / "prefs.sqlite");
        PlayerPrefsStore::UseStore(&prefs);
        platform::IProductAnalyticsService::SetCurrent(std::make_shared<platform::RecordingProductAnalytics>());
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        AnalyticsManager::ResetState();
        SessionGateway::SetCurrent(std::make_shared<RecordingSessionGateway>());
        SessionFileManager::SetRootFolder(folder / "sessions");

        FixtureMiniGameScene::Register();
        FixtureMiniGameScene::Register();  // again: no change
        ASSERT_TRUE(engine::SceneManager::IsRegistered(FixtureMiniGameScene::kSceneName));
        {
            engine::testing::TestEngine test;
            int exits = 0;
            // Waits for the load to finish, since the objects looked up next exist only after it.
            test.scenes().LoadScene(FixtureMiniGameScene::kSceneName).WaitForCompletion();
            auto* core = test.scenes().FindFirst<PartyGameCore>(true);
            auto* ui = test.scenes().FindFirst<PartyGameUIManager>(true);
            ASSERT_NE(core, nullptr);
            ASSERT_NE(ui, nullptr);
            // Subscribed before the first stepped frame, so an exit during the game is counted.
            ui->onExitGame.Subscribe([&](const EmptyMessage&) { ++exits; });
            // 40 s of frames at 30 per second, as a headless run does.
            ASSERT_TRUE(test.RunUntil([&] { return core->state.Value() == GameState::Ended; }, 40 * 30, 1.0 / 30.0));
            EXPECT_EQ(exits, 1);
            EXPECT_EQ(core->leftPlayerTotalScore + core->rightPlayerTotalScore, 2) << "a tie: one point each";
            std::vector<std::string> order;
            // Reading the log afterwards also catches states logged during the load, before a test
            // could subscribe. rfind with position 0 tries the start of the text only, so it works
            // as a prefix test.
            for (const auto& line : test.log().Lines()) {
                if (line.message.rfind(PartyGameUIManager::kStateLogPrefix, 0) == 0) order.push_back(line.message);
            }
            // The whole list is compared, so a skipped, repeated or swapped state fails the test.
            EXPECT_EQ(order, (std::vector<std::string>{"State updated to Initializing", "State updated to Setup", "State updated to Playing",
                                                       "State updated to CountingDown", "State updated to Ending",
                                                       "State updated to Ended"}));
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
