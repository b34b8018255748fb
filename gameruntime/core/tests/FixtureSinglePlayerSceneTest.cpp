/*
 * Plays the registered single-player scene from load to Ended and checks that running out of
 * hearts ended it and that the score, session, analytics event and thumbnail came out of it. The
 * services are global and set before the scene loads; the product and gateway doubles are also
 * kept in locals so that their records can be read at the end. The best-score query and the
 * thumbnail capturer belong to the core and can be replaced only once the scene is loaded, before
 * frames are run.
 */
#include "engine/core/SceneManager.h"
#include "gameruntime/core/ARGameCore.h"
#include "gameruntime/core/FixtureSinglePlayerScene.h"
#include "gameruntime/core/HealthController.h"
#include "gameruntime/core/tests/CoreRig.h"
#include "gameruntime/ui/ScoreController.h"
#include "media/testing/RecordingThumbnailCapturer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {
namespace {

TEST(FixtureSinglePlayerSceneTest, RunsAWholeGameByNameToEnded) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("jh-fixture-ar-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        engine::PreferenceStore prefs(folder / "prefs.sqlite");
        PlayerPrefsStore::UseStore(&prefs);
        auto product = std::make_shared<platform::RecordingProductAnalytics>();
        platform::IProductAnalyticsService::SetCurrent(product);
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        AnalyticsManager::ResetState();
        auto gateway = std::make_shared<RecordingSessionGateway>();
        SessionGateway::SetCurrent(gateway);
        SessionFileManager::SetRootFolder(folder / "sessions");

        FixtureSinglePlayerScene::Register();
        FixtureSinglePlayerScene::Register();  // again: no change
        ASSERT_TRUE(engine::SceneManager::IsRegistered(FixtureSinglePlayerScene::kSceneName));
        {
            // The inner block destroys the engine and its scene while the services and the store
            // are still in place.
            engine::testing::TestEngine test;
            test.scenes().LoadScene(FixtureSinglePlayerScene::kSceneName).WaitForCompletion();
            auto* core = test.scenes().FindFirst<ARGameCore>(true);
            ASSERT_NE(core, nullptr);
            // No backend and no renderer in this test.
            core->bestScoreQuery = [](std::string) -> engine::Task<std::optional<float>> { co_return 10.0f; };
            // Added to the core's own object, so the capturer lives as long as the core that
            // points to it.
            auto& capturer = core->gameObject().AddComponent<RecordingThumbnailCapturer>();
            core->thumbnailCapturer = &capturer;
            // At most 1200 frames, which is 40 s of game time; running out of them fails the test
            // here.
            ASSERT_TRUE(test.RunUntil([&] { return core->state.Value() == ARGameCore::GameState::Ended; }, 40 * 30, 1.0 / 30.0));
            std::vector<std::string> order;
            for (const auto& line : test.log().Lines()) {
                if (line.message.rfind("State updated to ", 0) == 0) order.push_back(line.message);
            }
            // Unlike the party game, this core goes from Playing straight to Ending, with no
            // CountingDown between them.
            EXPECT_EQ(order, (std::vector<std::string>{"State updated to Initializing", "State updated to Setup",
                                                       "State updated to Playing", "State updated to Ending",
                                                       "State updated to Ended"}));
            auto* hud = test.scenes().FindFirst<ScoreController>(true);
            ASSERT_NE(hud, nullptr);
            // The exact score isn't pinned down, only that some points were made.
            EXPECT_GT(hud->score, 0) << "the jumping player scores while seen";
            EXPECT_EQ(hud->personalRecord, 10);
            auto* health = test.scenes().FindFirst<HealthController>(true);
            ASSERT_NE(health, nullptr);
            // A health of 0 tells this ending apart from one brought on by other means while
            // hearts were left.
            EXPECT_EQ(health->health, 0) << "the hearts ended the game";
            ASSERT_EQ(gateway->calls.size(), 1u) << "the one-score session was saved";
            std::vector<std::string> events;
            for (const auto& event : product->events()) events.push_back(event["event"]);
            // Asks only that the event was sent, not how often or in which place.
            EXPECT_NE(std::find(events.begin(), events.end(), "end_recording"), events.end());
            EXPECT_EQ(capturer.saves.size(), 1u) << "the session thumbnail is saved at the end";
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
