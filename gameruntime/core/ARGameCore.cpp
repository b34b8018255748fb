/*
 * Runs a game from one reactive state value: OnStarted subscribes to it, and each write of it can
 * set off the start, the ending or the final clean-up. Camera frames, the public calls and the
 * post-processing coroutine are the writers here, and other scene components can write it too.
 * Delays and frame waits take the destroy token, so they end with the component, and the stats and
 * post-processing runs check after a delay whether they are still wanted. Links to scene objects
 * are looked up when needed, since an object can be gone by then.
 */
#include "gameruntime/core/ARGameCore.h"

#include "backend/gateway/ParseGraphQLManager.h"
#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/UiRenderer.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/util/GameId.h"
#include "gameruntime/scores/TimeController.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>

namespace Fizzmoor::Common {
namespace {

float RealNow() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

}  // namespace

// The switch has no default, so a compiler can warn when a state is added without a name. A value
// outside the enum, such as 7, gives "7".
std::string ARGameStateName(ARGameCore::GameState state) {
    switch (state) {
        case ARGameCore::GameState::Initializing: return "Initializing";
        case ARGameCore::GameState::Setup: return "Setup";
        case ARGameCore::GameState::Playing: return "Playing";
        case ARGameCore::GameState::Ending: return "Ending";
        case ARGameCore::GameState::Ended: return "Ended";
    }
    return std::to_string(static_cast<int32_t>(state));
}

ARGameCore::ARGameCore() : ignoresAppPause(PlatformUtils::isEditor) {}

ARGameCore::~ARGameCore() = default;

void ARGameCore::OnCreated() {
    engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
    if (!debugVideoPath.empty()) {
        // The copy keeps the text passed to the handlers unchanged even if one of them calls
        // SetDebugVideoPath.
        const std::string url = debugVideoPath;
        if (Lumo::CvDetectionManager* manager = detectionManager.get()) {
            manager->SetProviderType(Lumo::CvDetectionManager::FrameProviderType::VideoUrl);
        }
        onSetDebugVideoPath.Invoke(url);
        engine::LogInfo("URL " + url + " set!");
        debugVideoPath.clear();
    }
    // Hides the play-only objects before OnStarted has subscribed to the state, so they do not
    // show in the meantime.
    for (const auto& object : enableDuringPlay) {
        if (engine::GameObject* live = object.get()) live->SetActive(false);
    }
}

void ARGameCore::OnStarted() {
    if (!sessionController) engine::LogWarning(std::string(kLogPrefix) + "no session controller; no session is made or saved");
    if (!metricsTracker) engine::LogWarning(std::string(kLogPrefix) + "no MetricsTracker; play metrics are skipped");
    engine::CancellationToken lifetime = destroyCancellationToken();
    // Both subscriptions must exist before Reset writes Initializing. That first write also
    // applies the not-playing setting to the play objects, as no setting has been recorded until
    // then.
    state.Subscribe([this](const GameState& value) { ShowPlayObjects(value == GameState::Playing); }).AddTo(lifetime);
    state.Subscribe([this](const GameState& value) { ObserveGameState(value); }).AddTo(lifetime);
    SetupView();
    Reset();
}

void ARGameCore::OnDestroyed() {
    RemoveDetectionHandlers();
}

// Only the width of the input canvas changes: a height of 1080 gives a width of about 1920. This
// happens whether or not the camera's aspect is enforced.
void ARGameCore::SetupView() {
    if (engine::Camera* gameCamera = camera.get(); gameCamera && enforceCameraToHdAspectRatio) gameCamera->SetAspect(kHdAspect);
    if (engine::ui::Canvas* canvas = videoInputCanvas.get()) {
        engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(canvas->gameObject());
        const float height = rect.sizeDelta().y;
        rect.SetSizeDelta({height * kHdAspect, height});
    }
}

// Removing the handlers before adding them keeps a single registration if this runs again. The
// state is written before the manager is activated, so the first frame finds Initializing and can
// create the session.
void ARGameCore::Reset() {
    FetchHighScore().Forget("ARGameCore.FetchHighScore");
    RemoveDetectionHandlers();
    AddDetectionHandlers();
    state = GameState::Initializing;
    if (Lumo::CvDetectionManager* manager = detectionManager.get()) manager->gameObject().SetActive(true);
}

void ARGameCore::AddDetectionHandlers() {
    Lumo::CvDetectionManager* manager = detectionManager.get();
    if (!manager) {
        engine::LogError(std::string(kLogPrefix) + "detectionManager is not set; the game never leaves Initializing");
        return;
    }
    // The callbacks hold a plain pointer to this component, so the subscription has to be dropped
    // in OnDestroyed.
    detection_.Subscribe(
        *manager, [this](const Lumo::FrameInformation& frame) { HandleCameraFrame(frame); },
        [this](std::shared_ptr<Lumo::PoseDetection> detection) { HandlePose(detection); }, this);
}

void ARGameCore::RemoveDetectionHandlers() { detection_.Unsubscribe(); }

void ARGameCore::HandleCameraFrame(const Lumo::FrameInformation& frame) {
    if (engine::ui::RawImage* background = videoBackground.get()) {
        ShowCameraFrame(*background, CropFrameIfNeeded(frame.texture), frame.shouldMirror);
    }
    // Runs for the first frame only, because the state then moves on. The session is assigned
    // before Setup is published so that subscribers can read it; without a controller or an
    // activity it stays null and the game still advances.
    if (state.Value() == GameState::Initializing) {
        if (SessionController* controller = sessionController.get(); controller && activity) {
            session = controller->CreateSession(*activity);
        }
        state = GameState::Setup;
    }
}

void ARGameCore::HandlePose(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    if (didCapturePose.HasHandlers()) didCapturePose.Invoke(detection);
}

// The first call has an effect even for false, since playingShown_ starts empty; after that only a
// change does, so Setup following Initializing is skipped. Both directions hide one group before
// showing the other. Leaving play walks the lists backwards: objects enabled as A, B are disabled
// as B, A.
void ARGameCore::ShowPlayObjects(bool playing) {
    if (playingShown_ == playing) return;
    playingShown_ = playing;
    auto set = [](const engine::Ref<engine::GameObject>& object, bool active) {
        if (engine::GameObject* live = object.get()) live->SetActive(active);
    };
    if (playing) {
        for (const auto& object : disableDuringPlay) set(object, false);
        for (const auto& object : enableDuringPlay) set(object, true);
    } else {
        for (auto it = enableDuringPlay.rbegin(); it != enableDuringPlay.rend(); ++it) set(*it, false);
        for (auto it = disableDuringPlay.rbegin(); it != disableDuringPlay.rend(); ++it) set(*it, true);
    }
}

// Writing an unchanged value is published too, so a second write of Playing, Ending or Ended would
// run its step again. Writers have to make sure that they make a real transition, as StopGame
// does.
void ARGameCore::ObserveGameState(GameState value) {
    switch (value) {
        case GameState::Playing: GameDidStart(); break;
        case GameState::Ending: GameEnding(); break;
        case GameState::Ended: GameDidEnd(); break;
        case GameState::Initializing:
        case GameState::Setup: break;
    }
}

void ARGameCore::OnInitialSetupDone() {
    WaitNextFrameThenPlay().Forget("ARGameCore.OnInitialSetupDone");
}

engine::Task<void> ARGameCore::WaitNextFrameThenPlay() {
    co_await engine::NextFrame(destroyCancellationToken());
    state = GameState::Playing;
}

void ARGameCore::GameDidStart() {
    // The start handlers run before the start time is taken, so their own running time is not part
    // of the reported duration.
    RunHandlers(gameDidStartHandler, "gameDidStartHandler");
    isEndedByStopButton = false;
    gameStartTime = RealNow();
    if (enableTracking && activity) AnalyticsManager::shared().StartRecordingGame(*activity);
    if (MetricsTracker* tracker = metricsTracker.get()) tracker->StartTracking();
    SendFirstStats().Forget("ARGameCore.SendFirstStats");
    SendPeriodicStats().Forget("ARGameCore.SendPeriodicStats");
    if (activity) activity->SetupThumbnailCaptureTiming();
    if (SceneRecordingManager* recorder = recordingManager.get()) {
        recorder->StartRecordingIfNeeded({SceneRecordingManager::RecordingConfig::RecordingMode::Realtime, kRecordingFrameRate});
    }
    // The subscription lasts until the component is destroyed, so it is made once; a second one
    // would capture each thumbnail twice.
    if (activity && !thumbnailBindingDone_) {
        thumbnailBindingDone_ = true;
        activity->doThumbnailCapture->Subscribe(
            [this](const ActivityBase::Unit&) {
                if (ThumbnailCapturer* capturer = thumbnailCapturer.get()) capturer->doThumbnailCapture.Publish(ThumbnailCapturer::Unit{});
            },
            destroyCancellationToken());
    }
}

std::string ARGameCore::SessionLocalId() const {
    return session ? session->localId : std::string();
}

// Sends nothing if the game has left Playing within the first two seconds. The "2s" label is a
// literal and has to be changed together with kFirstStatsSeconds.
engine::Task<void> ARGameCore::SendFirstStats() {
    co_await engine::Delay(kFirstStatsSeconds, destroyCancellationToken());
    if (state.Value() != GameState::Playing || !enableTracking || !activity) co_return;
    if (MetricsTracker* tracker = metricsTracker.get()) {
        AnalyticsManager::shared().TrackGamePlayStats(*activity, *tracker, "2s", SessionLocalId());
    }
}

// Labels are the summed intervals: "10s", "20s" and so on. The counter also advances while
// tracking is off, so tracking switched on after 15 seconds first reports "20s". A game that ends
// after 25 seconds sends two reports, and the loop exits at its third wake-up.
engine::Task<void> ARGameCore::SendPeriodicStats() {
    engine::CancellationToken token = destroyCancellationToken();
    int counter = 0;
    while (true) {
        co_await engine::Delay(kStatsIntervalSeconds, token);
        if (state.Value() != GameState::Playing) co_return;
        counter += kStatsIntervalSeconds;
        if (!enableTracking || !activity) continue;
        if (MetricsTracker* tracker = metricsTracker.get()) {
            AnalyticsManager::shared().TrackGamePlayStats(*activity, *tracker, fmt::format("{0}s", counter), SessionLocalId());
        }
    }
}

void ARGameCore::StopGame(bool isTriggeredByStopButton) {
    if (state.Value() != GameState::Playing) {
        engine::LogError(kStopGameError);
        return;
    }
    // Set before the state, because GameEnding reads it to tell a stopped game from a completed
    // one. A component that writes Ending directly leaves it false, as GameDidStart set it, and
    // the game counts as completed.
    isEndedByStopButton = isTriggeredByStopButton;
    state = GameState::Ending;
}

void ARGameCore::GameEnding() {
    if (SessionController* controller = sessionController.get(); controller && session) {
        // A failure here is only logged, so that the timer, the recording and the end handlers
        // still get their turn.
        try {
            controller->EndSession(session, !isEndedByStopButton, isRestart);
        } catch (const std::exception& error) {
            engine::LogError(std::string(kLogPrefix) + "ending the session failed: " + error.what());
        }
    }
    StopGameTimerObject();
    PostProcessVideoAndEndGame().Forget("ARGameCore.PostProcessVideoAndEndGame");
    RunHandlers(gameEndingHandler, "gameEndingHandler");
    // With the default rounding mode, 12.5 seconds are reported as 12 and 13.5 as 14.
    if (enableTracking && activity) {
        // Halves to even, as the duration is reported.
        const int duration = static_cast<int>(std::nearbyint(RealNow() - gameStartTime));
        AnalyticsManager& analytics = AnalyticsManager::shared();
        analytics.EndRecordingGame(*activity, session.get(), !isEndedByStopButton, duration, isRestart);
        // Default metrics take the place of a missing tracker, so the end event is sent in either
        // case, unlike the timed stats, which are skipped without one.
        static const GamePlayMetrics kUnmeasured;
        MetricsTracker* tracker = metricsTracker.get();
        analytics.TrackGamePlayStats(*activity, tracker ? static_cast<const GamePlayMetrics&>(*tracker) : kUnmeasured,
                                     "end_of_game", SessionLocalId());
    }
}

// A scene without a timer is accepted, and one that has already ended is not written again.
void ARGameCore::StopGameTimerObject() {
    engine::GameObject* timer = engine::GameObject::FindWithTag(TimeController::kTag);
    if (!timer) return;
    if (TimeController* control = timer->GetComponent<TimeController>();
        control && control->state != TimeController::TimeState::Ended) {
        control->state = TimeController::TimeState::Ended;
    }
}

// Can be started twice for one ending: by GameEnding, and by an app pause during the wait. The
// pause sets AfterWait first, so the second run skips the delay, and the first run wakes, no
// longer finds Waiting and leaves. That way one run alone stops the recording and sets Ended.
engine::Task<void> ARGameCore::PostProcessVideoAndEndGame() {
    engine::CancellationToken token = destroyCancellationToken();
    if (postProcessVideoState == PostProcessVideoState::Init) {
        postProcessVideoState = PostProcessVideoState::Waiting;
        co_await engine::Delay(kPostProcessWaitSeconds, token);
        // The app-pause road has taken over while this run waited.
        if (postProcessVideoState != PostProcessVideoState::Waiting) co_return;
        postProcessVideoState = PostProcessVideoState::AfterWait;
    }
    const SessionFileManager::Location target =
        PlayerPrefsStore::saveSession() ? SessionFileManager::Location::Upload : SessionFileManager::Location::Temp;
    // Taken once before the next waits, so that the recording and the thumbnail path use the same
    // id.
    const std::string localId = SessionLocalId();
    if (SceneRecordingManager* recorder = recordingManager.get()) {
        // The recorder can be destroyed during the wait below, so it is looked up again through
        // this reference before it is touched.
        engine::Ref<SceneRecordingManager> recorderRef = recorder;
        try {
            co_await recorder->StopRecordingIfNeeded(localId, target, true);
        } catch (const engine::OperationCanceledException&) {
            // Cancellation must leave the coroutine; treated as an ordinary failure, it would be
            // logged and the run would go on towards Ended.
            throw;
        } catch (const std::exception& error) {
            // Any other standard exception is logged and passed over, so a failed recording does
            // not keep the game from reaching Ended.
            engine::LogError(std::string(kLogPrefix) + "stopping the recording failed: " + error.what());
        }
        if (SceneRecordingManager* live = recorderRef.get()) live->UnsetSceneRecorder();
    }
    SceneRecordingManager* recorder = recordingManager.get();
    const SceneRecorder::Quality quality = recorder ? recorder->recordingQuality : SceneRecorder::Quality::P720;
    if (ThumbnailCapturer* capturer = thumbnailCapturer.get()) {
        capturer->doThumbnailSave.Publish(SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, quality, target));
    }
    co_await engine::NextFrame(token);
    state = GameState::Ended;
}

// The end handlers run while the tracker is still tracking. The detection handlers are removed
// before the manager is deactivated, so nothing it raises while shutting down reaches this
// component.
void ARGameCore::GameDidEnd() {
    RunHandlers(gameDidEndHandler, "gameDidEndHandler");
    if (MetricsTracker* tracker = metricsTracker.get()) tracker->StopTracking();
    RemoveDetectionHandlers();
    if (Lumo::CvDetectionManager* manager = detectionManager.get()) manager->gameObject().SetActive(false);
}

// Acts on the pause and not on the return from it. Setting AfterWait before StopGame lets the
// post-processing start without its half-second delay. Passing false means the game is recorded as
// completed, not as stopped by the button. In the remaining cases there is nothing to hurry.
void ARGameCore::OnAppPauseChanged(bool isPaused) {
    if (ignoresAppPause || !isPaused) return;
    const GameState current = state.Value();
    if (current == GameState::Ending && postProcessVideoState == PostProcessVideoState::Waiting) {
        postProcessVideoState = PostProcessVideoState::AfterWait;
        PostProcessVideoAndEndGame().Forget("ARGameCore.PostProcessVideoAndEndGame");
    } else if (current == GameState::Playing) {
        postProcessVideoState = PostProcessVideoState::AfterWait;
        StopGame(false);
    }
}

engine::Task<void> ARGameCore::FetchHighScore() {
    if (!activity) co_return;
    engine::CancellationToken token = destroyCancellationToken();
    const std::string gameId = GameIdMethods::Name(activity->id);
    std::optional<float> best;
    // Carries the error text out of the catch block, because C++ does not allow co_await inside a
    // handler and the switch to the main thread has to come first.
    std::string failure;
    try {
        engine::Task<std::optional<float>> query = bestScoreQuery ? bestScoreQuery(gameId) : QueryBackendBestScore(gameId);
        best = co_await query;
    } catch (const engine::OperationCanceledException&) {
        co_return;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // The query may finish on a worker thread, while the members below belong to the main thread.
    co_await engine::SwitchToMainThread(token);
    if (!failure.empty()) {
        engine::LogWarning(std::string(kLogPrefix) + "the best score of " + gameId + " could not be fetched: " + failure);
        co_return;
    }
    if (!best) co_return;
    if (!std::isfinite(*best)) {
        engine::LogWarning(std::string(kLogPrefix) + "the backend's best score of " + gameId + " is not a number; ignored");
        co_return;
    }
    // Stored before it is published, so a subscriber that reads highScore sees the new value.
    highScore = *best;
    didFetchHighScore = *best;
}

// Static, because it runs on a worker and must not touch the component; the id is passed by value
// so that it lives as long as the coroutine.
engine::Task<std::optional<float>> ARGameCore::QueryBackendBestScore(std::string gameId) {
    co_await engine::SwitchToThreadPool();
    using Result = platform::graphql::OperationResult<Codegen::IGetUserBestScoreAndSessionsCountResult>;
    // Turns the subscription's callbacks into something that can be awaited: a result resumes the
    // coroutine, an error is thrown from the await and reaches the catch in FetchHighScore.
    engine::CompletionSource<Result> source;
    auto subscription = ParseGraphQLManager::instance()->GetUserBestScoreAndSessionsCount(gameId).Subscribe(
        [source](const Result& result) mutable { source.SetResult(result); },
        [source](std::exception_ptr error) mutable { source.SetException(error); });
    Result result = co_await source.GetTask();
    subscription.Dispose();
    // Every level of the reply can be absent, and a gap at any of them means no score, which is
    // kept apart from a score of 0. Only the first edge is read.
    if (!result.Data || !result.Data->Best()) co_return std::nullopt;
    const auto& edges = result.Data->Best()->Edges();
    if (!edges || edges->empty() || !edges->front() || !edges->front()->Node()) co_return std::nullopt;
    const std::optional<double>& score = edges->front()->Node()->Score();
    if (!score) co_return std::nullopt;
    co_return static_cast<float>(*score);
}

// An exception from one handler is logged and the next still runs; empty entries are skipped, as
// calling one would throw. Types not derived from std::exception pass through. A handler must not
// add to or remove from the list being run, since that can invalidate the loop.
void ARGameCore::RunHandlers(const std::vector<std::function<void()>>& handlers, const char* what) {
    for (const auto& handler : handlers) {
        if (!handler) continue;
        try {
            handler();
        } catch (const std::exception& error) {
            engine::LogError(std::string(kLogPrefix) + what + " failed: " + error.what());
        }
    }
}

}  // namespace Fizzmoor::Common
