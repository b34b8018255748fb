#pragma once

#include "bodytracking/frames/FrameInformation.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/ReactiveProperty.h"
#include "gameruntime/core/DetectionSubscription.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/analytics/Session.h"
#include "foundation/util/GameId.h"
#include "foundation/util/GameState.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"
#include "gameruntime/sessions/MetricsTracker.h"
#include "media/capture/ThumbnailCapturer.h"
#include "media/recordingcontrol/SceneRecordingManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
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

class BazaarPartyGameSessionController;
class GameStateChannel;
class RBGameEventChannel;

// Runs one two-player mini-game scene from camera hook-up to its end sound: the state machine,
// the camera picture, the pose feed of the scene's rules, the game timer and score limits, the
// play session, the round's match point, the scene event bus, the mini-game and match-highlight
// recordings and the session thumbnail.
//
// States: Initializing -> Setup (first camera frame) -> Playing (one frame after
// OnInitialSetupDone) -> CountingDown (5 s left, or StartCountdown) -> Ending (5 s later, a score
// limit, StopGame, app pause or a rule writing Ending) -> Ended (after the post-processing).
// Every assigned state is first mirrored into gameStateChannel, then the core's entry step runs.
// The bus is open from entering Playing until "OnGameEnding" is published.
//
// The end of a game, after the 500 ms wait: stop and register the mini-game recording, finish the
// highlight in the deciding round (or after the stop button) or pause it for the next, save the
// pending thumbnail (a raw 720-line capture when none is pending), add it to the party collage,
// then the end sound and Ended. A failing media step is logged and never holds the game back.
//
// Main thread only. State assignments, the mirror, every listener and the entry steps run
// synchronously inside the assignment; a state assigned from inside an entry step is delivered
// after the current one has reached every listener.
class PartyGameCore : public engine::Component {
public:
    using GameState = Fizzmoor::Common::GameState;

    enum class PostProcessVideoState : int32_t {
        Init = 0,
        Waiting = 1,  // the 500 ms wait before the recorders are stopped is running
        AfterWait = 2,
    };

    static constexpr const char* kShowResultForTimedGames = "ShowResultForTimedGames";
    static constexpr const char* kStopGameError = "Unexpected calling StopGame() while game has not started";
    static constexpr const char* kEvenRoundsWarning = "Best of X configured to even number; ties are more likely...";
    static constexpr float kLandscapeAspect = 1.7777778f;
    // Seconds of the end countdown; the timer enters CountingDown with this much left.
    static constexpr int kCountdownSeconds = 5;
    static constexpr double kPostProcessWaitSeconds = 0.5;
    // The mini-game recording runs on a real-time clock at this frame rate.
    static constexpr int32_t kRecordingFrameRate = 30;
    // Bounds of the seconds one game adds to the match highlight.
    static constexpr float kMinHighlightSeconds = 4.0f;
    static constexpr float kMaxHighlightSeconds = 6.0f;

    PartyGameCore();
    ~PartyGameCore() override;

    // Party-match settings: numberOfRounds, metaGameVideoLength, endMinigameSound.
    std::shared_ptr<const BestOfNMetagameConfig> bestOfNMetagameConfig;
    // This game's definition: id, time and score limits, thumbnail timing.
    std::shared_ptr<ActivityBase> activity;
    // The scene's background-audio and sound-effect sources.
    engine::Ref<Rhythm::AudioSourceManager> audioSourceManager;
    // The current state; rules read it, subscribe to it and write Ending into it. Every assignment
    // is published, also an unchanged value.
    engine::ReactiveProperty<GameState> state{GameState::Initializing};
    // The scene's pose feed: every detection of the body-tracking component, synchronously.
    engine::Event<std::shared_ptr<Lumo::PoseDetection>> didCapturePose;
    // The play session, from entering Playing on; nullptr before.
    std::shared_ptr<Session> session;
    // Two-player session controller with the left and right score controllers; required.
    engine::Ref<BazaarPartyGameSessionController> sessionController;
    // Shows the camera picture.
    engine::Ref<engine::ui::RawImage> videoBackground;
    engine::Ref<Lumo::CvDetectionManager> detectionManager;
    engine::Ref<MetricsTracker> metricsTracker;
    engine::Ref<engine::Camera> mCamera;
    engine::Ref<engine::Camera> squareCamera;
    PostProcessVideoState postProcessVideoState = PostProcessVideoState::Init;
    // Captures and saves the session thumbnail; games publish their capture requests on it.
    engine::Ref<ThumbnailCapturer> thumbnailCapturer;
    // The mini-game recording; a landing flow may switch its recording off.
    engine::Ref<SceneRecordingManager> recordingManager;
    // The match-highlight recording: set by the party-match flow after loading the scene, absent
    // otherwise.
    engine::Ref<SceneRecordingManager> metaGameRecordingManager;
    // On-screen frame of the camera picture; rules map poses onto it.
    engine::Ref<engine::ui::RectTransform> videoFrameTransform;
    // Whether the definition's thumbnail timing drives raw thumbnail captures.
    bool useActivityDefaultThumbnailTiming = true;
    // The scene event bus and the scene's state mirror, shared with the scene's components.
    std::shared_ptr<RBGameEventChannel> gameEventChannel;
    std::shared_ptr<GameStateChannel> gameStateChannel;
    // Holds the camera picture.
    engine::Ref<engine::ui::Canvas> videoInputCanvas;
    // Scene-bound callbacks, run on entering Ending, Ended and Playing.
    std::vector<std::function<void()>> gameEndingHandler;
    std::vector<std::function<void()>> gameDidEndHandler;
    std::vector<std::function<void()>> gameDidStartHandler;
    // Round wins of the current party match, this round included once it has ended.
    int32_t leftPlayerTotalScore = 0;
    int32_t rightPlayerTotalScore = 0;
    // The match-highlight recording has been started or resumed for this game.
    bool metaGameVideoRecordingStarted = false;
    // App pauses are ignored in the editor (the developer's pause, not the player's). Defaults to
    // the build flag; tests of the pause road clear it.
    bool ignoresAppPause;

    // True when the game was ended by the stop button; written only by the core.
    bool isEndedByStopButton() const { return mIsEndedByStopButton; }

    // Waits for the next engine frame, then sets Playing whatever the state is then.
    void OnInitialSetupDone();
    // Only in Playing: records the flag and sets Ending. Otherwise logs kStopGameError.
    void StopGame(bool isTriggeredByStopButton);
    // Playing becomes CountingDown; nothing in any other state.
    void StartCountdown();
    void SetCurrentMetaGameScore(int leftScore, int rightScore);
    // Either total has reached ceil(numberOfRounds / 2). Warns first for an even number of rounds.
    bool CheckIsMetaGameAboutToEnd() const;
    // Weight of a game's thumbnail in the party collage.
    static int GetSaliencyScoreForGame(GameId gameId);
    // No effect.
    void StartGameSetup() {}
    // Scene-invoked by name 5 s after entering CountingDown: Ending while still active.
    void ShowResultForTimedGames();
    // Seconds of play: the largest int without a time limit, 5 for fast games, the definition's own
    // limit when it overrides the match's, else the match's.
    int64_t GameDuration() const;

    void OnCreated() override;
    void OnStarted() override;
    // Leaves Initializing without a picture when the input cannot give one (see kNoPictureSeconds).
    void OnFrame() override;
    void OnDestroyed() override;
    void OnAppPauseChanged(bool isPaused) override;

    // Game seconds Initializing waits for a first camera picture before going on to the setup,
    // whose screen then names the reason; an input that cannot be played goes on at once.
    static constexpr double kNoPictureSeconds = 5.0;

private:
    void SetupForLandscape();
    void Reset();
    void AddDetectionHandlers();
    void RemoveDetectionHandlers();
    void HandleCameraFrame(const Lumo::FrameInformation& frame);
    void HandlePose(const std::shared_ptr<Lumo::PoseDetection>& detection);
    void ObserveGameState(GameState value);
    void GameDidStart();
    engine::Task<void> StartGameTimer();
    engine::Task<void> WaitNextFrameThenPlay();
    void CheckForGameEndState();
    void GameIsCountingDown();
    void GameEnding();
    engine::Task<void> PostProcessVideoAndEndGame();
    void GameDidEnd();
    bool IsMiniGameRecordingEnabled() const;
    void StartMiniGameRecording();
    void SetupBinding();
    void StopGameTimerObject();
    engine::Task<void> StopMiniGameRecording();
    engine::Task<void> FinishOrPauseHighlight();
    engine::Task<void> SaveThumbnail();
    engine::Task<void> RecordHighlight();
    void PublishOnBus(const std::string& eventId);
    static void RunHandlers(const std::vector<std::function<void()>>& handlers, const char* what);

    bool mIsEndedByStopButton = false;
    // The game ended because its time ran out (the countdown of a timed game).
    bool endedOnTime_ = false;
    DetectionSubscription detection_;
    engine::EventHandle analyticsPoseHandle_ = 0;
    engine::EventHandle scoreChangedHandle_ = 0;
    engine::Ref<BazaarPartyGameSessionController> subscribedSessionController_;
    bool thumbnailBindingDone_ = false;
    // Game time Initializing was first seen with a started detection manager; -1 outside it.
    double initializingSince_ = -1.0;
};

}  // namespace Fizzmoor::Common
