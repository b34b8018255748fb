/*
 * Runs one round of a party match as a state machine from Initializing through Setup, Playing,
 * CountingDown and Ending to Ended. Code changes the round by writing state; ObserveGameState
 * mirrors the value and calls the method for it. A camera frame leads to Setup, OnInitialSetupDone
 * to Playing, and the time limit, a score limit, StopGame or an app pause to Ending. GameEnding
 * closes the session and counts the round, then PostProcessVideoAndEndGame finishes the
 * recordings, thumbnail and end sound before it writes Ended. Waiting work hangs on the destroy
 * token, and references are read again after waits.
 */
#include "gameruntime/core/PartyGameCore.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/UiRenderer.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/util/RandomUtils.h"
#include "gameruntime/core/PartyMinigameAnalyticsTracker.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/eventbus/GameStateEvent.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/party/FirstToFivePartyCollage.h"
#include "media/party/MetaGameVideoManager.h"
#include "media/sessionfiles/PartyFileManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

namespace Fizzmoor::Common {
namespace {

constexpr const char* kPartyGameCoreLogPrefix = "PartyGameCore: ";

// Runs one media step of the end of the game; its failure is logged and never keeps the game from
// reaching Ended.
template <class Step>
engine::Task<void> RunMediaStep(const char* what, Step step) {
    try {
        co_await step();
    } catch (const engine::OperationCanceledException&) {
        // Cancellation has to leave this function: swallowed here, it would let the caller carry
        // on with the next media step after the component is gone.
        throw;
    } catch (const std::exception& error) {
        engine::LogError(std::string(kPartyGameCoreLogPrefix) + what + " failed: " + error.what());
    }
}

}  // namespace

// The method is registered under a name because GameIsCountingDown schedules it by that name
// through Invoke.
PartyGameCore::PartyGameCore() : ignoresAppPause(PlatformUtils::isEditor) {
    RegisterInvokable(kShowResultForTimedGames, [this] { ShowResultForTimedGames(); });
}

PartyGameCore::~PartyGameCore() = default;

void PartyGameCore::OnCreated() {
    engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
}

void PartyGameCore::OnStarted() {
    if (gameEventChannel) gameEventChannel->isReady = false;
    if (!gameStateChannel) engine::LogWarning(std::string(kPartyGameCoreLogPrefix) + "no GameStateChannel; states are not mirrored");
    if (!audioSourceManager) engine::LogWarning(std::string(kPartyGameCoreLogPrefix) + "no AudioSourceManager; the end sound is skipped");
    if (!metricsTracker) engine::LogWarning(std::string(kPartyGameCoreLogPrefix) + "no MetricsTracker; play metrics are skipped");

    // Subscribed before Reset, so the state that Reset writes already has its observer.
    state.Subscribe([this](const GameState& value) { ObserveGameState(value); }).AddTo(destroyCancellationToken());
    SetupForLandscape();
    Reset();
    if (BazaarPartyGameSessionController* controller = sessionController.get()) {
        scoreChangedHandle_ = controller->scoreChanged.Add([this] { CheckForGameEndState(); }, this);
        // Remembers which controller holds the handler, so OnDestroyed removes it from that one
        // even if sessionController has been set to another since.
        subscribedSessionController_ = controller;
    } else {
        engine::LogError(std::string(kPartyGameCoreLogPrefix) + "sessionController is not set; scores and sessions are skipped");
    }
    if (activity) {
        activity->shouldStartVideoRecording->Subscribe(
            [this](const ActivityBase::Unit&) { RecordHighlight().Forget("PartyGameCore.RecordHighlight"); },
            destroyCancellationToken());
    }
}

void PartyGameCore::OnDestroyed() {
    RemoveDetectionHandlers();
    if (BazaarPartyGameSessionController* controller = subscribedSessionController_.get()) {
        controller->scoreChanged.Remove(scoreChangedHandle_);
    }
    didCapturePose.Remove(analyticsPoseHandle_);
}

// Keeps the canvas height and derives the width from it: with an aspect of 1.5, a height of 600
// would give a width of 900.
void PartyGameCore::SetupForLandscape() {
    if (engine::Camera* camera = mCamera.get()) camera->SetAspect(kLandscapeAspect);
    if (engine::ui::Canvas* canvas = videoInputCanvas.get()) {
        engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(canvas->gameObject());
        float height = rect.sizeDelta().y;
        rect.SetSizeDelta({height * kLandscapeAspect, height});
    }
}

// The order matters. Old handlers go first, so they are not registered twice; Initializing is
// written before the new ones are added, so the first camera frame finds that state and moves on
// to Setup; the manager's object is switched on last, when its frames already have a receiver.
void PartyGameCore::Reset() {
    RemoveDetectionHandlers();
    state = GameState::Initializing;
    AddDetectionHandlers();
    if (Lumo::CvDetectionManager* manager = detectionManager.get()) manager->gameObject().SetActive(true);
}

void PartyGameCore::AddDetectionHandlers() {
    Lumo::CvDetectionManager* manager = detectionManager.get();
    if (!manager) {
        engine::LogError(std::string(kPartyGameCoreLogPrefix) + "detectionManager is not set; the game never leaves Initializing");
        return;
    }
    detection_.Subscribe(
        *manager, [this](const Lumo::FrameInformation& frame) { HandleCameraFrame(frame); },
        [this](std::shared_ptr<Lumo::PoseDetection> detection) { HandlePose(detection); }, this);
}

void PartyGameCore::RemoveDetectionHandlers() { detection_.Unsubscribe(); }

// Keeps the game from hanging in Initializing when no camera frame arrives. HandleCameraFrame is
// the usual way out; this check goes on to Setup without a picture.
void PartyGameCore::OnFrame() {
    if (state.Value() != GameState::Initializing) {
        // A negative value means that no wait is being timed, so a later return to Initializing
        // starts counting from zero.
        initializingSince_ = -1.0;
        return;
    }
    Lumo::CvDetectionManager* manager = detectionManager.get();
    // The clock starts only once the manager has started, so its loading time does not use up the
    // allowance for a first picture.
    if (!manager || !manager->isStarted()) return;
    const double now = engine::Time::time();
    if (initializingSince_ < 0.0) initializingSince_ = now;
    const bool unplayable = manager->InputUnplayable();
    const bool camera = !manager->mockDetector && manager->frameProviderType == Lumo::CvDetectionManager::FrameProviderType::Camera;
    // Unplayable input moves on at once. A missing picture counts only for a real camera, and only
    // after kNoPictureSeconds; a mock detector or another frame source may stay without one for
    // longer.
    if (!unplayable && !(camera && now - initializingSince_ >= kNoPictureSeconds)) return;
    engine::LogWarning(std::string(kPartyGameCoreLogPrefix) +
                       (unplayable ? "the body-tracking input cannot be played" : "no picture yet") +
                       "; going on to the setup, which says so");
    state = GameState::Setup;
}

void PartyGameCore::HandleCameraFrame(const Lumo::FrameInformation& frame) {
    if (engine::ui::RawImage* background = videoBackground.get()) {
        ShowCameraFrame(*background, frame.texture, frame.shouldMirror);
    }
    // Frames keep coming in later states, and without this test each of them would throw the game
    // back to Setup.
    if (state.Value() == GameState::Initializing) state = GameState::Setup;
}

void PartyGameCore::HandlePose(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    if (didCapturePose.HasHandlers()) didCapturePose.Invoke(detection);
}

void PartyGameCore::ObserveGameState(GameState value) {
    // Mirrored before the switch, so handlers called below that read the channel find the new
    // state.
    if (GameStateChannel* channel = gameStateChannel.get()) channel->gameState = value;
    switch (value) {
        case GameState::Playing: GameDidStart(); break;
        case GameState::CountingDown: GameIsCountingDown(); break;
        case GameState::Ending: GameEnding(); break;
        case GameState::Ended: GameDidEnd(); break;
        case GameState::Initializing:
        case GameState::Setup: break;
    }
}

void PartyGameCore::OnInitialSetupDone() {
    WaitNextFrameThenPlay().Forget("PartyGameCore.OnInitialSetupDone");
}

engine::Task<void> PartyGameCore::WaitNextFrameThenPlay() {
    // Puts off Playing by one frame, so GameDidStart does not run inside the call that reported
    // the setup as done.
    co_await engine::NextFrame(destroyCancellationToken());
    state = GameState::Playing;
}

void PartyGameCore::GameDidStart() {
    RunHandlers(gameDidStartHandler, "gameDidStartHandler");
    StartGameTimer().Forget("PartyGameCore.StartGameTimer");
    if (gameEventChannel) {
        // Raised before the publish, so a listener reacting to the start event already finds the
        // channel ready.
        gameEventChannel->isReady = true;
        PublishOnBus(ToString(GameStateEvent::OnGameDidStart));
    }
    // Clears the flag of an earlier round; StopGame sets it again if the button ends this one.
    mIsEndedByStopButton = false;
    if (MetricsTracker* tracker = metricsTracker.get()) tracker->StartTracking();
    if (activity) activity->SetupThumbnailCaptureTiming();
    PartyMinigameAnalyticsTracker::TrackBeginMinigame(activity ? activity->id : GameId::Placeholder);
    // Zero means that no handler is registered. GameEnding removes the handler and restores the
    // zero, so entering Playing twice does not count poses twice.
    if (analyticsPoseHandle_ == 0) {
        analyticsPoseHandle_ = didCapturePose.Add([](std::shared_ptr<Lumo::PoseDetection> detection) {
            if (detection) PartyMinigameAnalyticsTracker::HandlePoseDetected(*detection);
        });
    }
    if (BazaarPartyGameSessionController* controller = sessionController.get(); controller && activity) {
        session = controller->CreateSession(*activity, IsMiniGameRecordingEnabled());
    }
    StartMiniGameRecording();
    SetupBinding();
}

bool PartyGameCore::IsMiniGameRecordingEnabled() const {
    SceneRecordingManager* recorder = recordingManager.get();
    return recorder && recorder->isRecordingEnabled();
}

void PartyGameCore::StartMiniGameRecording() {
    SceneRecordingManager* recorder = recordingManager.get();
    if (!recorder) return;
    if (!recorder->isRecordingEnabled()) {
        // With recording switched off, the recorder's whole object is disabled rather than left
        // idle in the scene.
        recorder->gameObject().SetActive(false);
        return;
    }
    recorder->gameObject().SetActive(true);
    recorder->StartRecordingIfNeeded(
        {SceneRecordingManager::RecordingConfig::RecordingMode::Realtime, kRecordingFrameRate});
}

void PartyGameCore::SetupBinding() {
    // The done flag keeps a second entry into Playing from adding a second subscription, which
    // would capture the thumbnail twice for one request.
    if (!useActivityDefaultThumbnailTiming || !activity || thumbnailBindingDone_) return;
    thumbnailBindingDone_ = true;
    activity->doThumbnailCapture->Subscribe(
        [this](const ActivityBase::Unit&) {
            if (thumbnailCapturer) thumbnailCapturer->doRawThumbnailCaptureWithSize.Publish(SceneCapturer::Size::P720);
        },
        destroyCancellationToken());
}

engine::Task<void> PartyGameCore::RecordHighlight() {
    if (metaGameVideoRecordingStarted || !metaGameRecordingManager) co_return;
    // Set before the first wait, so another request that arrives during recordingDelay returns at
    // once.
    metaGameVideoRecordingStarted = true;
    engine::CancellationToken token = destroyCancellationToken();
    if (activity && activity->recordingDelay > 0.0f) co_await engine::Delay(activity->recordingDelay, token);
    // The recorder may have been destroyed during the delay, so it is looked up again here and
    // after the later waits.
    SceneRecordingManager* recorder = metaGameRecordingManager.get();
    if (!recorder) co_return;

    BestOfNMetagameConfig defaults;
    const BestOfNMetagameConfig& config = bestOfNMetagameConfig ? *bestOfNMetagameConfig : defaults;
    // A match of no rounds or a negative frame skip in the scene data would divide by zero.
    int rounds = std::max(config.numberOfRounds, 1);
    // Shares the video length among the rounds and rounds up: 10 seconds over 3 rounds is 3.33, so
    // 4 seconds each, before the clamp to the allowed range.
    float seconds = std::clamp(std::ceil(config.metaGameVideoLength / static_cast<float>(rounds)), kMinHighlightSeconds,
                               kMaxHighlightSeconds);
    int baseRate = kRecordingFrameRate / (std::max(recorder->skipFrame, 0) + 1);
    int frames = static_cast<int>(seconds * static_cast<float>(baseRate) * static_cast<float>(rounds) /
                                  static_cast<float>(kRecordingFrameRate));
    // The base rate stands on both sides, so apart from truncation this asks whether seconds times
    // rounds exceeds kRecordingFrameRate. If that rate were 30 with no skipped frames, 8 seconds
    // over 5 rounds would give 40 frames against 30, and the recording would start at 60.
    bool doubled = baseRate < frames;
    int frameRate = doubled ? 2 * baseRate : baseRate;

    recorder->audioInputType = SceneRecorder::AudioInputType::AudioSource;
    recorder->SetContentCameras({squareCamera});
    // A highlight paused earlier is resumed, so the rounds add to one recording. The frame rate
    // worked out above is used only when a recording starts.
    if (recorder->isRecording()) {
        if (engine::AudioSource* source = recorder->recordingAudioSource.get()) source->UnPause();
        recorder->ResumeRecording();
    } else {
        engine::LogInfo("Video output frame rate = " + std::to_string(frameRate));
        if (engine::AudioSource* source = recorder->recordingAudioSource.get()) source->Play();
        recorder->StartRecordingIfNeeded({SceneRecordingManager::RecordingConfig::RecordingMode::FixedTime, frameRate});
    }
    if (doubled) {
        // In the doubled case sound is recorded for the first half only, while pictures go on for
        // the full time: of 8 seconds, 4 have audio.
        co_await engine::Delay(seconds * 0.5, token);
        if (SceneRecordingManager* current = metaGameRecordingManager.get()) {
            current->PauseAudioRecording();
            if (engine::AudioSource* source = current->recordingAudioSource.get()) source->Pause();
        }
        co_await engine::Delay(seconds * 0.5, token);
    } else {
        co_await engine::Delay(seconds, token);
    }
    if (SceneRecordingManager* current = metaGameRecordingManager.get()) {
        if (engine::AudioSource* source = current->recordingAudioSource.get()) source->Pause();
        // Paused, not stopped: FinishOrPauseHighlight decides at the end of the round whether the
        // video is finished.
        current->PauseRecording();
    }
}

// The first match wins: no activity or no time limit, the fast-games debug option, the activity's
// own limit, the match configuration, then the default. INT_MAX seconds is about 68 years, so an
// unlimited game does not reach the countdown by time. The debug value equals the countdown
// length, so such a game goes straight to CountingDown.
int64_t PartyGameCore::GameDuration() const {
    if (!activity || !activity->enableTimeLimit) return INT_MAX;
    if (DebugOptions* options = DebugOptions::Current(); options && options->fastGames()) return kCountdownSeconds;
    if (activity->overrideMetagameTimeLimit) return activity->customTimeLimit;
    if (activity->metagameConfig) return activity->metagameConfig->defaultGameDuration;
    return BestOfNMetagameConfig{}.defaultGameDuration;
}

engine::Task<void> PartyGameCore::StartGameTimer() {
    const int64_t duration = GameDuration();
    int64_t remaining = duration;
    engine::CancellationToken token = destroyCancellationToken();
    // The loop ends as soon as something else moves the state away from Playing. A 60-second limit
    // with a 5-second countdown takes 55 waits here, and the countdown covers the rest.
    while (state.Value() == GameState::Playing) {
        // "5 or less": a limit under 5 s still gets its countdown and ends 5 s later.
        if (remaining <= kCountdownSeconds) {
            state = GameState::CountingDown;
            co_return;
        }
        co_await engine::Delay(1.0, token);
        remaining -= 1;
        if (metaGameRecordingManager && !metaGameVideoRecordingStarted && activity) {
            // Passes the elapsed seconds, not the remaining ones: with 50 of 60 left, it reports
            // 10.
            activity->CheckVideoRecordingCondition(ActivityBase::VideoRecordingCondition::ConditionType::Time,
                                                   static_cast<int>(duration - remaining));
        }
    }
}

// Runs on every score change. A missing score controller counts as 0, and changes outside the
// active states are ignored, so a late point cannot end the round again.
void PartyGameCore::CheckForGameEndState() {
    if (!GameStateExtensions::IsConsideredActive(state.Value()) || !activity) return;
    BazaarPartyGameSessionController* controller = sessionController.get();
    if (!controller) return;
    BazaarPartyScoreController* leftController = controller->leftScoreController.get();
    BazaarPartyScoreController* rightController = controller->rightScoreController.get();
    int left = leftController ? leftController->score() : 0;
    int right = rightController ? rightController->score() : 0;
    if (metaGameRecordingManager && !metaGameVideoRecordingStarted) {
        activity->CheckVideoRecordingCondition(ActivityBase::VideoRecordingCondition::ConditionType::Score, left);
        activity->CheckVideoRecordingCondition(ActivityBase::VideoRecordingCondition::ConditionType::Score, right);
    }
    // Both limits are inclusive and one side is enough: with a minimum of 0, scores of 0 and 4 end
    // the round, as do 10 and 7 with a maximum of 10. The minimum is tested first.
    if (activity->enableMinScoreLimit && (activity->scoreMinimum >= left || activity->scoreMinimum >= right)) {
        state = GameState::Ending;
    } else if (activity->enableMaxScoreLimit && (left >= activity->scoreMaximum || right >= activity->scoreMaximum)) {
        state = GameState::Ending;
    }
}

void PartyGameCore::StartCountdown() {
    // Only Playing may enter the countdown; a second call would otherwise schedule another end.
    // StartGameTimer stops by itself once it sees the new state.
    if (state.Value() == GameState::Playing) state = GameState::CountingDown;
}

void PartyGameCore::GameIsCountingDown() {
    if (BazaarPartyGameSessionController* controller = sessionController.get()) controller->ShowCountdown();
    PublishOnBus(ToString(GameStateEvent::OnGameCountingDown));
    // The end is scheduled rather than awaited. A score limit can still end the round before the
    // call comes due.
    Invoke(kShowResultForTimedGames, kCountdownSeconds);
}

void PartyGameCore::ShowResultForTimedGames() {
    // If the round was ended during the countdown, this late call must not start a second ending.
    if (!GameStateExtensions::IsConsideredActive(state.Value())) return;
    // Set before the state write, because GameEnding reads it through StopGameTimerObject.
    endedOnTime_ = true;
    state = GameState::Ending;
}

void PartyGameCore::StopGame(bool isTriggeredByStopButton) {
    // A stop is accepted only in Playing. During the countdown it is logged and refused, and the
    // round runs to its scheduled end.
    if (state.Value() != GameState::Playing) {
        engine::LogError(kStopGameError);
        return;
    }
    // Written before Ending, since GameEnding hands the flag to the session and the analytics.
    mIsEndedByStopButton = isTriggeredByStopButton;
    state = GameState::Ending;
}

void PartyGameCore::GameEnding() {
    RunHandlers(gameEndingHandler, "gameEndingHandler");
    PublishOnBus(ToString(GameStateEvent::OnGameEnding));
    // Lowered after the publish, the reverse of GameDidStart, so the channel still counts as ready
    // while the ending event goes out.
    if (gameEventChannel) gameEventChannel->isReady = false;

    BazaarPartyGameSessionController* controller = sessionController.get();
    // A recording that failed or never reached its file leaves no video: the session is saved
    // without one.
    if (session && session->hasVideo) {
        if (SceneRecordingManager* recorder = recordingManager.get(); recorder && !recorder->recordingHasVideo()) {
            session->hasVideo = false;
        }
    }
    if (session && controller) {
        // A failure to end the session is only logged, so the timer, the match score and the media
        // work below still get their turn.
        try {
            controller->EndSession(session, !mIsEndedByStopButton, false);
        } catch (const std::exception& error) {
            engine::LogError(std::string(kPartyGameCoreLogPrefix) + "ending the session failed: " + error.what());
        }
    }
    StopGameTimerObject();
    didCapturePose.Remove(analyticsPoseHandle_);
    analyticsPoseHandle_ = 0;

    int p1 = 0;
    int p2 = 0;
    if (controller) {
        if (BazaarPartyScoreController* left = controller->leftScoreController.get()) p1 = left->score();
        if (BazaarPartyScoreController* right = controller->rightScoreController.get()) p2 = right->score();
    }
    // A draw gives both sides a point, so a match at 1:0 goes to 2:1. Without a session controller
    // both scores are 0, which also counts as a draw. The totals must be updated before the
    // post-processing starts, because FinishOrPauseHighlight uses them to tell whether the match
    // is over.
    if (p1 == p2) {
        leftPlayerTotalScore += 1;
        rightPlayerTotalScore += 1;
    } else if (p1 > p2) {
        leftPlayerTotalScore += 1;
    } else {
        rightPlayerTotalScore += 1;
    }
    PartyMinigameAnalyticsTracker::TrackEndMinigame(mIsEndedByStopButton, p1, p2);
    PostProcessVideoAndEndGame().Forget("PartyGameCore.PostProcessVideoAndEndGame");
}

engine::Task<void> PartyGameCore::PostProcessVideoAndEndGame() {
    engine::CancellationToken token = destroyCancellationToken();
    // Two callers can get here: GameEnding and the app-pause handler. Init takes the wait; a
    // caller that finds AfterWait already set skips it and starts on the media at once.
    if (postProcessVideoState == PostProcessVideoState::Init) {
        postProcessVideoState = PostProcessVideoState::Waiting;
        co_await engine::Delay(kPostProcessWaitSeconds, token);
        // The app-pause road has taken over while this run waited.
        if (postProcessVideoState != PostProcessVideoState::Waiting) co_return;
        postProcessVideoState = PostProcessVideoState::AfterWait;
    }
    // The steps run one after another, each behind its own error guard, so a recording that fails
    // to stop does not cost the round its highlight or thumbnail.
    co_await RunMediaStep("stopping the mini-game recording", [this] { return StopMiniGameRecording(); });
    co_await RunMediaStep("finishing the match highlight", [this] { return FinishOrPauseHighlight(); });
    co_await RunMediaStep("saving the thumbnail", [this] { return SaveThumbnail(); });
    // Added after the thumbnail step, because the collage entry refers to the session's image by
    // its id.
    if (session) {
        FirstToFivePartyCollage::AddImage(CollageComponentType::SessionThumbnail, session->localId,
                                          GetSaliencyScoreForGame(session->gameId));
    }
    co_await engine::NextFrame(token);

    double endSoundSeconds = 0.0;
    if (Rhythm::AudioSourceManager* audio = audioSourceManager.get()) {
        if (engine::AudioSource* background = audio->backgroundAudio.get()) background->Stop();
        std::shared_ptr<engine::AudioClip> clip = bestOfNMetagameConfig ? bestOfNMetagameConfig->endMinigameSound : nullptr;
        if (engine::AudioSource* effects = audio->soundEffect.get(); effects && clip) {
            effects->PlayOneShot(clip);
            // Rounds the clip length to whole milliseconds: 1.2346 seconds becomes 1.235. Without
            // a clip or an effects source it stays 0 and the wait is skipped.
            endSoundSeconds = std::round(static_cast<double>(clip->length()) * 1000.0) / 1000.0;
        }
    }
    // Ended switches off the detection manager and runs the end handlers, so it is held back until
    // the sound has played.
    if (endSoundSeconds > 0.0) co_await engine::Delay(endSoundSeconds, token);
    state = GameState::Ended;
}

void PartyGameCore::StopGameTimerObject() {
    engine::GameObject* timer = engine::GameObject::FindWithTag(TimeController::kTag);
    if (!timer) return;
    TimeController* control = timer->GetComponent<TimeController>();
    if (!control) return;
    // Out of time: the last second is shown gone, whatever frame the count had reached.
    if (endedOnTime_ && control->state == TimeController::TimeState::Running) {
        control->ShowTimeUp();
    } else if (control->state != TimeController::TimeState::Ended) {
        // Reached when the round ended by score or stop button, or when the timer was not running;
        // its count is left as it stands.
        control->state = TimeController::TimeState::Ended;
    }
}

engine::Task<void> PartyGameCore::StopMiniGameRecording() {
    if (!IsMiniGameRecordingEnabled() || !session) co_return;
    // Copied before the wait, so the video is registered under the id it was stopped with even if
    // session changes meanwhile.
    std::string localId = session->localId;
    // The pointer needs no test here, because IsMiniGameRecordingEnabled is false without a
    // recorder.
    co_await recordingManager.get()->StopRecordingIfNeeded(localId, SessionFileManager::Location::Temp, true);
    if (SceneRecordingManager* recorder = recordingManager.get()) recorder->UnsetSceneRecorder();
    MetaGameVideoManager::AddMiniGameVideo(localId);
}

engine::Task<void> PartyGameCore::FinishOrPauseHighlight() {
    SceneRecordingManager* recorder = metaGameRecordingManager.get();
    if (!recorder) co_return;
    // The highlight is finished when a side has enough points for the match or the stop button was
    // used. Otherwise it stays paused, and RecordHighlight can resume it.
    if (CheckIsMetaGameAboutToEnd() || mIsEndedByStopButton) {
        // The highlight gets an id of its own, since it can span several rounds and so is not tied
        // to one session.
        std::string id = Utils::RandomUtils::NewParseLocalId(10);
        co_await recorder->StopRecordingIfNeeded(id, SessionFileManager::Location::Temp, true);
        if (SceneRecordingManager* current = metaGameRecordingManager.get()) current->UnsetSceneRecorder();
        MetaGameVideoManager::AddMetaGameVideo(id);
    } else {
        if (engine::AudioSource* source = recorder->recordingAudioSource.get()) source->Pause();
        recorder->PauseRecording();
    }
}

engine::Task<void> PartyGameCore::SaveThumbnail() {
    if (!session) co_return;
    SceneRecordingManager* recorder = recordingManager.get();
    SceneRecorder::Quality quality = recorder ? recorder->recordingQuality : SceneRecorder::Quality::P720;
    // The player's setting for saving sessions decides the folder: kept sessions go to the upload
    // location, others to the temporary one.
    SessionFileManager::Location location =
        PlayerPrefsStore::saveSession() ? SessionFileManager::Location::Upload : SessionFileManager::Location::Temp;
    std::string path = PartyFileManager::instance().GetLocalSessionVideoThumbnailPath(session->localId, quality, location);
    engine::LogWarning("Saving thumbnail " + session->localId + " to " + path);
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // The error_code forms report through error instead of throwing, so a folder that cannot be
    // made is logged and does not abort the step.
    if (!std::filesystem::exists(folder, error)) {
        co_await engine::SwitchToMainThread(destroyCancellationToken());
        std::filesystem::create_directories(folder, error);
        if (error) engine::LogError(std::string(kPartyGameCoreLogPrefix) + "cannot create " + folder.string() + ": " + error.message());
    }
    if (thumbnailCapturer) {
        thumbnailCapturer->doThumbnailSaveDefaultToRawThumbnail.Publish({path, SceneCapturer::Size::P720});
    }
}

// The counterpart of Reset: handlers are removed before the manager's object is switched off, so
// nothing it sends while shutting down reaches this game.
void PartyGameCore::GameDidEnd() {
    RunHandlers(gameDidEndHandler, "gameDidEndHandler");
    if (MetricsTracker* tracker = metricsTracker.get()) tracker->StopTracking();
    RemoveDetectionHandlers();
    if (Lumo::CvDetectionManager* manager = detectionManager.get()) manager->gameObject().SetActive(false);
}

void PartyGameCore::OnAppPauseChanged(bool isPaused) {
    // Only going into the background matters; coming back changes nothing.
    if (ignoresAppPause || !isPaused) return;
    GameState current = state.Value();
    if (current == GameState::Ending && postProcessVideoState == PostProcessVideoState::Waiting) {
        // Takes over from the run that is still waiting. When that run wakes, it no longer finds
        // Waiting and returns, so the media steps are not done twice.
        postProcessVideoState = PostProcessVideoState::AfterWait;
        PostProcessVideoAndEndGame().Forget("PartyGameCore.PostProcessVideoAndEndGame");
    } else if (current == GameState::Playing) {
        // Set before StopGame, so the post-processing it leads to skips its wait. Passing false
        // keeps the pause from being recorded as a press of the stop button.
        postProcessVideoState = PostProcessVideoState::AfterWait;
        StopGame(false);
    }
}

// Replaces the totals with those of the rounds played before. It has to be called before this
// round's ending, which adds its points on top.
void PartyGameCore::SetCurrentMetaGameScore(int leftScore, int rightScore) {
    leftPlayerTotalScore = leftScore;
    rightPlayerTotalScore = rightScore;
}

bool PartyGameCore::CheckIsMetaGameAboutToEnd() const {
    int rounds = bestOfNMetagameConfig ? bestOfNMetagameConfig->numberOfRounds : BestOfNMetagameConfig{}.numberOfRounds;
    if (rounds % 2 == 0) engine::LogWarning(kEvenRoundsWarning);
    // The smallest number of points that is at least half the rounds: 3 rounds need 2, 5 need 3.
    // An even count such as 4 needs only 2, which both sides can reach, hence the warning.
    int needed = static_cast<int>(std::ceil(rounds * 0.5));
    return leftPlayerTotalScore >= needed || rightPlayerTotalScore >= needed;
}

// The weight passed along with the session's thumbnail for the collage. Games not listed get 0,
// and one listed game ranks below even that with -1.
int PartyGameCore::GetSaliencyScoreForGame(GameId gameId) {
    switch (gameId) {
        case GameId::EggDrop: return 9;
        case GameId::ChopperRace: return 7;
        case GameId::RezOzovida: return 9;
        case GameId::ShakeItOff: return 9;
        case GameId::DeroRuri: return -1;
        case GameId::CopyCat: return 10;
        case GameId::NailedIt: return 8;
        default: return 0;
    }
}

void PartyGameCore::PublishOnBus(const std::string& eventId) {
    if (gameEventChannel) gameEventChannel->PublishNew(eventId);
}

// Runs the handlers in list order and skips empty ones. A standard exception is logged with the
// list's name and the next handler still runs, so one faulty listener cannot block a state change.
void PartyGameCore::RunHandlers(const std::vector<std::function<void()>>& handlers, const char* what) {
    for (const auto& handler : handlers) {
        if (!handler) continue;
        try {
            handler();
        } catch (const std::exception& error) {
            engine::LogError(std::string(kPartyGameCoreLogPrefix) + what + " failed: " + error.what());
        }
    }
}

}  // namespace Fizzmoor::Common
