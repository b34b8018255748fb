#include "gameruntime/core/PartyGameCore.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/devtools/DebugOptions.h"
#include "gameruntime/core/PartyMinigameAnalyticsTracker.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/eventbus/GameStateEvent.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"

#include <climits>
#include <cmath>
#include <exception>

namespace Fizzmoor::Common {
namespace {

constexpr const char* kLogPrefix = "PartyGameCore: ";

}  // namespace

PartyGameCore::PartyGameCore() : ignoresAppPause(PlatformUtils::isEditor) {
    RegisterInvokable(kShowResultForTimedGames, [this] { ShowResultForTimedGames(); });
}

PartyGameCore::~PartyGameCore() = default;

void PartyGameCore::OnCreated() {
    engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
}

void PartyGameCore::OnStarted() {
    if (gameEventChannel) gameEventChannel->isReady = false;
    if (!gameStateChannel) engine::LogWarning(std::string(kLogPrefix) + "no GameStateChannel; states are not mirrored");
    if (!audioSourceManager) engine::LogWarning(std::string(kLogPrefix) + "no AudioSourceManager; the end sound is skipped");
    if (!metricsTracker) engine::LogWarning(std::string(kLogPrefix) + "no MetricsTracker; play metrics are skipped");

    state.Subscribe([this](const GameState& value) { ObserveGameState(value); }).AddTo(destroyCancellationToken());
    SetupForLandscape();
    Reset();
    if (BazaarPartyGameSessionController* controller = sessionController.get()) {
        scoreChangedHandle_ = controller->scoreChanged.Add([this] { CheckForGameEndState(); }, this);
        subscribedSessionController_ = controller;
    } else {
        engine::LogError(std::string(kLogPrefix) + "sessionController is not set; scores and sessions are skipped");
    }
}

void PartyGameCore::OnDestroyed() {
    RemoveDetectionHandlers();
    if (BazaarPartyGameSessionController* controller = subscribedSessionController_.get()) {
        controller->scoreChanged.Remove(scoreChangedHandle_);
    }
    didCapturePose.Remove(analyticsPoseHandle_);
}

void PartyGameCore::SetupForLandscape() {
    if (engine::Camera* camera = mCamera.get()) camera->SetAspect(kLandscapeAspect);
    if (engine::ui::Canvas* canvas = videoInputCanvas.get()) {
        engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(canvas->gameObject());
        float height = rect.sizeDelta().y;
        rect.SetSizeDelta({height * kLandscapeAspect, height});
    }
}

void PartyGameCore::Reset() {
    RemoveDetectionHandlers();
    state = GameState::Initializing;
    AddDetectionHandlers();
    if (Lumo::CvDetectionManager* manager = detectionManager.get()) manager->gameObject().SetActive(true);
}

void PartyGameCore::AddDetectionHandlers() {
    Lumo::CvDetectionManager* manager = detectionManager.get();
    if (!manager) {
        engine::LogError(std::string(kLogPrefix) + "detectionManager is not set; the game never leaves Initializing");
        return;
    }
    cameraFrameHandle_ =
        manager->captureCameraFrame.Add([this](const Lumo::FrameInformation& frame) { HandleCameraFrame(frame); }, this);
    poseHandle_ = manager->capturePoseDetection.Add(
        [this](std::shared_ptr<Lumo::PoseDetection> detection) { HandlePose(detection); }, this);
    subscribedDetectionManager_ = manager;
}

void PartyGameCore::RemoveDetectionHandlers() {
    if (Lumo::CvDetectionManager* manager = subscribedDetectionManager_.get()) {
        manager->captureCameraFrame.Remove(cameraFrameHandle_);
        manager->capturePoseDetection.Remove(poseHandle_);
    }
    subscribedDetectionManager_.reset();
    cameraFrameHandle_ = 0;
    poseHandle_ = 0;
}

void PartyGameCore::HandleCameraFrame(const Lumo::FrameInformation& frame) {
    if (engine::ui::RawImage* background = videoBackground.get()) {
        background->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        background->SetTexture(engine::UiRenderer::TextureRefOf(frame.texture));
        engine::Transform& transform = background->transform();
        glm::vec3 scale = transform.localScale();
        scale.x = frame.shouldMirror ? -std::fabs(scale.x) : std::fabs(scale.x);
        transform.SetLocalScale(scale);
    }
    if (state.Value() == GameState::Initializing) state = GameState::Setup;
}

void PartyGameCore::HandlePose(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    if (didCapturePose.HasHandlers()) didCapturePose.Invoke(detection);
}

void PartyGameCore::ObserveGameState(GameState value) {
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
    co_await engine::NextFrame(destroyCancellationToken());
    state = GameState::Playing;
}

void PartyGameCore::GameDidStart() {
    RunHandlers(gameDidStartHandler, "gameDidStartHandler");
    StartGameTimer().Forget("PartyGameCore.StartGameTimer");
    if (gameEventChannel) {
        gameEventChannel->isReady = true;
        PublishOnBus(ToString(GameStateEvent::OnGameDidStart));
    }
    mIsEndedByStopButton = false;
    if (MetricsTracker* tracker = metricsTracker.get()) tracker->StartTracking();
    if (activity) activity->SetupThumbnailCaptureTiming();
    PartyMinigameAnalyticsTracker::TrackBeginMinigame(activity ? activity->id : GameId::Placeholder);
    if (analyticsPoseHandle_ == 0) {
        analyticsPoseHandle_ = didCapturePose.Add([](std::shared_ptr<Lumo::PoseDetection> detection) {
            if (detection) PartyMinigameAnalyticsTracker::HandlePoseDetected(*detection);
        });
    }
    if (BazaarPartyGameSessionController* controller = sessionController.get(); controller && activity) {
        session = controller->CreateSession(*activity);
    }
}

engine::Task<void> PartyGameCore::StartGameTimer() {
    int64_t duration = INT_MAX;
    if (activity && activity->enableTimeLimit) {
        if (DebugOptions* options = DebugOptions::Current(); options && options->fastGames()) {
            duration = kCountdownSeconds;
        } else if (activity->overrideMetagameTimeLimit) {
            duration = activity->customTimeLimit;
        } else if (activity->metagameConfig) {
            duration = activity->metagameConfig->defaultGameDuration;
        } else {
            duration = BestOfNMetagameConfig{}.defaultGameDuration;
        }
    }
    int64_t remaining = duration;
    engine::CancellationToken token = destroyCancellationToken();
    while (state.Value() == GameState::Playing) {
        // "5 or less": a limit under 5 s still gets its countdown and ends 5 s later.
        if (remaining <= kCountdownSeconds) {
            state = GameState::CountingDown;
            co_return;
        }
        co_await engine::Delay(1.0, token);
        remaining -= 1;
    }
}

void PartyGameCore::CheckForGameEndState() {
    if (!GameStateExtensions::IsConsideredActive(state.Value()) || !activity) return;
    BazaarPartyGameSessionController* controller = sessionController.get();
    if (!controller) return;
    BazaarPartyScoreController* leftController = controller->leftScoreController.get();
    BazaarPartyScoreController* rightController = controller->rightScoreController.get();
    int left = leftController ? leftController->score() : 0;
    int right = rightController ? rightController->score() : 0;
    if (activity->enableMinScoreLimit && (activity->scoreMinimum >= left || activity->scoreMinimum >= right)) {
        state = GameState::Ending;
    } else if (activity->enableMaxScoreLimit && (left >= activity->scoreMaximum || right >= activity->scoreMaximum)) {
        state = GameState::Ending;
    }
}

void PartyGameCore::StartCountdown() {
    if (state.Value() == GameState::Playing) state = GameState::CountingDown;
}

void PartyGameCore::GameIsCountingDown() {
    if (BazaarPartyGameSessionController* controller = sessionController.get()) controller->ShowCountdown();
    PublishOnBus(ToString(GameStateEvent::OnGameCountingDown));
    Invoke(kShowResultForTimedGames, kCountdownSeconds);
}

void PartyGameCore::ShowResultForTimedGames() {
    if (GameStateExtensions::IsConsideredActive(state.Value())) state = GameState::Ending;
}

void PartyGameCore::StopGame(bool isTriggeredByStopButton) {
    if (state.Value() != GameState::Playing) {
        engine::LogError(kStopGameError);
        return;
    }
    mIsEndedByStopButton = isTriggeredByStopButton;
    state = GameState::Ending;
}

void PartyGameCore::GameEnding() {
    RunHandlers(gameEndingHandler, "gameEndingHandler");
    PublishOnBus(ToString(GameStateEvent::OnGameEnding));
    if (gameEventChannel) gameEventChannel->isReady = false;

    BazaarPartyGameSessionController* controller = sessionController.get();
    if (session && controller) {
        try {
            controller->EndSession(session, !mIsEndedByStopButton, false);
        } catch (const std::exception& error) {
            engine::LogError(std::string(kLogPrefix) + "ending the session failed: " + error.what());
        }
    }
    didCapturePose.Remove(analyticsPoseHandle_);
    analyticsPoseHandle_ = 0;

    int p1 = 0;
    int p2 = 0;
    if (controller) {
        if (BazaarPartyScoreController* left = controller->leftScoreController.get()) p1 = left->score();
        if (BazaarPartyScoreController* right = controller->rightScoreController.get()) p2 = right->score();
    }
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
    if (postProcessVideoState == PostProcessVideoState::Init) {
        postProcessVideoState = PostProcessVideoState::Waiting;
        co_await engine::Delay(kPostProcessWaitSeconds, token);
        // The app-pause road has taken over while this run waited.
        if (postProcessVideoState != PostProcessVideoState::Waiting) co_return;
        postProcessVideoState = PostProcessVideoState::AfterWait;
    }
    co_await engine::NextFrame(token);

    double endSoundSeconds = 0.0;
    if (Rhythm::AudioSourceManager* audio = audioSourceManager.get()) {
        if (engine::AudioSource* background = audio->backgroundAudio.get()) background->Stop();
        std::shared_ptr<engine::AudioClip> clip = bestOfNMetagameConfig ? bestOfNMetagameConfig->endMinigameSound : nullptr;
        if (engine::AudioSource* effects = audio->soundEffect.get(); effects && clip) {
            effects->PlayOneShot(clip);
            endSoundSeconds = std::round(static_cast<double>(clip->length()) * 1000.0) / 1000.0;
        }
    }
    if (endSoundSeconds > 0.0) co_await engine::Delay(endSoundSeconds, token);
    state = GameState::Ended;
}

void PartyGameCore::GameDidEnd() {
    RunHandlers(gameDidEndHandler, "gameDidEndHandler");
    if (MetricsTracker* tracker = metricsTracker.get()) tracker->StopTracking();
    RemoveDetectionHandlers();
    if (Lumo::CvDetectionManager* manager = detectionManager.get()) manager->gameObject().SetActive(false);
}

void PartyGameCore::OnAppPauseChanged(bool isPaused) {
    if (ignoresAppPause || !isPaused) return;
    GameState current = state.Value();
    if (current == GameState::Ending && postProcessVideoState == PostProcessVideoState::Waiting) {
        postProcessVideoState = PostProcessVideoState::AfterWait;
        PostProcessVideoAndEndGame().Forget("PartyGameCore.PostProcessVideoAndEndGame");
    } else if (current == GameState::Playing) {
        postProcessVideoState = PostProcessVideoState::AfterWait;
        StopGame(false);
    }
}

void PartyGameCore::SetCurrentMetaGameScore(int leftScore, int rightScore) {
    leftPlayerTotalScore = leftScore;
    rightPlayerTotalScore = rightScore;
}

bool PartyGameCore::CheckIsMetaGameAboutToEnd() const {
    int rounds = bestOfNMetagameConfig ? bestOfNMetagameConfig->numberOfRounds : BestOfNMetagameConfig{}.numberOfRounds;
    if (rounds % 2 == 0) engine::LogWarning(kEvenRoundsWarning);
    int needed = static_cast<int>(std::ceil(rounds * 0.5));
    return leftPlayerTotalScore >= needed || rightPlayerTotalScore >= needed;
}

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

void PartyGameCore::RunHandlers(const std::vector<std::function<void()>>& handlers, const char* what) {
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
