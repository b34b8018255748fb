/*
 * Checks the mini-game and metagame trackers together, on a real scene with a clock the tests
 * advance by hand. Each test drives the trackers as the party flows would, then reads the captured
 * product and attribution events or the log. The mini-game tracker is used through static calls
 * and its state outlives a test, whereas the metagame tracker is created anew in each test's
 * scene.
 */
#include "gameruntime/core/PartyMinigameAnalyticsTracker.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/testing/LandingServicesFixture.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

class PartyAnalyticsTrackersTest : public LandingServicesFixture {
protected:
    void SetUp() override {
        LandingServicesFixture::SetUp();
        // Clears what an earlier test may have left in the static tracker. The base SetUp runs
        // first because it provides the test engine used below.
        PartyMinigameAnalyticsTracker::ResetState();
        test->LoadScene([this](engine::Scene& scene) {
            // The scene owns the component; the fixture only borrows the pointer, which is good as
            // long as this scene stays loaded.
            tracker = &scene.CreateGameObject("Trackers").AddComponent<PartyMetagameAnalyticsTracker>();
        });
    }
    void TearDown() override {
        // Reset while the fixture's services still exist, before the base class takes them down.
        PartyMinigameAnalyticsTracker::ResetState();
        LandingServicesFixture::TearDown();
    }

    // Returns the keys in the order they were inserted, which ordered_json preserves, so a
    // comparison also catches fields that moved.
    static std::vector<std::string> Keys(const nlohmann::ordered_json& json) {
        std::vector<std::string> keys;
        for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
        return keys;
    }

    PartyMetagameAnalyticsTracker* tracker = nullptr;
};

// The first mini-game begins with no metagame record and gets Unknown; the second begins after a
// QuickMatch record exists. The kind is thus taken at each begin.
TEST_F(PartyAnalyticsTrackersTest, AMiniGameTakesTheRunningMetagameKindOrUnknown) {
    PartyMinigameAnalyticsTracker::TrackBeginMinigame(GameId::CopyCat);
    tracker->InitTrackingValuesForType(MetagameType::QuickMatch);
    PartyMinigameAnalyticsTracker::TrackBeginMinigame(GameId::DeroRuri);
    auto begins = Events("party_begin_minigame");
    ASSERT_EQ(begins.size(), 2u);
    // The whole object is compared, so an added or missing property fails here too. The flags are
    // real booleans in this event, while the metagame records send theirs as text.
    EXPECT_EQ(begins[0], (nlohmann::ordered_json{{"game_id", "CopyCat"},
                                                 {"metagame_type", "Unknown"},
                                                 {"is_apple_build", false},
                                                 {"is_mobile", true},
                                                 {"is_iOS", false}}));
    EXPECT_EQ(begins[1]["metagame_type"], "QuickMatch");
    ASSERT_TRUE(PartyMinigameAnalyticsTracker::activeValues());
    EXPECT_EQ(PartyMinigameAnalyticsTracker::activeValues()->gameId(), "DeroRuri") << "the second begin replaces the first";
}

TEST_F(PartyAnalyticsTrackersTest, TheEndSendsTheTrackedValuesAndTheActivationOnce) {
    tracker->InitTrackingValuesForType(MetagameType::Demo);
    PartyMinigameAnalyticsTracker::TrackBeginMinigame(GameId::CopyCat);
    // Each player needs a pose object of its own, even an empty one, for the frame to stand for
    // two detected players.
    auto player = [] {
        auto p = std::make_shared<Lumo::PlayerPose>();
        p->pose = std::make_shared<Lumo::Pose>();
        return p;
    };
    Lumo::PoseDetection two;
    two.playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{player(), player()};
    // A single detection is handed in, hence the count of "1" below.
    PartyMinigameAnalyticsTracker::HandlePoseDetected(two);
    // 300 steps of 0.1 s put the duration at 30 s, well inside the bucket expected below.
    test->RunFrames(300, 0.1);  // 30 s
    PartyMinigameAnalyticsTracker::TrackEndMinigame(false, 4, 2);
    auto ends = Events("party_end_minigame");
    ASSERT_EQ(ends.size(), 1u);
    // Pins the number of properties, so adding a field to the mini-game record means changing this
    // count.
    EXPECT_EQ(ends[0].size(), 23u);
    EXPECT_EQ(ends[0]["detectedFramesWithTwoPlayers"], "1");
    EXPECT_EQ(ends[0]["gameDuration"], "30");
    EXPECT_EQ(ends[0]["durationBucket"], "10s - 1min");
    EXPECT_EQ(ends[0]["metagameType"], "Demo");
    EXPECT_EQ(ends[0]["player1Score"], "4");
    // Ending releases the values, so a new game has to begin before another end can be sent.
    EXPECT_FALSE(PartyMinigameAnalyticsTracker::activeValues());
    EXPECT_EQ(attribution->events(), std::vector<std::string>{"ACTIVATION"});

    // A second full game in the same test shows that the activation is not repeated, although the
    // game itself ends normally.
    PartyMinigameAnalyticsTracker::TrackBeginMinigame(GameId::CopyCat);
    PartyMinigameAnalyticsTracker::TrackEndMinigame(false, 0, 0);
    EXPECT_EQ(attribution->events().size(), 1u) << "once per install";
}

// No mini-game has begun and no metagame record exists, so all four calls find nothing to work on.
// Each has to log its own error exactly once and send no event.
TEST_F(PartyAnalyticsTrackersTest, CallsOutOfOrderOnlyLog) {
    PartyMinigameAnalyticsTracker::TrackEndMinigame(true, 1, 1);
    PartyMinigameAnalyticsTracker::HandlePoseDetected(Lumo::PoseDetection{});
    tracker->TrackEndMetagameAndReset("back_button");
    tracker->TrackQuitMetagame(GameId::CopyCat);
    EXPECT_TRUE(product->events().empty());
    EXPECT_TRUE(attribution->events().empty());
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, PartyMinigameAnalyticsTracker::kNoValuesForEnd), 1);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, PartyMinigameAnalyticsTracker::kNoValuesForPose), 1);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, PartyMetagameAnalyticsTracker::kNoTrackerForEnd), 1);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, PartyMetagameAnalyticsTracker::kNoTrackerForQuit), 1);
}

TEST_F(PartyAnalyticsTrackersTest, BestOfNRecordInOrderWithCountsAndTies) {
    // Starting at a time other than zero makes startTime differ from the unset endTime, which the
    // negative duration below depends on.
    test->RunFrames(20, 0.1);  // the match starts at 2 s of game time
    tracker->InitTrackingValuesForType(MetagameType::QuickMatch).SetNumberOfRounds(5);
    tracker->TrackViewMetagame(MetagameType::QuickMatch);
    tracker->TrackStartMetagame(MetagameType::QuickMatch);
    auto start = Events("start_metagame").at(0);
    // metagame_type comes first because TrackStartMetagame sets it before it merges in the record,
    // whose own metagameType is a separate key.
    EXPECT_EQ(Keys(start), (std::vector<std::string>{"metagame_type", "metagameType", "setupStarted", "setupCompleted",
                                                     "player1RoundsWon", "player2RoundsWon", "totalRoundsPlayed",
                                                     "numberOfRounds", "gameEndedOn", "startTime", "endTime", "duration",
                                                     "durationBucket", "displaysConnected"}));
    EXPECT_EQ(start["metagame_type"], "QuickMatch");
    EXPECT_EQ(start["endTime"], "0");
    // The end time is still 0, so the duration is 0 - 2 = -2, and a negative value falls into the
    // lowest bucket.
    EXPECT_EQ(start["duration"], "-2");
    EXPECT_EQ(start["durationBucket"], "less than 10 seconds");
    EXPECT_EQ(start["numberOfRounds"], "5");
    // Viewing sends the kind alone, even though a record is already active.
    EXPECT_EQ(Events("view_metagame").at(0), (nlohmann::ordered_json{{"metagame_type", "QuickMatch"}}));

    tracker->SetSetupStarted();
    tracker->SetSetupCompleted();
    // Player one scores from the first and second calls, player two from the second and third,
    // which makes 2 and 2 over 3 rounds.
    tracker->SetRoundCompleted(0);
    tracker->SetRoundCompleted(2);  // a tie counts for both
    tracker->SetRoundCompleted(1);
    // 500 steps of 0.1 s move the clock from 2 s to 52 s, so the duration is 50.
    test->RunFrames(500, 0.1);
    tracker->TrackEndMetagameAndReset("metagameCompleted");
    auto end = Events("end_metagame").at(0);
    EXPECT_EQ(end["player1RoundsWon"], "2");
    EXPECT_EQ(end["player2RoundsWon"], "2");
    EXPECT_EQ(end["totalRoundsPlayed"], "3");
    EXPECT_EQ(end["setupStarted"], "True");
    EXPECT_EQ(end["duration"], "50");
    EXPECT_EQ(end["durationBucket"], "10s - 1min");
    EXPECT_EQ(end["gameEndedReason"], "metagameCompleted");
    EXPECT_EQ(tracker->metagameType(), MetagameType::Unknown);
    // The first end released the record, so this call only logs.
    tracker->TrackEndMetagameAndReset("metagameCompleted");
    EXPECT_EQ(Events("end_metagame").size(), 1u) << "a second end sends nothing";
}

TEST_F(PartyAnalyticsTrackersTest, QuittingNamesTheGameAndTheCollectionListsItsGames) {
    tracker->InitTrackingValuesForType(MetagameType::GameOfTheDay);
    // This record ignores the game passed on quitting, so there is no gameEndedOn key. The game is
    // named only in the reason, and the end time is stamped by the common end path.
    tracker->TrackQuitMetagame(GameId::GameOfTheDay);
    auto gotd = Events("end_metagame").at(0);
    EXPECT_EQ(Keys(gotd), (std::vector<std::string>{"metagameType", "startTime", "endTime", "duration", "gameEndedReason"}));
    EXPECT_EQ(gotd["gameEndedReason"], "user_quit_GameOfTheDay");

    tracker->InitTrackingValuesForType(MetagameType::QuickMatch);
    tracker->TrackQuitMetagame(GameId::CopyCat);
    // Events accumulate over the test, so each metagame's end is read at the next index: 0, 1,
    // then 2.
    EXPECT_EQ(Events("end_metagame").at(1)["gameEndedOn"], "CopyCat");
    EXPECT_EQ(Events("end_metagame").at(1)["gameEndedReason"], "user_quit_CopyCat");

    tracker->InitTrackingValuesForType(MetagameType::MiniGameCollection);
    tracker->InitTrackingValuesForType(MetagameType::Unknown);  // keeps the record
    // Two games are completed and one is quit between them; the lists keep the order of the calls
    // within each group.
    tracker->SetGamePlayed(GameId::CopyCat, false);
    tracker->SetGamePlayed(GameId::DeroRuri, true);
    tracker->SetGamePlayed(GameId::VadoZedo, false);
    tracker->TrackEndMetagameAndReset("back_button");
    auto collection = Events("end_metagame").at(2);
    // The id lists are sent as JSON arrays of names, while the counts derived from them are text
    // like the other values.
    EXPECT_EQ(collection["completedGameIds"], (nlohmann::ordered_json{"CopyCat", "VadoZedo"}));
    EXPECT_EQ(collection["quitGameIds"], (nlohmann::ordered_json{"DeroRuri"}));
    EXPECT_EQ(collection["gamesPlayedCompletely"], "2");
    EXPECT_EQ(collection["gamesQuit"], "1");
    EXPECT_EQ(collection["totalGamesStarted"], "3");
}

}  // namespace
}  // namespace Fizzmoor::Common
