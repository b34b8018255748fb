/*
 * Checks which analytics events a session produces and when, by running the session controller,
 * tracker, timer and metrics against recording services. CreateSession should send start_recording
 * and begin the stamped game_play_stats; EndSession should send end_recording and then the
 * end_of_game stats. The tests move time with RunSeconds, so each can end its session at a chosen
 * point between two stamps. The events are then read back from product, through Sent for their
 * order and Last for their contents.
 */
#include "gameruntime/sessions/SessionAnalyticsTracker.h"

#include "foundation/analytics/AnalyticsManager.h"
#include "gameruntime/sessions/tests/SessionFixture.h"
#include "platform/analytics/IAttributionService.h"
#include "platform/analytics/IEngagementService.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

// The party session controller with a tracker that knows RezOzovida, its session timer and a
// metrics tracker, analytics recorded, on a clock of quarter-second frames.
class SessionAnalyticsTrackerTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The recording services take over before the manager is reset and before the scene
        // exists, so the events of a test land in product.
        platform::IProductAnalyticsService::SetCurrent(product);
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        AnalyticsManager::ResetState();
        AnalyticsManager::SetCurrentUserIdSource([] { return std::optional<std::string>("user-22"); });
        game->id = GameId::RezOzovida;
        BuildScene();
        engine.RunFrames(1, 0.25);
    }

    void TearDown() override {
        AnalyticsManager::SetCurrentUserIdSource({});
        AnalyticsManager::ResetState();
        SessionFixture::TearDown();
    }

    void Decorate(engine::Scene& scene, engine::GameObject& root) override {
        engine::GameObject& object = scene.CreateGameObject("SessionAnalyticsTracker");
        tracker = &object.AddComponent<SessionAnalyticsTracker>();
        timer = &object.AddComponent<SessionTimer>();
        metrics = &object.AddComponent<MetricsTracker>();
        tracker->sessionTimer = timer;
        tracker->metricsTracker = metrics;
        tracker->gamesToTrack = {game};
        // BuildScene adds the session controller to root before it calls Decorate, so it can be
        // found here.
        tracker->sessionController = root.GetComponent<BazaarPartyGameSessionController>();
    }

    // Turns seconds into quarter-second frames, rounded to the nearest: 25 s is 100 frames and 1.5
    // s is 6. Multiples of 0.25 are hit exactly.
    void RunSeconds(double seconds) { engine.RunFrames(static_cast<int>(seconds * 4 + 0.5), 0.25); }

    // "name" or "game_play_stats@stamp" for every event the tracker sends, in order.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& record : product->events()) {
            const std::string name = record["event"];
            // Other events in the recording are left out, so they do not disturb the expected
            // order.
            if (name == "game_play_stats") {
                out.push_back(name + "@" + record["properties"]["game_play_time_stamp"].get<std::string>());
            } else if (name == "start_recording" || name == "end_recording") {
                out.push_back(name);
            }
        }
        return out;
    }

    // Later matches overwrite earlier ones, so this gives the properties of the newest event of
    // that name, or null JSON if there was none.
    nlohmann::ordered_json Last(const std::string& name) const {
        nlohmann::ordered_json found;
        for (const auto& record : product->events())
            if (record["event"] == name) found = record["properties"];
        return found;
    }

    std::shared_ptr<platform::RecordingProductAnalytics> product = std::make_shared<platform::RecordingProductAnalytics>();
    std::shared_ptr<ActivityBase> game = std::make_shared<ActivityBase>();
    SessionAnalyticsTracker* tracker = nullptr;
    SessionTimer* timer = nullptr;
    MetricsTracker* metrics = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(SessionAnalyticsTrackerTest, ATwentyFiveSecondSessionSendsItsStampsInOrder) {
    auto session = controller->CreateSession(*game);
    EXPECT_TRUE(metrics->isTracking);
    EXPECT_TRUE(timer->isRunning);
    // Set by hand to be recognised in the stats; min_rendering_fps is left alone and is reported
    // as -1.
    metrics->averageDetectionFPS = 27;
    RunSeconds(25);
    controller->EndSession(session, true, false);
    EXPECT_EQ(Sent(), (Names{"start_recording", "game_play_stats@2s", "game_play_stats@10s", "game_play_stats@20s",
                             "end_recording", "game_play_stats@end_of_game"}));
    EXPECT_FALSE(metrics->isTracking);
    EXPECT_FALSE(timer->isRunning);

    const auto stats = Last("game_play_stats");
    EXPECT_EQ(stats["local_id"], session->localId);
    EXPECT_EQ(stats["user_id"], "user-22");
    EXPECT_EQ(stats["avg_detection_fps"], 27);
    EXPECT_EQ(stats["min_rendering_fps"], -1);
    const auto end = Last("end_recording");
    EXPECT_EQ(end["duration"], 25);
    EXPECT_EQ(end["ended_completely"], true);
    EXPECT_EQ(end["is_restart"], false);

    // Fifteen more seconds are longer than the ten-second period, so a routine that outlived its
    // session would show up as a seventh event.
    RunSeconds(15);
    EXPECT_EQ(Sent().size(), 6u) << "nothing after the end";
}

// The session ends at 1.5 s, before the first stamp is due, and the 12 s that follow would reveal
// one that was still pending.
TEST_F(SessionAnalyticsTrackerTest, ASessionEndedWithinTwoSecondsSendsOnlyTheEndOfGameStats) {
    auto session = controller->CreateSession(*game);
    RunSeconds(1.5);
    controller->EndSession(session, false, true);
    RunSeconds(12);
    EXPECT_EQ(Sent(), (Names{"start_recording", "end_recording", "game_play_stats@end_of_game"}));
    EXPECT_EQ(Last("end_recording")["is_restart"], true);
}

// Switching off the periodic stats also keeps the metrics tracker from starting, while the stats
// at the end do not depend on it.
TEST_F(SessionAnalyticsTrackerTest, WithoutPeriodicStatsTheEndOfGameStatsStillGoOut) {
    tracker->enableTrackGameplayStatsPeriodically = false;
    auto session = controller->CreateSession(*game);
    EXPECT_FALSE(metrics->isTracking);
    RunSeconds(12);
    controller->EndSession(session, true, false);
    EXPECT_EQ(Sent(), (Names{"start_recording", "end_recording", "game_play_stats@end_of_game"}));
}

// The tracker holds only the RezOzovida activity, so a NailedIt session finds no match. The
// session itself is still created and ended.
TEST_F(SessionAnalyticsTrackerTest, AnUnknownGameIsLoggedAndNothingIsSent) {
    ActivityBase other;
    other.id = GameId::NailedIt;
    auto session = controller->CreateSession(other);
    RunSeconds(3);
    controller->EndSession(session, true, false);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(engine.log().Count("Unable to find activity by ID NailedIt."), 2) << "at the start and at the end";
    EXPECT_FALSE(metrics->isTracking);
}

// A routine belongs to its session: a new session's stamps start again, the old one's stop. The
// 10-second period runs after the 2-second stamp.
TEST_F(SessionAnalyticsTrackerTest, ARestartedSessionGetsItsOwnStamps) {
    auto first = controller->CreateSession(*game);
    RunSeconds(3);
    controller->EndSession(first, false, true);
    auto second = controller->CreateSession(*game);
    // Thirteen seconds cover the 10s stamp even when its ten seconds count from the 2s one, which
    // makes it due at 12 s, and stop well short of 20s.
    RunSeconds(13);
    controller->EndSession(second, true, false);
    std::vector<std::string> secondStamps;
    for (const auto& record : product->events()) {
        if (record["event"] == "game_play_stats" && record["properties"]["local_id"] == second->localId) {
            secondStamps.push_back(record["properties"]["game_play_time_stamp"]);
        }
    }
    EXPECT_EQ(secondStamps, (Names{"2s", "10s", "end_of_game"}));
    EXPECT_EQ(Sent().size(), 9u) << "first: start, 2s, end, end_of_game; second: start, 2s, 10s, end, end_of_game";
}

}  // namespace
}  // namespace Fizzmoor::Common
