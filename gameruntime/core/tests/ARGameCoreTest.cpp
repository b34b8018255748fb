/*
 * Checks how the AR game core moves from Initializing through Setup, Playing and Ending to Ended,
 * and what it does to its peers on the way. A rig builds a small scene around the core, replaces
 * process-wide services with test doubles and advances time in fixed frames. The tests feed in
 * camera frames, poses, the end of setup, stops and app pauses, then compare the core's state with
 * what the recorder, thumbnail capturer, analytics and session gateway have noted. Since the
 * services are process-wide, the rig installs them before the scene is loaded and takes them back
 * in its destructor.
 */
#include "gameruntime/core/ARGameCore.h"

#include "foundation/config/GlobalConfig.h"
#include "gameruntime/core/tests/CoreRig.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/sessions/BasicSessionController.h"
#include "gameruntime/ui/ScoreController.h"
#include "media/testing/RecordingSceneRecordingManager.h"
#include "media/testing/RecordingThumbnailCapturer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {
namespace {

using State = ARGameCore::GameState;
using PostState = ARGameCore::PostProcessVideoState;
using Location = SessionFileManager::Location;

// A single-player scene: the core with a one-score session controller and HUD, a recording
// control, a thumbnail capturer, a metrics tracker and a timer tagged "Timer"; analytics,
// preferences and the session gateway are test doubles; quarter-second frames.
class ARRig {
public:
    // A quarter is exact in binary, so summed frame times carry no rounding error. It is also
    // shorter than the core's 500 ms wait, which lets a test look at the state during that wait.
    static constexpr double kStep = 0.25;

    // Owns the scene. The raw pointers below refer to objects in it and must not be used once this
    // is reset.
    std::unique_ptr<engine::testing::TestEngine> test;
    ARGameCore* core = nullptr;
    BasicSessionController* sessions = nullptr;
    ScoreController* hud = nullptr;
    Lumo::CvDetectionManager* detection = nullptr;
    RecordingSceneRecordingManager* recorder = nullptr;
    TimeController* timer = nullptr;
    engine::GameObject* duringPlay = nullptr;
    engine::GameObject* outsidePlay = nullptr;
    RecordingThumbnailCapturer* capturer = nullptr;
    std::shared_ptr<platform::RecordingProductAnalytics> product = std::make_shared<platform::RecordingProductAnalytics>();
    std::shared_ptr<RecordingSessionGateway> gateway = std::make_shared<RecordingSessionGateway>();
    std::vector<State> seen;
    int sessionsMade = 0;
    // Read when the query runs and not when the rig is built, so a test can still change it before
    // the first frame.
    std::optional<float> bestScore = 120.0f;

    explicit ARRig(bool withRecorder = true, bool withHud = true) {
        // The process id separates test processes running at the same time, and the rig's address
        // separates two rigs alive in one process.
        folder_ = std::filesystem::temp_directory_path() /
                  ("jh-ar-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(folder_);
        prefs_ = std::make_unique<engine::PreferenceStore>(folder_ / "prefs.sqlite");
        // The store, the services and the session folder are set before the scene is loaded, so
        // that whatever the components read or send while loading already meets the test's own
        // ones.
        PlayerPrefsStore::UseStore(prefs_.get());
        platform::IProductAnalyticsService::SetCurrent(product);
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        AnalyticsManager::ResetState();
        SessionGateway::SetCurrent(gateway);
        SessionFileManager::SetRootFolder(folder_ / "sessions");

        test = std::make_unique<engine::testing::TestEngine>();
        test->LoadScene([&](engine::Scene& scene) {
            engine::GameObject& detectionObject = scene.CreateGameObject("CvDetectionManager");
            detection = &detectionObject.AddComponent<Lumo::CvDetectionManager>();
            detection->mockDetector = &detectionObject.AddComponent<SilentMockDetector>();
            if (withHud) {
                engine::GameObject& hudObject = scene.CreateGameObject("ScoreController");
                hudObject.SetTag(ScoreController::kTag);
                hud = &hudObject.AddComponent<ScoreController>();
            }
            sessions = &scene.CreateGameObject("SessionController").AddComponent<BasicSessionController>();
            // Null when the rig is built without a HUD, which is the case the last test relies on.
            sessions->scoreController = hud;
            sessions->sessionCreated.Subscribe([this](const SessionController::SessionCreatedEvent&) { ++sessionsMade; });
            engine::GameObject& timerObject = scene.CreateGameObject("GameTimer");
            timerObject.SetTag(TimeController::kTag);
            timer = &timerObject.AddComponent<TimeController>();
            duringPlay = &scene.CreateGameObject("DuringPlay");
            outsidePlay = &scene.CreateGameObject("OutsidePlay");
            engine::GameObject& coreObject = scene.CreateGameObject(ARGameCore::kObjectName);
            core = &coreObject.AddComponent<ARGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->id = GameId::QuickDemo;
            core->activity = activity;
            core->sessionController = sessions;
            core->detectionManager = detection;
            core->metricsTracker = &scene.CreateGameObject("Metrics").AddComponent<MetricsTracker>();
            capturer = &scene.CreateGameObject("ThumbnailCapturer").AddComponent<RecordingThumbnailCapturer>();
            core->thumbnailCapturer = capturer;
            core->enableDuringPlay = {duringPlay};
            core->disableDuringPlay = {outsidePlay};
            if (withRecorder) {
                recorder = &scene.CreateGameObject("Recorder").AddComponent<RecordingSceneRecordingManager>();
                core->recordingManager = recorder;
            }
            core->bestScoreQuery = [this](std::string) -> engine::Task<std::optional<float>> { co_return bestScore; };
            core->ignoresAppPause = false;
            core->state.Subscribe([this](const State& value) { seen.push_back(value); });
        });
        // Forgets the states reported while the scene was loading, so that the list holds only
        // what the test itself brings about.
        seen.clear();
    }

    // The order matters. The engine goes first, while the services its objects may use are still
    // there; the global store pointer is cleared before the store it points to is destroyed; and
    // the folder goes last because the database lies in it. The error code overload keeps a failed
    // removal from throwing out of the destructor.
    ~ARRig() {
        test.reset();
        AnalyticsManager::ResetState();
        SessionGateway::SetCurrent(nullptr);
        SessionFileManager::SetRootFolder(std::nullopt);
        PlayerPrefsStore::UseStore(nullptr);
        prefs_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    void Run(int frames = 1) { test->RunFrames(frames, kStep); }
    // Adding 0.5 rounds to the nearest whole frame: 21 seconds are 84 frames.
    void RunSeconds(double seconds) { Run(static_cast<int>(seconds / kStep + 0.5)); }
    // The state is checked before each frame, so no time passes if it is already reached. The
    // default limit is 200 frames, or 50 seconds of game time, after which a stuck core gives a
    // failed test instead of an endless loop.
    bool RunUntil(State wanted, int maxFrames = 200) {
        for (int i = 0; i < maxFrames && core->state.Value() != wanted; ++i) Run();
        return core->state.Value() == wanted;
    }
    void CameraFrame() { detection->captureCameraFrame.Invoke(Lumo::FrameInformation{nullptr, false}); }
    // Each step depends on the one before: the first frame starts the core in Initializing, the
    // camera frame takes it to Setup and makes the session, and only then can the end of setup
    // lead to Playing, which the last frame lets happen.
    void StartPlaying() {
        Run();
        CameraFrame();
        core->OnInitialSetupDone();
        Run();
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& event : product->events()) {
            std::string name = event["event"];
            // The stats events share one name, so the time stamp is appended to tell them apart,
            // as in "game_play_stats@10s".
            if (name == "game_play_stats") name += "@" + event["properties"]["game_play_time_stamp"].get<std::string>();
            names.push_back(name);
        }
        return names;
    }
    // Later matches overwrite earlier ones, so the properties are those of the newest event of
    // that name. The result is a null JSON value if there was none.
    nlohmann::ordered_json Last(const std::string& name) const {
        nlohmann::ordered_json found;
        for (const auto& event : product->events())
            if (event["event"] == name) found = event["properties"];
        return found;
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
};

// Poses are sent once before and once after the first camera frame to show that forwarding does
// not depend on the session. The second camera frame arrives when the core is already in Setup,
// where it must not make another session.
TEST(ARGameCoreTest, TheSessionIsMadeOnTheFirstCameraFrameAndPosesFlowInEveryState) {
    ARRig rig;
    int poses = 0;
    rig.core->didCapturePose.Add([&](std::shared_ptr<Lumo::PoseDetection>) { ++poses; });
    rig.Run();
    EXPECT_EQ(rig.core->state.Value(), State::Initializing);
    rig.detection->capturePoseDetection.Invoke(std::make_shared<Lumo::PoseDetection>());
    EXPECT_EQ(poses, 1) << "forwarded in Initializing";
    rig.CameraFrame();
    EXPECT_EQ(rig.core->state.Value(), State::Setup);
    ASSERT_NE(rig.core->session, nullptr);
    rig.CameraFrame();
    EXPECT_EQ(rig.sessionsMade, 1) << "a second frame in Setup makes no second session";
    rig.detection->capturePoseDetection.Invoke(std::make_shared<Lumo::PoseDetection>());
    EXPECT_EQ(poses, 2) << "forwarded in Setup";
    EXPECT_FALSE(rig.duringPlay->activeSelf());
    EXPECT_TRUE(rig.outsidePlay->activeSelf());
    EXPECT_FLOAT_EQ(rig.core->highScore, 120.0f) << "fetched at start";
    EXPECT_FLOAT_EQ(rig.core->didFetchHighScore.Value(), 120.0f);
    EXPECT_EQ(rig.hud->personalRecord, 120) << "the HUD takes the fetched best score";
}

TEST(ARGameCoreTest, PlayRunsItsStatsAndEndsThroughThePostProcessing) {
    ARRig rig;
    rig.StartPlaying();
    ASSERT_EQ(rig.core->state.Value(), State::Playing);
    EXPECT_TRUE(rig.duringPlay->activeSelf());
    EXPECT_FALSE(rig.outsidePlay->activeSelf());
    EXPECT_TRUE(rig.core->metricsTracker->isTracking);
    ASSERT_EQ(rig.recorder->starts.size(), 1u);
    EXPECT_EQ(rig.recorder->starts[0].frameRate, 30);
    // Set well beyond the 21 seconds played, so that the timer can only have ended because the
    // core left play.
    rig.timer->StartTimer(60);
    rig.hud->UpdateScore(7);
    // Long enough to pass the marks at 2, 10 and 20 seconds, which accounts for the three timed
    // stats events expected below.
    rig.RunSeconds(21);
    // False means that the stop button was not used, which the end event reports as
    // ended_completely true. The change to Ending happens inside the call, so it is checked
    // without running a frame.
    rig.core->StopGame(false);
    EXPECT_EQ(rig.core->state.Value(), State::Ending);
    EXPECT_EQ(rig.timer->state, TimeController::TimeState::Ended) << "the timer stops on Ending";
    EXPECT_EQ(rig.core->postProcessVideoState, PostState::Waiting);
    EXPECT_TRUE(rig.recorder->stops.empty()) << "not before the 500 ms";
    ASSERT_TRUE(rig.RunUntil(State::Ended));
    EXPECT_EQ(rig.EventNames(), (std::vector<std::string>{"start_recording", "game_play_stats@2s", "game_play_stats@10s",
                                                          "game_play_stats@20s", "end_recording",
                                                          "game_play_stats@end_of_game"}));
    const auto end = rig.Last("end_recording");
    EXPECT_EQ(end["ended_completely"], true);
    EXPECT_EQ(end["duration"], 21);
    // The newest stats event is the end-of-game one, so this ties the closing statistics to the
    // session that was played.
    EXPECT_EQ(rig.Last("game_play_stats")["local_id"], rig.core->session->localId);
    ASSERT_EQ(rig.gateway->calls.size(), 1u);
    EXPECT_FLOAT_EQ(rig.core->session->score, 7.0f) << "the HUD's score";
    ASSERT_EQ(rig.recorder->stops.size(), 1u);
    EXPECT_EQ(rig.recorder->stops[0].videoPath, rig.core->session->localId);
    EXPECT_FALSE(rig.duringPlay->activeSelf());
    EXPECT_TRUE(rig.outsidePlay->activeSelf());
    EXPECT_FALSE(rig.core->metricsTracker->isTracking);
    EXPECT_FALSE(rig.detection->gameObject().activeSelf()) << "the camera is off after the game";
}

TEST(ARGameCoreTest, TheSessionFileGoesToUploadOnlyWithSessionSavingOn) {
    for (bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "saving on" : "saving off");
        ARRig rig;
        const bool savedSwitch = GlobalConfig::enableSessionSaving;
        // Both the global switch and the stored preference are set to the same value before play
        // starts, so the two passes cover everything on and everything off, not the mixed cases.
        GlobalConfig::enableSessionSaving = saving;
        PlayerPrefsStore::SetSaveSession(saving);
        rig.StartPlaying();
        rig.core->StopGame(true);
        ASSERT_TRUE(rig.RunUntil(State::Ended));
        ASSERT_EQ(rig.recorder->stops.size(), 1u);
        const Location expected = saving ? Location::Upload : Location::Temp;
        EXPECT_EQ(rig.recorder->stops[0].targetLocation, expected);
        // Holds in both passes: the switches change the folder the files go to, not the flag given
        // to the recorder.
        EXPECT_TRUE(rig.recorder->stops[0].shouldUpload);
        ASSERT_EQ(rig.capturer->saves.size(), 1u);
        EXPECT_EQ(rig.capturer->saves[0].path, SessionFileManager::GetLocalSessionVideoThumbnailPath(
                                                    rig.core->session->localId, SceneRecorder::Quality::P720, expected));
        EXPECT_EQ(rig.Last("end_recording")["ended_completely"], false) << "the stop button";
        GlobalConfig::enableSessionSaving = savedSwitch;
    }
}

TEST(ARGameCoreTest, PausePaths) {
    struct Case {
        const char* name;
        State pausedIn;
        bool changes;
    };
    // Playing is the one state here in which a pause does something; in the others the state and
    // the number of recorder stops have to stay as they were.
    const Case cases[] = {
        {"Initializing", State::Initializing, false},
        {"Setup", State::Setup, false},
        {"Playing", State::Playing, true},
        {"Ended", State::Ended, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ARRig rig;
        rig.Run();
        // Brings the core only as far as the case needs: a camera frame for Setup, the end of
        // setup for Playing, and a full stop with its post-processing for Ended.
        if (c.pausedIn != State::Initializing) rig.CameraFrame();
        if (c.pausedIn == State::Playing || c.pausedIn == State::Ended) {
            rig.core->OnInitialSetupDone();
            rig.Run();
        }
        if (c.pausedIn == State::Ended) {
            rig.core->StopGame(true);
            ASSERT_TRUE(rig.RunUntil(State::Ended));
        }
        ASSERT_EQ(rig.core->state.Value(), c.pausedIn);
        // Counted beforehand because in the Ended case the recorder has already been stopped once,
        // so comparing with zero would be wrong.
        const size_t stopsBefore = rig.recorder->stops.size();
        rig.core->OnAppPauseChanged(true);
        if (!c.changes) {
            EXPECT_EQ(rig.core->state.Value(), c.pausedIn);
            EXPECT_EQ(rig.recorder->stops.size(), stopsBefore);
            continue;
        }
        EXPECT_EQ(rig.core->state.Value(), State::Ending);
        EXPECT_FALSE(rig.core->isEndedByStopButton) << "ended as completed";
        // No frame has run since the pause, so the recorder was stopped within the call itself. A
        // single frame of 250 ms then reaches Ended, less than the usual wait alone would take.
        EXPECT_EQ(rig.recorder->stops.size(), 1u) << "no 500 ms wait";
        rig.Run();
        EXPECT_EQ(rig.core->state.Value(), State::Ended);
        EXPECT_EQ(rig.Last("end_recording")["ended_completely"], true);
    }
}

// Two runs of the post-processing overlap here: the one begun by StopGame is still waiting when
// the pause begins another. The recording, the thumbnail and the change to Ended must nevertheless
// each happen once.
TEST(ARGameCoreTest, APauseDuringTheWaitStopsTheRecordingAtOnceAndTheFirstRunThenDoesNothing) {
    ARRig rig;
    rig.StartPlaying();
    rig.core->StopGame(true);
    ASSERT_EQ(rig.core->postProcessVideoState, PostState::Waiting);
    rig.core->OnAppPauseChanged(true);
    EXPECT_EQ(rig.recorder->stops.size(), 1u) << "at once";
    EXPECT_EQ(rig.core->postProcessVideoState, PostState::AfterWait);
    ASSERT_TRUE(rig.RunUntil(State::Ended));
    // Eight more frames take the clock well past the 500 ms, so the first run has woken up and any
    // second stop or save would show in the counts.
    rig.RunSeconds(2);
    EXPECT_EQ(rig.recorder->stops.size(), 1u) << "the first run stops after its wait";
    EXPECT_EQ(rig.capturer->saves.size(), 1u);
    int ended = 0;
    for (State state : rig.seen) ended += state == State::Ended ? 1 : 0;
    EXPECT_EQ(ended, 1);
}

TEST(ARGameCoreTest, StopGameOutsidePlayIsLoggedAndChangesNothing) {
    ARRig rig;
    rig.Run();
    rig.core->StopGame(true);
    EXPECT_EQ(rig.core->state.Value(), State::Initializing);
    EXPECT_TRUE(rig.test->log().Contains(ARGameCore::kStopGameError));
}

TEST(ARGameCoreTest, StatsStopAfterPlayIsLeft) {
    ARRig rig;
    rig.StartPlaying();
    // Stops before the first mark at 2 seconds, so no timed stats event has been sent yet. The 25
    // seconds after the end pass all three marks, and still only the end-of-game event may appear.
    rig.RunSeconds(1);
    rig.core->StopGame(true);
    ASSERT_TRUE(rig.RunUntil(State::Ended));
    rig.RunSeconds(25);
    EXPECT_EQ(rig.EventNames(), (std::vector<std::string>{"start_recording", "end_recording", "game_play_stats@end_of_game"}));
}

// Bad input: no recorder, a failed or empty best-score query, and no session controller.
TEST(ARGameCoreTest, MissingPeersAndFailedQueriesStillReachEnded) {
    ARRig rig(false);
    rig.bestScore = std::nullopt;
    rig.StartPlaying();
    EXPECT_FLOAT_EQ(rig.core->didFetchHighScore.Value(), 0.0f) << "no best score changes nothing";
    rig.core->StopGame(false);
    ASSERT_TRUE(rig.RunUntil(State::Ended));
    ASSERT_EQ(rig.capturer->saves.size(), 1u);
    EXPECT_EQ(rig.capturer->saves[0].path, SessionFileManager::GetLocalSessionVideoThumbnailPath(
                                               rig.core->session->localId, SceneRecorder::Quality::P720, Location::Temp))
        << "P720 without a recorder";

    // This rig replaces the process-wide services of the first one, which is still alive, so the
    // first is not stepped again from here on.
    ARRig failing;
    // The first frame runs the working query and stores 120, the value that has to survive the
    // failure.
    failing.Run();
    failing.core->bestScoreQuery = [](std::string) -> engine::Task<std::optional<float>> {
        // The unreachable co_return below makes the lambda a coroutine. Without it the exception
        // would leave the call itself instead of travelling through the returned task.
        throw std::runtime_error("offline");
        co_return std::nullopt;
    };
    failing.core->FetchHighScore().Forget("test");
    failing.Run();
    EXPECT_TRUE(failing.test->log().Contains("could not be fetched: offline"));
    EXPECT_FLOAT_EQ(failing.core->highScore, 120.0f) << "the earlier value stays";
}

// Bad input: a scene without a score HUD still plays to Ended and saves its session, saying why
// its score is 0.
TEST(ARGameCoreTest, ASceneWithoutAHudStillEnds) {
    ARRig rig(true, false);
    rig.StartPlaying();
    rig.core->StopGame(false);
    ASSERT_TRUE(rig.RunUntil(State::Ended));
    ASSERT_EQ(rig.gateway->calls.size(), 1u);
    EXPECT_FLOAT_EQ(rig.core->session->score, 0.0f);
    EXPECT_TRUE(rig.test->log().Contains("the scene has no score HUD"));
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
