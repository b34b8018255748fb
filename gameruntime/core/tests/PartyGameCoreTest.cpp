/*
 * Drives a PartyGameCore through its states on a hand-stepped clock and checks when it changes
 * state and what it has done by then. A CoreRig builds the scene from RigOptions, Run advances it
 * in frames of CoreRig::kStep, and CameraFrame delivers the picture that lets Initializing move on
 * to Setup. The usual order is Run, CameraFrame, OnInitialSetupDone, Run, which ends in Playing.
 * First and Count then read the states the rig has recorded, so times and frames can be compared
 * afterwards. StateProbe follows the same road through the state channel, to pin the order between
 * the mirrored state and the core's own steps.
 */
#include "gameruntime/core/GameControlledBehaviour.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/tests/CoreRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {
namespace {

using engine::LogLevel;

// Without a picture Initializing waits while the input can still give one; an input that cannot be
// played goes on to the setup at once, whose screen names the reason.
TEST(PartyGameCoreTest, AnInputThatCannotBePlayedGoesOnToTheSetup) {
    // The control case: with the default input and no picture, 10 s of frames must not move the
    // core. Without it the second half could pass merely because the core leaves Initializing
    // after some time.
    CoreRig waiting{RigOptions{}};
    waiting.RunSeconds(10);
    EXPECT_EQ(waiting.core->state.Value(), GameState::Initializing) << "a mock input waits for its first picture";

    RigOptions options;
    options.recordingPath = "assets/poses/no-such-recording.json";
    CoreRig rig(options);
    // No CameraFrame is called here, so the step to Setup can come only from the input having
    // failed. The input is asserted first, which tells a recording that was accepted apart from a
    // core that did not react.
    rig.Run(2);
    ASSERT_TRUE(rig.detection->InputUnplayable());
    EXPECT_EQ(rig.core->state.Value(), GameState::Setup);
    EXPECT_EQ(rig.Count(GameState::Setup), 1);
    EXPECT_TRUE(rig.test->log().Contains("the body-tracking input cannot be played"));
}

// The timed road: first camera frame -> Setup; setup done -> Playing one frame later; CountingDown
// with 5 s left (at once for 5 s or less); Ending 5 s later; Ended after the 500 ms wait, one frame
// and the end sound.
TEST(PartyGameCoreTest, TimedRoadOverTheManualClock) {
    struct Case {
        const char* name;
        int timeLimit;
        float endSoundSeconds;
        double countdownAfterPlaying;  // seconds
    };
    // The countdown starts after max(timeLimit - 5, 0) seconds of play: 20 gives 15, while 5, 3
    // and 0 all give 0. The countdown itself lasts 5 s in all rows, so a limit of 3 s or even 0 s
    // still gives 5 s of play.
    const Case cases[] = {
        {"twenty seconds", 20, 0.0f, 15.0},
        {"twenty seconds with a 1 s end sound", 20, 1.0f, 15.0},
        {"exactly five seconds", 5, 0.0f, 0.0},
        {"under five seconds", 3, 0.0f, 0.0},
        {"no time left at all", 0, 0.0f, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigOptions options;
        options.timeLimit = c.timeLimit;
        options.endSoundSeconds = c.endSoundSeconds;
        CoreRig rig(options);
        rig.Run(2);
        EXPECT_EQ(rig.core->state.Value(), GameState::Initializing);

        // Read before the camera frames, which do not advance the frame number. The single Run
        // after OnInitialSetupDone is then frame cameraFrame + 1, the frame in which Playing is
        // due.
        int cameraFrame = rig.frame;
        rig.CameraFrame();
        ASSERT_EQ(rig.core->state.Value(), GameState::Setup);
        rig.CameraFrame();  // later frames change nothing
        EXPECT_EQ(rig.Count(GameState::Setup), 1);

        // Reporting the setup as done does not change the state inside the call; the core takes it
        // up in the next frame. A caller that reads the state straight afterwards still sees
        // Setup.
        rig.core->OnInitialSetupDone();
        EXPECT_EQ(rig.core->state.Value(), GameState::Setup);
        rig.Run();
        ASSERT_NE(rig.First(GameState::Playing), nullptr);
        EXPECT_EQ(rig.First(GameState::Playing)->frame, cameraFrame + 1);
        double playing = rig.First(GameState::Playing)->time;

        ASSERT_TRUE(rig.RunUntil(GameState::Ended));
        ASSERT_NE(rig.First(GameState::CountingDown), nullptr);
        EXPECT_DOUBLE_EQ(rig.First(GameState::CountingDown)->time - playing, c.countdownAfterPlaying);
        EXPECT_EQ(rig.Count(GameState::CountingDown), 1);
        double ending = rig.First(GameState::Ending)->time;
        EXPECT_DOUBLE_EQ(ending - rig.First(GameState::CountingDown)->time, 5.0);
        double ended = rig.First(GameState::Ended)->time;
        // For the row with a sound: 0.5 s wait, 0.25 s for one frame and 1.0 s of sound make 1.75
        // s. The comparison of doubles can be this strict because steps of 0.25 s add up in binary
        // without rounding.
        EXPECT_DOUBLE_EQ(ended - ending, 0.5 + CoreRig::kStep + c.endSoundSeconds);
        EXPECT_EQ(rig.Count(GameState::Ending), 1);
        EXPECT_EQ(rig.Count(GameState::Ended), 1);
        EXPECT_FALSE(rig.core->isEndedByStopButton());
        EXPECT_FALSE(rig.detection->gameObject().activeSelf()) << "camera and detection stop at Ended";
        EXPECT_EQ(rig.test->unobservedFailures(), 0);
    }
}

// The time limit drives just the automatic countdown. StartCountdown called by hand still works
// without it and leads to Ending after the same 5 s.
TEST(PartyGameCoreTest, WithoutTimeLimitTheTimerNeverCountsDown) {
    RigOptions options;
    options.enableTimeLimit = false;
    CoreRig rig(options);
    rig.StartPlaying();
    rig.RunSeconds(120);
    EXPECT_EQ(rig.core->state.Value(), GameState::Playing);
    rig.core->StartCountdown();
    EXPECT_EQ(rig.core->state.Value(), GameState::CountingDown);
    rig.RunSeconds(5);
    EXPECT_EQ(rig.core->state.Value(), GameState::Ending);
}

TEST(PartyGameCoreTest, ScoreLimitsEndTheGameOnlyWhileActive) {
    struct Case {
        const char* name;
        bool enableMin;
        int minimum;
        bool enableMax;
        int maximum;
        int left;
        int right;
        bool ends;
    };
    // Both limits are inclusive and one side is enough: 10 of 10 ends the game at the top, 0 with
    // a minimum of 0 ends it at the bottom, and so does 1 with a minimum of 2. With both limits
    // off, even -100:1000 plays on.
    const Case cases[] = {
        {"max reached by the left side", false, 0, true, 10, 10, 3, true},
        {"max reached by the right side", false, 0, true, 10, 2, 12, true},
        {"below max", false, 0, true, 10, 9, 9, false},
        {"lives: min 0 reached by one side", true, 0, false, 0, 3, 0, true},
        {"lives: both above min", true, 0, false, 0, 1, 2, false},
        {"min below the minimum", true, 2, false, 0, 1, 5, true},
        {"limits off", false, 0, false, 0, -100, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigOptions options;
        options.enableMinScoreLimit = c.enableMin;
        options.scoreMinimum = c.minimum;
        options.enableMaxScoreLimit = c.enableMax;
        options.scoreMaximum = c.maximum;
        // Keeps the timer from ending the game, so that an Ending seen below can come only from
        // the scores.
        options.enableTimeLimit = false;
        CoreRig rig(options);
        rig.Run();
        rig.CameraFrame();
        // Setup is not active: a limit reached now is ignored.
        rig.SetScores(c.left, c.right);
        EXPECT_EQ(rig.core->state.Value(), GameState::Setup);
        rig.core->OnInitialSetupDone();
        rig.Run();
        // Entering Playing does not look back at the scores written during Setup, so the game has
        // to be running here even in the rows that end it. The limit is checked when scores are
        // written while the game is active.
        ASSERT_EQ(rig.core->state.Value(), GameState::Playing);
        rig.SetScores(c.left, c.right);
        EXPECT_EQ(rig.core->state.Value(), c.ends ? GameState::Ending : GameState::Playing);
        // The same scores again, now in Ending for the rows that end: the core has left the active
        // states, so the count has to stay at 1.
        rig.SetScores(c.left, c.right);
        EXPECT_EQ(rig.Count(GameState::Ending), c.ends ? 1 : 0) << "a score change ends the game at most once";
    }
}

TEST(PartyGameCoreTest, MatchPointGoesToTheHigherSideAndToBothOnATie) {
    struct Case {
        int left;
        int right;
        int leftTotalBefore;
        int rightTotalBefore;
        int leftTotalAfter;
        int rightTotalAfter;
    };
    // The totals are won matches, not points. At 8:3 the left side goes from 1 to 2 and the right
    // keeps its 2; at -1:0 the right side wins although nobody has scored above zero; at 0:0 both
    // totals rise from 2 to 3.
    const Case cases[] = {{7, 7, 0, 0, 1, 1}, {8, 3, 1, 2, 2, 2}, {-1, 0, 2, 1, 2, 2}, {0, 0, 2, 2, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + ":" + std::to_string(c.right));
        CoreRig rig;
        rig.core->SetCurrentMetaGameScore(c.leftTotalBefore, c.rightTotalBefore);
        rig.StartPlaying();
        rig.SetScores(c.left, c.right);
        // The match point is added before StopGame returns, which is why the totals are read
        // without running a frame. Ending by the stop button does not cost the winner the point.
        rig.core->StopGame(true);
        EXPECT_EQ(rig.core->leftPlayerTotalScore, c.leftTotalAfter);
        EXPECT_EQ(rig.core->rightPlayerTotalScore, c.rightTotalAfter);
    }
}

TEST(PartyGameCoreTest, StopGameActsOnlyInPlaying) {
    CoreRig rig;
    // Even before the first frame the call is refused with an error and leaves the state alone.
    // The error counts below add up over the whole rig: two after Setup, three after the refused
    // stop in the countdown.
    rig.core->StopGame(true);  // Initializing
    rig.Run();
    rig.CameraFrame();
    rig.core->StopGame(true);  // Setup
    EXPECT_EQ(rig.core->state.Value(), GameState::Setup);
    EXPECT_EQ(rig.test->log().Count(LogLevel::Error, PartyGameCore::kStopGameError), 2);

    rig.core->OnInitialSetupDone();
    rig.Run();
    // Filled by both rigs in turn, so the last comparison reads as a sequence: true from the game
    // whose countdown ran out, false from the one that was stopped.
    std::vector<bool> endedCompletely;
    rig.sessions->sessionEnded.Subscribe(
        [&](const SessionController::SessionEndedEvent& event) { endedCompletely.push_back(event.isEndedCompletely); });
    // Once the countdown runs, the end is already fixed. The refused stop must not leave a mark
    // either: isEndedByStopButton stays false and the session is later reported as ended
    // completely.
    rig.core->StartCountdown();
    rig.core->StopGame(true);  // the last 5 s run on
    EXPECT_EQ(rig.core->state.Value(), GameState::CountingDown);
    EXPECT_FALSE(rig.core->isEndedByStopButton());
    EXPECT_EQ(rig.test->log().Count(LogLevel::Error, PartyGameCore::kStopGameError), 3);
    ASSERT_TRUE(rig.RunUntil(GameState::Ended));
    EXPECT_EQ(endedCompletely, (std::vector<bool>{true}));

    CoreRig stopped;
    stopped.StartPlaying();
    stopped.sessions->sessionEnded.Subscribe(
        [&](const SessionController::SessionEndedEvent& event) { endedCompletely.push_back(event.isEndedCompletely); });
    // The session is ended inside StopGame, in the same call that writes Ending, so the event is
    // already in the list without another frame.
    stopped.core->StopGame(true);
    EXPECT_EQ(stopped.core->state.Value(), GameState::Ending);
    EXPECT_TRUE(stopped.core->isEndedByStopButton());
    EXPECT_EQ(endedCompletely, (std::vector<bool>{true, false}));
    EXPECT_EQ(stopped.test->log().Count(LogLevel::Error, PartyGameCore::kStopGameError), 0);
}

// A pause may be the last thing the app gets to handle, so the core goes to Ending inside the
// callback and skips the 500 ms wait. It is not a stop by the player, and isEndedByStopButton
// therefore stays false.
TEST(PartyGameCoreTest, AppPauseInPlayingEndsACompleteGameWithoutTheWait) {
    CoreRig rig;
    rig.StartPlaying();
    rig.test->scenes().BroadcastAppPause(false);  // resume: nothing
    EXPECT_EQ(rig.core->state.Value(), GameState::Playing);
    rig.test->scenes().BroadcastAppPause(true);
    ASSERT_EQ(rig.core->state.Value(), GameState::Ending);
    EXPECT_FALSE(rig.core->isEndedByStopButton());
    // AfterWait right at the start of Ending is what shows that the wait was skipped; a normal
    // stop is in Waiting at this point, as the next test asserts.
    EXPECT_EQ(rig.core->postProcessVideoState, PartyGameCore::PostProcessVideoState::AfterWait);
    double ending = rig.First(GameState::Ending)->time;
    ASSERT_TRUE(rig.RunUntil(GameState::Ended));
    EXPECT_DOUBLE_EQ(rig.First(GameState::Ended)->time - ending, CoreRig::kStep) << "one frame, no 500 ms wait";
    rig.test->scenes().BroadcastAppPause(true);  // Ended: nothing
    EXPECT_EQ(rig.Count(GameState::Ending), 1);
}

TEST(PartyGameCoreTest, AppPauseDuringTheWaitRunsThePostProcessingOnceAtOnce) {
    RigOptions options;
    options.endSoundSeconds = 1.0f;
    CoreRig rig(options);
    int gameDidEnd = 0;
    rig.core->gameDidEndHandler.push_back([&] { ++gameDidEnd; });
    rig.StartPlaying();
    // With false the game goes to Ending like any other stop, but does not count as ended by the
    // button.
    rig.core->StopGame(false);
    ASSERT_EQ(rig.core->postProcessVideoState, PartyGameCore::PostProcessVideoState::Waiting);
    double ending = rig.First(GameState::Ending)->time;
    rig.Run();  // 0.25 s into the 0.5 s wait
    rig.test->scenes().BroadcastAppPause(true);
    EXPECT_EQ(rig.core->postProcessVideoState, PartyGameCore::PostProcessVideoState::AfterWait);
    ASSERT_TRUE(rig.RunUntil(GameState::Ended));
    // One frame had passed before the pause and one follows it, then 1 s of sound: 0.25 + 0.25 +
    // 1.0 = 1.5 s. Had the wait run out by itself, it would have been 1.75 s.
    EXPECT_DOUBLE_EQ(rig.First(GameState::Ended)->time - ending, 2 * CoreRig::kStep + 1.0);
    // Runs far beyond the moment the original wait was due. If the pause did not take that wait
    // over, it would finish here and bring a second Ended and a second call of the handler.
    rig.RunSeconds(5);
    EXPECT_EQ(rig.Count(GameState::Ended), 1);
    EXPECT_EQ(gameDidEnd, 1);

    CoreRig editor;  // pauses in the editor are the developer's
    editor.core->ignoresAppPause = true;
    editor.StartPlaying();
    editor.test->scenes().BroadcastAppPause(true);
    EXPECT_EQ(editor.core->state.Value(), GameState::Playing);
}

// Records, for every state the channel delivers, what the core had done by then.
class StateProbe : public GameControlledBehaviour {
public:
    PartyGameCore* core = nullptr;
    std::shared_ptr<RBGameEventChannel> bus;
    // Record fills an entry by position, so the order of these fields has to match the braces
    // there.
    struct Entry {
        GameState state;
        bool busOpen;
        bool hasSession;
        bool detectionActive;
    };
    std::vector<Entry> entries;

    void Record() {
        entries.push_back({currentGameState, bus->isReady, core->session != nullptr,
                           core->detectionManager->gameObject().activeSelf()});
    }
    void GameIsInitializing() override { Record(); }
    void GameIsInSetup() override { Record(); }
    void GameIsPlaying() override { Record(); }
    void GameIsCountingDown() override { Record(); }
    void GameIsEnding() override { Record(); }
    void GameIsEnded() override { Record(); }
};

TEST(PartyGameCoreTest, EveryStateReachesTheChannelBeforeTheCoreActs) {
    StateProbe* probe = nullptr;
    RigOptions options;
    // Leaves 1 s of Playing before the automatic countdown, so the road contains all six states
    // with no call from the test.
    options.timeLimit = 6;
    // Runs while the rig is being built, before its first frame. The channel has to be set in
    // here, because a behaviour without one has logged its error by the time the rig's constructor
    // returns.
    options.extra = [&](engine::Scene& scene, PartyGameCore& core) {
        probe = &scene.CreateGameObject("Probe").AddComponent<StateProbe>();
        probe->gameStateChannel = core.gameStateChannel;
        probe->core = &core;
        probe->bus = core.gameEventChannel;
    };
    CoreRig rig(options);
    rig.StartPlaying();
    ASSERT_TRUE(rig.RunUntil(GameState::Ended));

    std::vector<GameState> states;
    for (const auto& entry : probe->entries) states.push_back(entry.state);
    // The channel's own initial value, the core's first look at its state, its Reset, then the road.
    EXPECT_EQ(states, (std::vector<GameState>{GameState::Initializing, GameState::Initializing,
                                              GameState::Initializing, GameState::Setup,
                                              GameState::Playing, GameState::CountingDown, GameState::Ending,
                                              GameState::Ended}));
    ASSERT_EQ(probe->entries.size(), 8u);
    // The entries follow the list above: 4 is Playing, 6 is Ending and 7 is Ended. In each of them
    // the channel listener still sees the core as it was before that state's own step.
    const auto& playing = probe->entries[4];
    EXPECT_FALSE(playing.busOpen) << "the bus opens in the core's Playing step, after the mirror";
    EXPECT_FALSE(playing.hasSession);
    const auto& ending = probe->entries[6];
    EXPECT_TRUE(ending.busOpen) << "the bus closes in the core's Ending step, after the mirror";
    const auto& ended = probe->entries[7];
    EXPECT_TRUE(ended.detectionActive) << "detection stops in the core's Ended step, after the mirror";
    EXPECT_EQ(probe->currentGameState, GameState::Ended);
    EXPECT_EQ(rig.stateChannel->gameState.Value(), GameState::Ended);
}

TEST(PartyGameCoreTest, BusIsOpenFromPlayingUntilOnGameEndingIsPublished) {
    CoreRig rig;
    struct Published {
        std::string id;
        bool open;
    };
    std::vector<Published> published;
    // Reads isReady inside the delivery, since a look afterwards would miss the order.
    // OnGameEnding in particular has to go out while the bus is open, although the bus is closed
    // once Ending has been handled.
    rig.eventChannel->gameEventChannel.Subscribe([&](const RBGameEventChannel::EventRef& event) {
        published.push_back({event->eventId, rig.eventChannel->isReady});
    });
    std::vector<std::pair<GameState, bool>> openAt;
    rig.core->state.Subscribe([&](const GameState& value) { openAt.emplace_back(value, rig.eventChannel->isReady); });
    rig.Run();
    EXPECT_FALSE(rig.eventChannel->isReady) << "closed when the core starts";
    rig.CameraFrame();
    EXPECT_FALSE(rig.eventChannel->isReady);
    rig.core->OnInitialSetupDone();
    rig.Run();
    EXPECT_TRUE(rig.eventChannel->isReady);
    rig.core->StartCountdown();
    EXPECT_TRUE(rig.eventChannel->isReady);
    ASSERT_TRUE(rig.RunUntil(GameState::Ending));
    EXPECT_FALSE(rig.eventChannel->isReady);
    ASSERT_TRUE(rig.RunUntil(GameState::Ended));
    EXPECT_FALSE(rig.eventChannel->isReady);

    // Three events in all: Initializing, Setup and Ended publish nothing on this bus.
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0].id, "OnGameDidStart");
    EXPECT_EQ(published[1].id, "OnGameCountingDown");
    EXPECT_EQ(published[2].id, "OnGameEnding");
    for (const auto& event : published) EXPECT_TRUE(event.open) << event.id;
}

TEST(PartyGameCoreTest, SessionLivesFromPlayingAndPosesReachTheRules) {
    CoreRig rig;
    int poses = 0;
    // Poses are passed on to the rules before play as well, so a listener can count on them during
    // Setup. The session and the metrics begin later, with Playing.
    rig.core->didCapturePose.Add([&](std::shared_ptr<Lumo::PoseDetection>) { ++poses; });
    rig.Run();
    rig.CameraFrame();
    rig.detection->capturePoseDetection.Invoke(std::make_shared<Lumo::PoseDetection>());
    EXPECT_EQ(poses, 1);
    EXPECT_EQ(rig.core->session, nullptr);
    EXPECT_FALSE(rig.metrics->isTracking);
    rig.core->OnInitialSetupDone();
    rig.Run();
    EXPECT_TRUE(rig.metrics->isTracking);
    ASSERT_NE(rig.core->session, nullptr);
    EXPECT_EQ(rig.core->session->gameId, GameId::EggDrop);
    rig.detection->capturePoseDetection.Invoke(std::make_shared<Lumo::PoseDetection>());
    EXPECT_EQ(poses, 2);
    ASSERT_TRUE(PartyMinigameAnalyticsTracker::activeValues().has_value());
    // Two poses have been delivered by now, one in Setup and one in Playing, and the tracker has
    // counted the second. The values are asked of the class, not of the rig, so they are reached
    // without a tracker instance.
    EXPECT_EQ(PartyMinigameAnalyticsTracker::activeValues()->totalFrames(), 1) << "only poses during play are counted";
    rig.SetScores(4, 2);
    // Ending the session copies the final scores into it. They are set as whole numbers and kept
    // as floats, and the session stays readable after the game has ended.
    rig.core->StopGame(true);
    EXPECT_EQ(rig.core->session->leftPlayerScore, 4.0f);
    EXPECT_EQ(rig.core->session->rightPlayerScore, 2.0f);
    ASSERT_TRUE(rig.RunUntil(GameState::Ended));
    EXPECT_FALSE(rig.metrics->isTracking);
    rig.detection->capturePoseDetection.Invoke(std::make_shared<Lumo::PoseDetection>());
    EXPECT_EQ(poses, 2) << "the pose feed ends with the game";
    std::vector<std::string> names = rig.EventNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "party_begin_minigame"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "party_end_minigame"), names.end());
}

TEST(PartyGameCoreTest, MissingPeersAreLoggedAndSkipped) {
    RigOptions options;
    // These peers are optional: for the channel, the audio and the metrics the core logs a message
    // and plays on, so a scene without them still reaches Ended.
    options.withStateChannel = false;
    options.withAudio = false;
    options.withEventChannel = false;
    options.withMetricsTracker = false;
    options.endSoundSeconds = 1.0f;  // no source to play it on
    CoreRig rig(options);
    rig.Run();
    EXPECT_TRUE(rig.test->log().Contains("no GameStateChannel"));
    EXPECT_TRUE(rig.test->log().Contains("no AudioSourceManager"));
    EXPECT_TRUE(rig.test->log().Contains("no MetricsTracker"));
    rig.CameraFrame();
    rig.core->OnInitialSetupDone();
    rig.Run();
    rig.core->StopGame(true);
    double ending = rig.First(GameState::Ending)->time;
    ASSERT_TRUE(rig.RunUntil(GameState::Ended));
    // The configured second of sound adds nothing without an audio source: 0.5 + 0.25 = 0.75 s,
    // not 1.75 s.
    EXPECT_DOUBLE_EQ(rig.First(GameState::Ended)->time - ending, 0.5 + CoreRig::kStep) << "Ended the next frame";
    EXPECT_EQ(rig.test->unobservedFailures(), 0);
}

TEST(PartyGameCoreTest, ASessionThatCannotEndStillLetsTheGameEnd) {
    CoreRig rig;
    rig.StartPlaying();
    // Taken away after play has begun, so that the session exists and it is the ending that fails.
    // The failure is logged and must not hold up the post-processing, or the game would stay in
    // Ending for good.
    rig.sessions->rightScoreController = nullptr;  // the party controller refuses to end the session
    rig.core->StopGame(true);
    EXPECT_TRUE(rig.test->log().Contains(BazaarPartyGameSessionController::kRightMissing));
    ASSERT_TRUE(rig.RunUntil(GameState::Ended));
    EXPECT_EQ(rig.test->unobservedFailures(), 0);
}

TEST(PartyGameCoreTest, ARuleWritingEndingBeforePlayingDoesNotBreakThePostProcessing) {
    for (GameState early : {GameState::Initializing, GameState::Setup}) {
        SCOPED_TRACE(static_cast<int>(early));
        CoreRig rig;
        rig.Run();
        if (early == GameState::Setup) rig.CameraFrame();
        // Writes the state directly, past StopGame and its check for Playing. No session has
        // begun, so the post-processing must cope with a null session and with analytics that have
        // no values to send.
        rig.core->state = GameState::Ending;
        EXPECT_EQ(rig.core->session, nullptr);
        ASSERT_TRUE(rig.RunUntil(GameState::Ended));
        // Nobody has scored, so the match is a tie and both sides get the point, the same as for
        // 0:0 after a normal game.
        EXPECT_EQ(rig.core->leftPlayerTotalScore, 1);
        EXPECT_EQ(rig.core->rightPlayerTotalScore, 1);
        EXPECT_EQ(rig.test->unobservedFailures(), 0);
        EXPECT_EQ(rig.test->log().Count(LogLevel::Error, PartyMinigameAnalyticsTracker::kNoValuesForEnd), 1);
    }
}

TEST(PartyGameCoreTest, GameControlledBehaviourWithoutChannelNeverReceivesStates) {
    StateProbe* probe = nullptr;
    RigOptions options;
    options.extra = [&](engine::Scene& scene, PartyGameCore&) {
        probe = &scene.CreateGameObject("Probe").AddComponent<StateProbe>();
    };
    CoreRig rig(options);
    // The missing channel is reported once, during construction. After that the behaviour stays
    // idle instead of failing on each state.
    EXPECT_EQ(rig.test->log().Count(LogLevel::Error, GameControlledBehaviour::kMissingChannelError), 1);
    rig.StartPlaying();
    EXPECT_TRUE(probe->entries.empty());
}

TEST(PartyGameCoreTest, MatchEndAndCollageWeights) {
    struct Case {
        int rounds;
        int left;
        int right;
        bool aboutToEnd;
        bool warns;
    };
    // The rows fit a threshold of half the rounds, rounded up: 3 wins of 5, 2 of 3 and 2 of 4. At
    // 2:2 of 5 neither side is there yet. An even number of rounds gives a warning but still gets
    // an answer.
    const Case cases[] = {{5, 3, 0, true, false}, {5, 2, 2, false, false}, {3, 1, 2, true, false},
                          {4, 1, 1, false, true}, {4, 2, 0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rounds) + " " + std::to_string(c.left) + ":" + std::to_string(c.right));
        CoreRig rig;
        auto config = std::make_shared<BestOfNMetagameConfig>();
        config->numberOfRounds = c.rounds;
        rig.core->bestOfNMetagameConfig = config;
        rig.core->SetCurrentMetaGameScore(c.left, c.right);
        EXPECT_EQ(rig.core->CheckIsMetaGameAboutToEnd(), c.aboutToEnd);
        EXPECT_EQ(rig.test->log().Count(LogLevel::Warning, PartyGameCore::kEvenRoundsWarning), c.warns ? 1 : 0);
    }
    // Pins the exact weight per game. DeroRuri has -1, which differs from the 0 of the last three,
    // so the two must not be merged.
    const std::pair<GameId, int> weights[] = {{GameId::EggDrop, 9},   {GameId::ChopperRace, 7}, {GameId::RezOzovida, 9},
                                              {GameId::ShakeItOff, 9}, {GameId::DeroRuri, -1},   {GameId::CopyCat, 10},
                                              {GameId::NailedIt, 8},   {GameId::VadoZedo, 0},    {GameId::HolePatcher, 0},
                                              {GameId::RocketWrangler, 0}};
    for (auto [id, weight] : weights) EXPECT_EQ(PartyGameCore::GetSaliencyScoreForGame(id), weight) << GameIdMethods::Name(id);
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
