/*
 * Exercises the life of a session on the two-player scene: creating it sets an id, a start time
 * and the video flag, and ending it locks both sides, shows the result, fills the record and hands
 * it to the gateway. Listeners are attached before the call under test. Saving depends on two
 * switches, which SetSaving sets together and the table-driven tests set apart. The looping tests
 * that end a session rebuild the scene for each case, so that locked scores do not carry over.
 */
#include "SessionFixture.h"

#include "foundation/analytics/ActivityBase.h"

#include <regex>
#include <set>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

// Ticks from 0001-01-01 to the Unix epoch.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

class SessionControllerTest : public SessionFixture {
protected:
    ActivityBase Game(GameId id = GameId::RezOzovida) {
        ActivityBase activity;
        activity.id = id;
        return activity;
    }
};

TEST_F(SessionControllerTest, CreateSessionMakesALocalIdLogsAndAnnounces) {
    BuildScene();
    std::vector<std::shared_ptr<Session>> announced;
    controller->sessionCreated.Subscribe(
        [&announced](const SessionController::SessionCreatedEvent& e) { announced.push_back(e.session); },
        controller->destroyCancellationToken());

    auto session = controller->CreateSession(Game());
    ASSERT_TRUE(session);
    EXPECT_TRUE(std::regex_match(session->localId, std::regex("local_[A-Za-z0-9]{10}"))) << session->localId;
    EXPECT_EQ(session->gameId, GameId::RezOzovida);
    // A tick is 100 ns, so a second is 10,000,000 ticks: the expected start is
    // 621,355,968,000,000,000 + 1,800,000,000 * 10,000,000 = 639,355,968,000,000,000.
    EXPECT_EQ(session->startTime.UtcTicks(), kUnixEpochTicks + static_cast<int64_t>(kNow) * 10'000'000);
    EXPECT_EQ(engine.log().Count("SessionController: create session, game Id = RezOzovida, local Id = " +
                                 session->localId),
              1);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], session);

    std::set<std::string> ids;
    // The fixture's clock stands still during the loop, so the ids have to differ by something
    // other than AppClock's time.
    for (int i = 0; i < 200; ++i) ids.insert(controller->CreateSession(Game())->localId);
    EXPECT_EQ(ids.size(), 200u) << "local ids do not repeat";
}

TEST_F(SessionControllerTest, HasVideoOnlyWhenRecordingAndSavingAreBothOn) {
    BuildScene();
    struct Case {
        bool globalSwitch;
        bool preference;
        bool recording;
        bool hasVideo;
    };
    // Only the row with all three on gives video; each of the next three rows turns off exactly
    // one of them.
    const Case cases[] = {
        {true, true, true, true},   {true, true, false, false},  {true, false, true, false},
        {false, true, true, false}, {false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "switch " << c.globalSwitch << " preference " << c.preference
                                          << " recording " << c.recording);
        GlobalConfig::enableSessionSaving = c.globalSwitch;
        PlayerPrefsStore::SetSaveSession(c.preference);
        EXPECT_EQ(controller->CreateSession(Game(), c.recording)->hasVideo, c.hasVideo);
    }
    SetSaving(true);
    EXPECT_FALSE(controller->CreateSession(Game())->hasVideo) << "callers that say nothing record nothing";
}

TEST_F(SessionControllerTest, ScoreChangedRelaysEitherSide) {
    BuildScene();
    int changes = 0;
    controller->scoreChanged.Add([&changes] { ++changes; });
    left->SetScore(Points(0, 1), true);
    right->UpdateScore(Points(1, 2));
    // The relay listens to the side's event itself, so invoking it by hand with no change in score
    // counts as well.
    left->scoreUpdated.Invoke(0, 0);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(controller->GetScoreController(0), left);
    EXPECT_EQ(controller->GetScoreController(1), right);
    // An index past the two sides is not an error: 5 gives the right side, just as 1 does.
    EXPECT_EQ(controller->GetScoreController(5), right);
}

TEST_F(SessionControllerTest, CountdownIsShownWhenSet) {
    BuildScene();
    EXPECT_FALSE(countdown->gameObject().activeSelf());
    controller->ShowCountdown();
    EXPECT_TRUE(countdown->gameObject().activeSelf());
}

TEST_F(SessionControllerTest, EndSessionLocksScoresShowsTheResultAndFillsTheRecord) {
    SetSaving(true);
    BuildScene();
    // The names are set on the controller, and the test expects to find them in the session's
    // record after the end.
    controller->overrideLeftPlayerName = "Ana";
    controller->overrideRightPlayerName = "Bo";
    left->SetScore(Points(0, 12), true);
    right->SetScore(Points(1, 9), true);
    int ended = 0;
    controller->onGameIsEnded.Add([&ended] { ++ended; });
    std::vector<SessionController::SessionEndedEvent> endings;
    controller->sessionEnded.Subscribe(
        [&endings](const SessionController::SessionEndedEvent& e) { endings.push_back(e); },
        controller->destroyCancellationToken());

    auto session = controller->CreateSession(Game(GameId::NailedIt), true);
    // Moves the fixture's clock, and so AppClock, by 42.5 s, which is 425,000,000 ticks between
    // the start and end times.
    now += 42.5;
    controller->EndSession(session, false, true);

    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0].session, session);
    EXPECT_FALSE(endings[0].isEndedCompletely);
    EXPECT_TRUE(endings[0].isRestart);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(left->gameEnded);
    EXPECT_TRUE(right->gameEnded);
    EXPECT_TRUE(countdown->gameObject().activeSelf());
    // A frame runs before the animator is read, so that the widget can enter its result state.
    engine.RunFrames(1);
    EXPECT_EQ(CountdownState(), "Result_p1win") << "12 to 9";
    EXPECT_EQ(engine.log().Count("BazaarPartyGameSessionController: end session, game Id = NailedIt, local Id = " +
                                 session->localId),
              1);
    EXPECT_EQ(session->endTime.UtcTicks() - session->startTime.UtcTicks(), 425'000'000);
    EXPECT_FLOAT_EQ(session->leftPlayerScore, 12.0f);
    EXPECT_FLOAT_EQ(session->rightPlayerScore, 9.0f);
    EXPECT_EQ(session->overrideLeftPlayerName, "Ana");
    EXPECT_EQ(session->overrideRightPlayerName, "Bo");

    // The gateway gets one call, marked as a battle, and the record it carries already holds the
    // scores.
    ASSERT_EQ(gateway->calls.size(), 1u);
    EXPECT_TRUE(gateway->calls[0].battle);
    EXPECT_EQ(gateway->calls[0].gameId, "NailedIt");
    EXPECT_EQ(gateway->calls[0].session.localId, session->localId);
    EXPECT_TRUE(gateway->calls[0].session.hasVideo);
    EXPECT_FLOAT_EQ(gateway->calls[0].session.leftPlayerScore, 12.0f);

    // Locked sides: later changes are ignored.
    left->UpdateScore(Points(0, 99));
    EXPECT_EQ(left->score(), 12);
}

TEST_F(SessionControllerTest, SavingIsGatedByTheSavingSwitch) {
    struct Case {
        const char* name;
        bool globalSwitch;
        bool preference;
        size_t saves;
    };
    const Case cases[] = {
        {"global switch off (its default)", false, true, 0},
        {"preference off", true, false, 0},
        {"both on", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gateway->calls.clear();
        GlobalConfig::enableSessionSaving = c.globalSwitch;
        PlayerPrefsStore::SetSaveSession(c.preference);
        // Each case needs fresh score controllers, because EndSession locks them and locked ones
        // ignore later scores.
        BuildScene();
        left->SetScore(Points(0, 1), true);
        right->SetScore(Points(1, 2), true);
        controller->EndSession(controller->CreateSession(Game()), true, false);
        EXPECT_EQ(gateway->calls.size(), c.saves);
    }
}

// A failed save must stay inside the controller: EndSession does not throw, the end event still
// fires, the record still gets its scores, and the engine is left with no unobserved failure.
TEST_F(SessionControllerTest, AGatewayThatFailsToStartIsLoggedAndTheGameGoesOn) {
    SetSaving(true);
    BuildScene();
    gateway->failWith = "backend unreachable";
    left->SetScore(Points(0, 4), true);
    right->SetScore(Points(1, 4), true);
    auto session = controller->CreateSession(Game());
    int ended = 0;
    controller->onGameIsEnded.Add([&ended] { ++ended; });
    EXPECT_NO_THROW(controller->EndSession(session, true, false));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "Failed to save session: backend unreachable"), 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(left->gameEnded);
    EXPECT_FLOAT_EQ(session->rightPlayerScore, 4.0f);
    EXPECT_EQ(engine.unobservedFailures(), 0);
}

// A missing side is a setup error: EndSession throws before it publishes, saves or shows a result.
// The left side is checked first, so with neither set the message names the left.
TEST_F(SessionControllerTest, MissingSidesFailBeforeAnythingHappens) {
    struct Case {
        const char* name;
        bool withLeft;
        bool withRight;
        const char* message;
    };
    const Case cases[] = {
        {"no left", false, true, "Left Score Controller is not set"},
        {"no right", true, false, "Right Score Controller is not set"},
        {"neither", false, false, "Left Score Controller is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSaving(true);
        gateway->calls.clear();
        // BuildScene assigns a side only when asked to build it, so the pointers of the previous
        // case have to be cleared, or the controller would be wired to objects of the replaced
        // scene.
        left = right = nullptr;
        BuildScene(c.withLeft, c.withRight);
        int published = 0;
        controller->sessionEnded.Subscribe([&published](const SessionController::SessionEndedEvent&) { ++published; },
                                           controller->destroyCancellationToken());
        auto session = controller->CreateSession(Game());
        try {
            controller->EndSession(session, true, false);
            ADD_FAILURE() << "expected an error";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(published, 0);
        EXPECT_TRUE(gateway->calls.empty());
        engine.RunFrames(1);
        EXPECT_EQ(CountdownState().find("Result_"), std::string::npos);
    }
}

// The countdown is optional: with none set, ShowCountdown has nothing to show and TriggerEndGame
// still locks the sides.
TEST_F(SessionControllerTest, EndGameWithoutACountdownStillLocksBothSides) {
    BuildScene(true, true, false);
    controller->ShowCountdown();
    controller->TriggerEndGame();
    EXPECT_TRUE(left->gameEnded);
    EXPECT_TRUE(right->gameEnded);
}

}  // namespace
}  // namespace Fizzmoor::Common
