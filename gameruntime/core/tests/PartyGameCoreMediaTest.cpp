/*
 * Tests the recording, thumbnail, timer and highlight work that PartyGameCore does around one
 * game, using fakes that note the calls they receive. Components are added through the `extra`
 * hook of RigOptions, which runs while CoreRig is constructed, so the pointers it fills in are
 * usable from then on. A test drives the game from StartPlaying, in most cases through StopGame to
 * Ended, and compares the fakes' call lists, the log and the static registries. Those registries
 * and the saving switch outlive a rig, which is why MediaFakes clears or restores them.
 */
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/tests/CoreRig.h"
#include "engine/ui/Text.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/scores/Timer.h"
#include "foundation/config/GlobalConfig.h"
#include "media/party/FirstToFivePartyCollage.h"
#include "media/party/MetaGameVideoManager.h"
#include "media/testing/RecordingSceneRecordingManager.h"
#include "media/testing/RecordingThumbnailCapturer.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {
namespace {

using Mode = SceneRecordingManager::RecordingConfig::RecordingMode;
using Location = SessionFileManager::Location;

// The party match's media services as recording fakes, installed for one test.
class MediaFakes {
public:
    // Added to the scene by the test that needs it.
    RecordingThumbnailCapturer* capturer = nullptr;

    MediaFakes() {
        FirstToFivePartyCollage::Reset(false);
        ClearVideoLists();
        // Read before a test can call SetSaving, so the destructor puts back the value found here.
        // The tests declare MediaFakes ahead of the CoreRig, so it is destroyed after the rig and
        // resets the statics once the game is gone.
        savedSwitch_ = GlobalConfig::enableSessionSaving;
    }
    ~MediaFakes() {
        FirstToFivePartyCollage::Reset(false);
        ClearVideoLists();
        GlobalConfig::enableSessionSaving = savedSwitch_;
    }
    // The match registry starts and ends each test empty (its files are the test folders').
    static void ClearVideoLists() {
        // Both lists are static, and the tests compare them as a whole, so an id left by an
        // earlier case would fail a later one.
        MetaGameVideoManager::miniGameVideoIds.clear();
        MetaGameVideoManager::metaGameVideoIds.clear();
    }
    static void SetSaving(bool on) {
        // The switch and the stored preference are set together, so that the two agree within a
        // case.
        GlobalConfig::enableSessionSaving = on;
        PlayerPrefsStore::SetSaveSession(on);
    }

private:
    bool savedSwitch_ = false;
};

// Puts a fake in the core's mini-game recorder slot. The fake exists only once the hook has run,
// so its address is handed back through `recorder`, and the pointer variable behind that must
// still be alive then. `stopFrames` is how many frames the fake's stop takes.
RigOptions WithRecorder(RecordingSceneRecordingManager** recorder, bool enabled, int stopFrames = 0) {
    RigOptions options;
    // Captures by value because the hook runs after this function has returned, when references to
    // its parameters would dangle.
    options.extra = [=](engine::Scene& scene, PartyGameCore& core) {
        *recorder = &scene.CreateGameObject("Recorder").AddComponent<RecordingSceneRecordingManager>();
        (*recorder)->enableScreenRecording = enabled;
        (*recorder)->stopFrames = stopFrames;
        core.recordingManager = *recorder;
    };
    return options;
}

// The mini-game recording runs from Playing to the end of the post-processing, and a session
// claims a video only when that recording runs and saving is on.
TEST(PartyGameCoreMediaTest, MiniGameRecordingAndTheSessionVideoFlag) {
    struct Case {
        const char* name;
        bool withRecorder;
        bool recordingEnabled;
        bool saving;
        bool hasVideo;
    };
    // `hasVideo` is true only where the other three flags are all true. Recording itself does not
    // depend on saving: the second row still starts, stops and registers its video, as the checks
    // on `recordingEnabled` alone show.
    const Case cases[] = {
        {"recording and saving", true, true, true, true},
        {"recording, saving off", true, true, false, false},
        {"recording switched off", true, false, true, false},
        {"no recorder", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFakes media;
        RecordingSceneRecordingManager* recorder = nullptr;
        RigOptions options = c.withRecorder ? WithRecorder(&recorder, c.recordingEnabled) : RigOptions{};
        CoreRig rig(options);
        // Has to precede StartPlaying, since the session checked right after it already carries
        // the flag.
        MediaFakes::SetSaving(c.saving);
        rig.StartPlaying();
        ASSERT_EQ(rig.core->state.Value(), GameState::Playing);
        ASSERT_NE(rig.core->session, nullptr);
        EXPECT_EQ(rig.core->session->hasVideo, c.hasVideo);
        std::string localId = rig.core->session->localId;
        if (recorder) {
            EXPECT_EQ(recorder->gameObject().activeSelf(), c.recordingEnabled);
            if (c.recordingEnabled) {
                ASSERT_EQ(recorder->starts.size(), 1u);
                EXPECT_EQ(recorder->starts[0], (SceneRecordingManager::RecordingConfig{Mode::Realtime, 30}));
            } else {
                EXPECT_TRUE(recorder->calls.empty());
            }
        }

        // A quarter of a second is half the wait, so no stop may have reached the fake yet; the
        // later RunUntil carries the game past it.
        rig.core->StopGame(false);
        rig.RunSeconds(0.25);
        if (recorder) {
            EXPECT_TRUE(recorder->stops.empty()) << "the recorders are stopped after the 500 ms wait";
        }
        ASSERT_TRUE(rig.RunUntil(GameState::Ended));
        if (recorder && c.recordingEnabled) {
            ASSERT_EQ(recorder->stops.size(), 1u);
            // `videoPath` holds the session's local id here, not a file path, and the same id is
            // what the registry gets.
            EXPECT_EQ(recorder->stops[0].videoPath, localId);
            EXPECT_EQ(recorder->stops[0].targetLocation, Location::Temp);
            EXPECT_TRUE(recorder->stops[0].shouldUpload);
            EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Start", "Stop", "Unset"}));
            EXPECT_EQ(MetaGameVideoManager::miniGameVideoIds, std::vector<std::string>{localId});
        } else {
            EXPECT_TRUE(MetaGameVideoManager::miniGameVideoIds.empty());
        }
        EXPECT_EQ(rig.test->unobservedFailures(), 0);
    }
}

TEST(PartyGameCoreMediaTest, TheEndWaitsForTheRecordingToBeSaved) {
    // Counts the frames from StopGame to Ended for a given stop duration. It uses EXPECT_ where
    // the other tests use ASSERT_, because a fatal assertion returns without a value and cannot
    // stand in a lambda that returns an int.
    auto endedAfterEnding = [](int stopFrames) {
        RecordingSceneRecordingManager* recorder = nullptr;
        CoreRig rig(WithRecorder(&recorder, true, stopFrames));
        rig.StartPlaying();
        rig.core->StopGame(false);
        int ending = rig.frame;
        EXPECT_TRUE(rig.RunUntil(GameState::Ended));
        EXPECT_EQ(recorder->stops.size(), 1u);
        return rig.frame - ending;
    };
    // Subtracting the two runs cancels the fixed waits they share, so only the recorder's three
    // extra frames remain.
    EXPECT_EQ(endedAfterEnding(3) - endedAfterEnding(0), 3);
}

TEST(PartyGameCoreMediaTest, AFailingRecordingStopNeitherBlocksTheEndNorTheThumbnail) {
    MediaFakes media;
    RecordingSceneRecordingManager* recorder = nullptr;
    RigOptions options = WithRecorder(&recorder, true, 1);
    // The hook is copied before it is replaced; calling `options.extra` from inside its own
    // replacement would recurse without end.
    auto addRecorder = options.extra;
    options.extra = [&](engine::Scene& scene, PartyGameCore& core) {
        addRecorder(scene, core);
        // The fake's stop now fails with this text, which has to show up once in the error log
        // while the thumbnail and the collage entry are still produced.
        recorder->stopError = "disk full";
        media.capturer = &scene.CreateGameObject("ThumbnailCapturer").AddComponent<RecordingThumbnailCapturer>();
        core.thumbnailCapturer = media.capturer;
    };
    CoreRig rig(options);
    rig.StartPlaying();
    rig.core->StopGame(false);
    ASSERT_TRUE(rig.RunUntil(GameState::Ended));
    EXPECT_EQ(rig.test->log().Count(engine::LogLevel::Error, "PartyGameCore: stopping the mini-game recording failed: disk full"),
              1);
    EXPECT_TRUE(MetaGameVideoManager::miniGameVideoIds.empty()) << "no video is registered for a failed save";
    EXPECT_EQ(media.capturer->saves.size(), 1u);
    EXPECT_EQ(FirstToFivePartyCollage::GetThumbnailComponents().size(), 1u);
    EXPECT_EQ(rig.test->unobservedFailures(), 0);
}

// A game asks for thumbnails through its definition; a later request replaces the pending picture,
// which the core saves once, at the end, into the session's thumbnail file.
TEST(PartyGameCoreMediaTest, ThumbnailRequestsAndTheSaveAtTheEnd) {
    struct Case {
        const char* name;
        int requests;
        bool useActivityTiming;
        bool saving;
        SceneRecorder::Quality quality;
        Location location;
        int savedSequence;
        bool capturedForSave;
    };
    // `savedSequence` is the number of the picture that gets saved. With two requests the pictures
    // are 1 and 2 and the save takes 2; with none, or with the activity timing off, nothing is
    // pending, so the save makes its own capture, which is number 1. The location follows
    // `saving`: Upload when on, Temp when off.
    const Case cases[] = {
        {"two requests, the second wins", 2, true, false, SceneRecorder::Quality::P720, Location::Temp, 2, false},
        {"no request: a raw capture at the save", 0, true, true, SceneRecorder::Quality::P720, Location::Upload, 1, true},
        {"the activity timing is off", 2, false, false, SceneRecorder::Quality::P360, Location::Temp, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFakes media;
        RecordingSceneRecordingManager* recorder = nullptr;
        RigOptions options = WithRecorder(&recorder, true);
        auto addRecorder = options.extra;
        options.extra = [&](engine::Scene& scene, PartyGameCore& core) {
            addRecorder(scene, core);
            recorder->recordingQuality = c.quality;
            media.capturer = &scene.CreateGameObject("ThumbnailCapturer").AddComponent<RecordingThumbnailCapturer>();
        core.thumbnailCapturer = media.capturer;
            core.useActivityDefaultThumbnailTiming = c.useActivityTiming;
        };
        CoreRig rig(options);
        MediaFakes::SetSaving(c.saving);
        rig.StartPlaying();
        for (int i = 0; i < c.requests; ++i) {
            rig.core->activity->doThumbnailCapture->Publish({});
            rig.Run();
        }
        // Requests are ignored when the activity timing is off, so the two of the last row must
        // leave no capture before the save.
        EXPECT_EQ(media.capturer->captures.size(), static_cast<size_t>(c.useActivityTiming ? c.requests : 0));
        for (const auto& capture : media.capturer->captures) {
            EXPECT_EQ(capture.kind, RecordingThumbnailCapturer::CaptureKind::Raw);
            EXPECT_EQ(capture.size, SceneCapturer::Size::P720);
        }
        EXPECT_TRUE(media.capturer->saves.empty()) << "nothing is saved before the end";

        std::string localId = rig.core->session->localId;
        rig.core->StopGame(false);
        ASSERT_TRUE(rig.RunUntil(GameState::Ended));
        // The recorder's quality goes into the path only; the picture itself stays P720 even in
        // the P360 row.
        std::string expected = SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, c.quality, c.location);
        ASSERT_EQ(media.capturer->saves.size(), 1u);
        EXPECT_EQ(media.capturer->saves[0].path, expected);
        EXPECT_EQ(media.capturer->saves[0].picture.sequence, c.savedSequence);
        EXPECT_EQ(media.capturer->saves[0].capturedForSave, c.capturedForSave);
        EXPECT_EQ(media.capturer->saves[0].picture.size, SceneCapturer::Size::P720);
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(expected).parent_path()));
        EXPECT_EQ(rig.test->log().Count(engine::LogLevel::Warning, "Saving thumbnail " + localId + " to " + expected), 1);

        const std::vector<CollageComponent> components = FirstToFivePartyCollage::GetThumbnailComponents();
        ASSERT_EQ(components.size(), 1u);
        EXPECT_EQ(components[0].type, CollageComponentType::SessionThumbnail);
        EXPECT_EQ(components[0].path, localId);
        EXPECT_EQ(components[0].saliencyScore, 9) << "the rig's game is EggDrop";
    }
}

TEST(PartyGameCoreMediaTest, WithoutMediaServicesTheGameStillEnds) {
    CoreRig rig;
    rig.StartPlaying();
    // The request is published with no capturer or recorder in the rig, so both the capture and
    // the save at the end have nothing to call.
    rig.core->activity->doThumbnailCapture->Publish({});
    rig.core->StopGame(false);
    ASSERT_TRUE(rig.RunUntil(GameState::Ended));
    EXPECT_EQ(rig.test->log().Count(engine::LogLevel::Error, "PartyGameCore: "), 0);
    EXPECT_EQ(rig.test->unobservedFailures(), 0);
}

// On Ending the core stops the scene's game timer, found by the tag "Timer"; its count stays.
TEST(PartyGameCoreMediaTest, EndingStopsTheTimerTaggedTimer) {
    using TimeState = TimeController::TimeState;
    struct Case {
        const char* name;
        const char* tag;
        TimeState expected;
    };
    // The second row is the control: a timer without the tag is not found and keeps running after
    // the game has ended.
    const Case cases[] = {
        {"running timer", "Timer", TimeState::Ended},
        {"untagged timer", "Untagged", TimeState::Running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeController* timer = nullptr;
        RigOptions options;
        options.extra = [&](engine::Scene& scene, PartyGameCore&) {
            engine::GameObject& object = scene.CreateGameObject("GameTimer");
            object.SetTag(c.tag);
            timer = &object.AddComponent<TimeController>();
        };
        CoreRig rig(options);
        rig.StartPlaying();
        timer->StartTimer(60);
        std::optional<TimeState> atEnding;
        int remainingAtEnding = 0;
        // Sampling in the subscriber shows that the timer has already stopped when Ending is
        // announced, not merely by the time the game is Ended. The token ends the subscription
        // with the core.
        rig.core->state.Subscribe([&](const GameState& value) {
            if (value == GameState::Ending) {
                atEnding = timer->state;
                remainingAtEnding = timer->remainingTime;
            }
        }).AddTo(rig.core->destroyCancellationToken());
        rig.core->StopGame(true);
        ASSERT_TRUE(rig.RunUntil(GameState::Ended));
        ASSERT_TRUE(atEnding.has_value());
        EXPECT_EQ(*atEnding, c.expected) << "stopped inside the Ending step";
        EXPECT_EQ(timer->state, c.expected);
        // A timer that was not stopped goes on counting through the ending, so only the stopped
        // one can be compared.
        if (c.expected == TimeState::Ended) EXPECT_EQ(timer->remainingTime, remainingAtEnding) << "the count stays";
    }
}

// A game that runs out of time shows 00:00 on its timer when it ends, though the count (started a
// frame after play) is a frame short of it; a game stopped early keeps its count.
TEST(PartyGameCoreMediaTest, ATimedGameEndsWithItsTimerAtZero) {
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "out of time");
        TimeController* timer = nullptr;
        Timer* widget = nullptr;
        engine::ui::Text* label = nullptr;
        RigOptions options;
        options.timeLimit = 8;
        options.extra = [&](engine::Scene& scene, PartyGameCore&) {
            engine::GameObject& object = scene.CreateGameObject("GameTimer");
            object.SetTag(TimeController::kTag);
            widget = &object.AddComponent<Timer>();
            label = &engine::GameObject::Create("Label", &object).AddComponent<engine::ui::Text>();
            widget->timerLabel = label;
            timer = &object.AddComponent<TimeController>();
            timer->timer = widget;
        };
        CoreRig rig(options);
        rig.StartPlaying();
        // This frame makes the timer start later than the game clock. The limit of 8 seconds then
        // passes while the timer is still short of zero, so 00:00 has to come from the ending
        // itself.
        rig.Run();
        timer->StartTimer(8);
        std::string atEnding;
        rig.core->state.Subscribe([&](const GameState& value) {
            if (value == GameState::Ending) atEnding = label->text();
        }).AddTo(rig.core->destroyCancellationToken());
        // Stopping after 2 of 8 seconds leaves 8 - 2 = 6, shown as 00:06. The other case calls no
        // StopGame and relies on `timeLimit` to end the game.
        if (stopped) {
            rig.RunSeconds(2.0);
            rig.core->StopGame(true);
        }
        ASSERT_TRUE(rig.RunUntil(GameState::Ended));
        EXPECT_EQ(label->text(), stopped ? "00:06" : "00:00");
        EXPECT_EQ(atEnding, stopped ? "00:06" : "00:00") << "shown at the end";
        EXPECT_EQ(timer->state, TimeController::TimeState::Ended);
    }
}

// The match highlight: started once per game when the definition's conditions hold, about f
// seconds per game; paused between rounds, finished and registered in the deciding round or after
// the stop button.
TEST(PartyGameCoreMediaTest, MatchHighlightFrameRateAndLength) {
    struct Case {
        float videoLength;
        int rounds;
        int skipFrame;
        int frameRate;
        bool doubled;
        double seconds;
    };
    // Before any doubling the rates fit 30 / (skipFrame + 1), so a skip of 2 gives 10. The length
    // is the video's share per round: 30 / 5 = 6, while 10 / 5 = 2 is raised to 4. The last row
    // would give 30 / 1 = 30 but expects 6, so the length is limited from above as well.
    const Case cases[] = {
        {30.0f, 5, 2, 10, false, 6.0},  // f = 6, fr = 10, n = 10
        {30.0f, 5, 0, 30, false, 6.0},
        {10.0f, 5, 2, 10, false, 4.0},  // f clamped up to 4
        {54.0f, 9, 2, 20, true, 6.0},   // n = 18 > 10: twice the rate
        {30.0f, 0, -1, 30, false, 6.0}, // bad scene data: one round, no skip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.videoLength << " s, " << c.rounds << " rounds, skip " << c.skipFrame);
        RecordingSceneRecordingManager* highlight = nullptr;
        RigOptions options;
        options.extra = [&](engine::Scene& scene, PartyGameCore& core) {
            highlight = &scene.CreateGameObject("Highlight").AddComponent<RecordingSceneRecordingManager>();
            highlight->skipFrame = c.skipFrame;
            // The config is changed in a copy that then replaces the core's pointer, so whatever
            // else holds the original sees no change.
            auto config = std::make_shared<BestOfNMetagameConfig>(*core.bestOfNMetagameConfig);
            config->metaGameVideoLength = c.videoLength;
            config->numberOfRounds = c.rounds;
            core.bestOfNMetagameConfig = config;
            core.metaGameRecordingManager = highlight;
        };
        CoreRig rig(options);
        rig.StartPlaying();
        rig.core->activity->shouldStartVideoRecording->Publish({});
        rig.core->activity->shouldStartVideoRecording->Publish({});
        EXPECT_TRUE(rig.core->metaGameVideoRecordingStarted);
        ASSERT_EQ(highlight->starts.size(), 1u) << "once per game";
        EXPECT_EQ(highlight->starts[0], (SceneRecordingManager::RecordingConfig{Mode::FixedTime, c.frameRate}));
        EXPECT_EQ(highlight->audioInputType, SceneRecorder::AudioInputType::AudioSource);
        EXPECT_EQ(rig.test->log().Count("Video output frame rate = " + std::to_string(c.frameRate)), 1);
        // Running to one step short and then adding that step pins the pause to the exact frame:
        // the 6-second rows are still recording at 6 - kStep and paused at 6.
        rig.RunSeconds(c.seconds - CoreRig::kStep);
        EXPECT_FALSE(highlight->paused);
        rig.RunSeconds(CoreRig::kStep);
        EXPECT_TRUE(highlight->paused);
        std::vector<std::string> expected{"SetCameras", "Start"};
        if (c.doubled) expected.push_back("PauseAudio");
        expected.push_back("Pause");
        EXPECT_EQ(highlight->calls, expected);
    }
}

TEST(PartyGameCoreMediaTest, MatchHighlightIsFinishedOnlyInTheDecidingRoundOrByTheStopButton) {
    struct Case {
        const char* name;
        int leftWins;
        int leftScore;
        bool stopButton;
        bool finished;
    };
    // With 5 : 1 the left side gains another win: 1 + 1 = 2 is below three, while 2 + 1 = 3
    // decides the match. With 0 : 1 it stays at 2 and the match is still open. The stop button
    // finishes the highlight though the left side has no win at all.
    const Case cases[] = {
        {"a round in the middle", 1, 5, false, false},
        {"the deciding round of five", 2, 5, false, true},
        {"the deciding round lost", 2, 0, false, false},
        {"the stop button", 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFakes media;
        RecordingSceneRecordingManager* highlight = nullptr;
        RigOptions options;
        options.extra = [&](engine::Scene& scene, PartyGameCore& core) {
            highlight = &scene.CreateGameObject("Highlight").AddComponent<RecordingSceneRecordingManager>();
            core.metaGameRecordingManager = highlight;
            auto config = std::make_shared<BestOfNMetagameConfig>(*core.bestOfNMetagameConfig);
            config->numberOfRounds = 5;  // best of five: three wins decide
            core.bestOfNMetagameConfig = config;
        };
        CoreRig rig(options);
        rig.core->SetCurrentMetaGameScore(c.leftWins, 0);
        rig.StartPlaying();
        rig.core->activity->shouldStartVideoRecording->Publish({});
        // Long enough for the highlight to reach its length and pause; the assertion below guards
        // that, since the later checks assume it.
        rig.RunSeconds(10);
        ASSERT_TRUE(highlight->paused);
        rig.SetScores(c.leftScore, 1);
        rig.core->StopGame(c.stopButton);
        ASSERT_TRUE(rig.RunUntil(GameState::Ended));
        if (c.finished) {
            ASSERT_EQ(highlight->stops.size(), 1u);
            // `rfind` from position 0 tests for a prefix. The id is `local_` plus ten characters,
            // 16 in all, and differs from the session's own id, so the match video and the
            // mini-game video stay apart.
            EXPECT_EQ(highlight->stops[0].videoPath.rfind("local_", 0), 0u);
            EXPECT_EQ(highlight->stops[0].videoPath.size(), 16u);
            EXPECT_NE(highlight->stops[0].videoPath, rig.core->session->localId);
            EXPECT_EQ(MetaGameVideoManager::metaGameVideoIds, std::vector<std::string>{highlight->stops[0].videoPath});
            EXPECT_FALSE(highlight->hasRecorder);
        } else {
            // `isRecording` stays true during a pause, so a later round's game can resume this
            // recorder instead of starting it.
            EXPECT_TRUE(highlight->stops.empty());
            EXPECT_TRUE(MetaGameVideoManager::metaGameVideoIds.empty());
            EXPECT_TRUE(highlight->isRecording()) << "kept, paused, for the next round";
            EXPECT_EQ(highlight->calls.back(), "Pause");
        }
    }
}

TEST(PartyGameCoreMediaTest, AResumedHighlightIsNotStartedAgain) {
    RecordingSceneRecordingManager* highlight = nullptr;
    RigOptions options;
    options.extra = [&](engine::Scene& scene, PartyGameCore& core) {
        highlight = &scene.CreateGameObject("Highlight").AddComponent<RecordingSceneRecordingManager>();
        core.metaGameRecordingManager = highlight;
    };
    CoreRig rig(options);
    // Brings the fake into the state an earlier round leaves behind, started and paused. Clearing
    // `calls` then leaves only what the core does in this game.
    highlight->StartRecordingIfNeeded({Mode::FixedTime, 10});
    highlight->PauseRecording();
    highlight->calls.clear();
    rig.StartPlaying();
    rig.core->activity->shouldStartVideoRecording->Publish({});
    EXPECT_EQ(highlight->calls, (std::vector<std::string>{"SetCameras", "Resume"}));
    EXPECT_FALSE(highlight->paused);
    EXPECT_EQ(rig.test->log().Count("Video output frame rate"), 0);
}

// Inside a party match the timer and the score changes feed the definition's highlight
// conditions until the highlight has started; outside a match nothing is checked.
TEST(PartyGameCoreMediaTest, HighlightConditionsAreFedByTheTimerAndTheScores) {
    using Condition = ActivityBase::VideoRecordingCondition;
    struct Case {
        const char* name;
        bool inMatch;
        Condition condition;
        double playSeconds;
        int leftScore;
        bool started;
    };
    // The time rows lie on either side of the mark: 3.0 seconds meets the condition of 3 and 2.0
    // does not. The score row plays for 0 seconds, so the change from 0 to 5 has to fulfil it. The
    // last row plays for 4 seconds, past its condition, and is held back only by not being in a
    // match.
    const Case cases[] = {
        {"time condition met", true, {Condition::ConditionType::Time, 3}, 3.0, 0, true},
        {"time condition not yet met", true, {Condition::ConditionType::Time, 3}, 2.0, 0, false},
        {"score condition met", true,
         {Condition::ConditionType::Score, 15, Condition::ScoreUpdateMechanism::Increment, 5}, 0.0, 5, true},
        {"outside a match", false, {Condition::ConditionType::Time, 3}, 4.0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSceneRecordingManager* highlight = nullptr;
        RigOptions options;
        options.extra = [&](engine::Scene& scene, PartyGameCore& core) {
            core.activity->videoRecordingConditions = {c.condition};
            if (!c.inMatch) return;
            highlight = &scene.CreateGameObject("Highlight").AddComponent<RecordingSceneRecordingManager>();
            core.metaGameRecordingManager = highlight;
        };
        CoreRig rig(options);
        rig.StartPlaying();
        rig.RunSeconds(c.playSeconds);
        if (c.leftScore) rig.SetScores(c.leftScore, 0);
        EXPECT_EQ(rig.core->metaGameVideoRecordingStarted, c.started);
        // Checking the condition itself shows that outside a match it was not evaluated, not just
        // that its result went unused.
        EXPECT_EQ(rig.core->activity->videoRecordingConditions[0].isFulfilled, c.started);
        if (highlight) {
            EXPECT_EQ(highlight->starts.size(), c.started ? 1u : 0u);
        }
    }
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
