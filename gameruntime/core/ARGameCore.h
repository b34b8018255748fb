#pragma once

#include "bodytracking/frames/FrameInformation.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/ReactiveProperty.h"
#include "gameruntime/core/DetectionSubscription.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/analytics/Session.h"
#include "gameruntime/sessions/MetricsTracker.h"
#include "gameruntime/sessions/SessionController.h"
#include "gameruntime/ui/HighScoreSource.h"
#include "media/capture/ThumbnailCapturer.h"
#include "media/recordingcontrol/SceneRecordingManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Texture;
namespace ui {
class Canvas;
class RawImage;
class RectTransform;
}  // namespace ui
}  // namespace engine

namespace Lumo {
class CvDetectionManager;
}

namespace Rhythm {
class AudioSourceManager;
}

namespace Fizzmoor::Common {

// Runs one single-player (one-score) game scene: the camera picture, the pose feed of the scene's
// components, the game state, the play session, the recording, the analytics of the run and the
// close-down at the end. Found by type or by its object's name "ARGameCore".
//
// States: Initializing (Reset at start) -> Setup (first camera frame; the session is made first)
// -> Playing (one frame after OnInitialSetupDone) -> Ending (StopGame, an app pause, or a scene
// component such as the health controller writing Ending) -> Ended (after the post-processing).
// No countdown, game timer or score limits; the state is not mirrored onto the event bus.
//
// The end of a game, in order: end the session, stop the scene's "Timer", start the
// post-processing (500 ms wait, then the recording stops into the Upload folder when session
// saving is on, else Temp, the thumbnail path is published, and one frame later Ended), the
// Ending handlers, then the end analytics.
//
// Main thread only, except the best-score query, which runs on a worker; its result is applied
// on the main thread.
class ARGameCore : public engine::Component, public HighScoreSource {
public:
    enum class GameState : int32_t {
        Initializing = 0,
        Setup = 1,
        Playing = 2,
        Ending = 3,
        Ended = 4,
    };
    enum class PostProcessVideoState : int32_t {
        Init = 0,
        Waiting = 1,  // the 500 ms wait before the recording is stopped is running
        AfterWait = 2,
    };
    // The player's best score of a game (by its GameId name); none when the backend has none.
    using BestScoreQuery = std::function<engine::Task<std::optional<float>>(std::string gameId)>;

    static constexpr const char* kObjectName = "ARGameCore";
    static constexpr const char* kStopGameError = "Unexpected calling StopGame() while game has not started";
    static constexpr const char* kLogPrefix = "ARGameCore: ";
    static constexpr float kHdAspect = 1.7777778f;
    static constexpr double kPostProcessWaitSeconds = 0.5;
    static constexpr int32_t kRecordingFrameRate = 30;
    static constexpr double kFirstStatsSeconds = 2.0;
    static constexpr int kStatsIntervalSeconds = 10;

    // This game's definition.
    std::shared_ptr<ActivityBase> activity;
    // Read by the scene's components to play sounds.
    engine::Ref<Rhythm::AudioSourceManager> audioSourceManager;
    // Every assignment is published, also an unchanged value.
    engine::ReactiveProperty<GameState> state{GameState::Initializing};
    // Every pose detection, in every state.
    engine::Event<std::shared_ptr<Lumo::PoseDetection>> didCapturePose;
    // Made on the first camera frame.
    std::shared_ptr<Session> session;
    engine::Ref<SessionController> sessionController;
    bool isRestart = false;
    // The best score fetched from the backend; 0 until one arrives.
    float highScore = 0.0f;
    engine::Ref<engine::ui::RawImage> videoBackground;
    engine::Ref<Lumo::CvDetectionManager> detectionManager;
    engine::Ref<MetricsTracker> metricsTracker;
    // The camera picture's rectangle; other components convert coordinates with it.
    engine::Ref<engine::ui::RectTransform> videoFrameTransform;
    // Active only while Playing, and inactive while Playing.
    std::vector<engine::Ref<engine::GameObject>> enableDuringPlay;
    std::vector<engine::Ref<engine::GameObject>> disableDuringPlay;
    engine::Ref<engine::Camera> camera;
    PostProcessVideoState postProcessVideoState = PostProcessVideoState::Init;
    engine::Ref<ThumbnailCapturer> thumbnailCapturer;
    engine::Ref<SceneRecordingManager> recordingManager;
    // A video URL to play instead of the camera, consumed by the next core that is created.
    static inline std::string debugVideoPath;
    engine::Event<const std::string&> onSetDebugVideoPath;
    engine::ReactiveProperty<float> didFetchHighScore{0.0f};
    // Scene-bound callbacks, run on entering Ending, Ended and Playing.
    std::vector<std::function<void()>> gameEndingHandler;
    std::vector<std::function<void()>> gameDidEndHandler;
    std::vector<std::function<void()>> gameDidStartHandler;
    bool isEndedByStopButton = false;
    // Real seconds since start-up when Playing began.
    float gameStartTime = 0.0f;
    bool enforceCameraToHdAspectRatio = true;
    engine::Ref<engine::ui::Canvas> videoInputCanvas;
    // Sends the game's analytics events.
    bool enableTracking = true;
    // App pauses are ignored in the editor (the developer's pause, not the player's); tests of
    // the pause road clear it.
    bool ignoresAppPause;
    // Unset: the backend gateway's best score of the current user.
    BestScoreQuery bestScoreQuery;

    ARGameCore();
    ~ARGameCore() override;

    static void SetDebugVideoPath(const std::string& url) { debugVideoPath = url; }
    // Waits one engine frame, then sets Playing whatever the state is then.
    void OnInitialSetupDone();
    // Only in Playing: records the flag and sets Ending. Otherwise logs kStopGameError.
    void StopGame(bool isTriggeredByStopButton);
    void StartGameSetup() {}
    static std::shared_ptr<engine::Texture> CropFrameIfNeeded(std::shared_ptr<engine::Texture> texture) { return texture; }
    engine::Task<void> FetchHighScore();

    engine::ReactiveProperty<float>& fetchedHighScore() override { return didFetchHighScore; }

    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;
    void OnAppPauseChanged(bool isPaused) override;

private:
    void SetupView();
    void Reset();
    void AddDetectionHandlers();
    void RemoveDetectionHandlers();
    void HandleCameraFrame(const Lumo::FrameInformation& frame);
    void HandlePose(const std::shared_ptr<Lumo::PoseDetection>& detection);
    void ShowPlayObjects(bool playing);
    void ObserveGameState(GameState value);
    void GameDidStart();
    engine::Task<void> WaitNextFrameThenPlay();
    engine::Task<void> SendFirstStats();
    engine::Task<void> SendPeriodicStats();
    void GameEnding();
    engine::Task<void> PostProcessVideoAndEndGame();
    void GameDidEnd();
    void StopGameTimerObject();
    std::string SessionLocalId() const;
    static engine::Task<std::optional<float>> QueryBackendBestScore(std::string gameId);
    static void RunHandlers(const std::vector<std::function<void()>>& handlers, const char* what);

    DetectionSubscription detection_;
    bool thumbnailBindingDone_ = false;
    // The last Playing flag applied to the play objects; repeated values change nothing.
    std::optional<bool> playingShown_;
};

// The state's member name ("Initializing" ... "Ended"); the number as text otherwise.
std::string ARGameStateName(ARGameCore::GameState state);

}  // namespace Fizzmoor::Common
