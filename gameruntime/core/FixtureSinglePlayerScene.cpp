/*
 * Builds a one-player game in code: mock camera input, a HUD, a game core, three hearts and a
 * small rule that drives the score and the hearts. Pose events from the core tell the rule whether
 * a player is seen; on each frame of play it adds up time and turns it into points and lost
 * hearts. A subscription to the core's state skips the setup step and starts the on-screen timer
 * when play begins. The rule's clock and the timer are separate but use the same constants, so
 * they have to be changed together.
 */
#include "gameruntime/core/FixtureSinglePlayerScene.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/PoseRecordingMockDetector.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/devtools/PerfStats.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "gameruntime/core/ARGameCore.h"
#include "gameruntime/core/HealthController.h"
#include "gameruntime/core/MockCameraFeed.h"
#include "gameruntime/scores/Scoreboard.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/scores/Timer.h"
#include "gameruntime/sessions/BasicSessionController.h"
#include "gameruntime/sessions/MetricsTracker.h"
#include "gameruntime/ui/ScoreController.h"
#include "media/capture/ThumbnailCapturer.h"

#include <fmt/format.h>

#include <memory>
#include <utility>

namespace Fizzmoor::Common {
namespace {

constexpr glm::vec4 kHeartShown{0.93f, 0.16f, 0.27f, 1.0f};
// Half-transparent grey, so a lost heart stays on screen as a dim one and its place in the row is
// kept.
constexpr glm::vec4 kHeartHidden{0.3f, 0.3f, 0.35f, 0.5f};

// Sets no time limit, unlike the two-player fixture's activity: here losing the hearts ends the
// game.
std::shared_ptr<ActivityBase> FixtureSinglePlayerSceneFixtureActivity() {
    auto activity = std::make_shared<ActivityBase>();
    activity->id = GameId::QuickDemo;
    activity->shortRule = "Keep moving!";
    return activity;
}

// The fixture's rule: a point a second while a player is seen, a heart lost every
// kSecondsPerHeart seconds of play.
class FixtureSinglePlayerRule : public engine::Component {
public:
    // The three references are filled in by Build. Each is tested before use, so the rule does
    // nothing for a target that is unset or gone.
    engine::Ref<ARGameCore> core;
    engine::Ref<ScoreController> score;
    engine::Ref<HealthController> health;

    // Reads core once, so core must be assigned before this runs. Without it no handler is added
    // and seen_ stays false.
    void OnStarted() override {
        if (ARGameCore* live = core.get()) {
            live->didCapturePose.Add(
                [this](std::shared_ptr<Lumo::PoseDetection> detection) {
                    // A null detection and a detection without player 0 both count as nobody seen.
                    // The value then holds until the next pose event, however many frames pass
                    // between.
                    seen_ = detection && detection->GetPlayerPose(0) != nullptr;
                },
                this);
        }
    }
    // The handler captures this, so it must be gone before the component is. It is removed by the
    // owner that was passed to Add, which is why no handle is kept.
    void OnDestroyed() override {
        if (ARGameCore* live = core.get()) live->didCapturePose.RemoveOwner(this);
    }
    void OnFrame() override {
        ARGameCore* live = core.get();
        // Time counts in the Playing state alone; setup, countdown and ending add nothing to
        // played_.
        if (!live || live->state.Value() != ARGameCore::GameState::Playing) return;
        played_ += engine::Time::deltaTime();
        // A loop rather than a single test, so a long frame loses no points: going from 0.9 to 3.2
        // seconds passes the marks 1, 2 and 3 and gives three points, leaving nextPoint_ at 4.
        while (played_ >= nextPoint_) {
            nextPoint_ += 1.0f;
            // The mark has already moved on, so a second without a player is lost and not paid out
            // when the player comes back. What counts is whether a player is seen at the mark, not
            // during the whole second.
            if (seen_ && score) score->UpdateScore(1);
        }
        // Runs whether or not a player is seen. With kSecondsPerHeart at 5 the hearts go at 5, 10
        // and 15 seconds of play.
        while (played_ >= nextHeart_) {
            nextHeart_ += static_cast<float>(FixtureSinglePlayerScene::kSecondsPerHeart);
            if (health) health->UpdateHealth(-1);
        }
    }

private:
    bool seen_ = false;
    // Seconds of play so far. It is not reset, and the two marks below are points on this same
    // clock, each one step ahead at the start so that nothing happens at time zero.
    float played_ = 0.0f;
    float nextPoint_ = 1.0f;
    float nextHeart_ = static_cast<float>(FixtureSinglePlayerScene::kSecondsPerHeart);
};

// A heart's picture follows its animator's "Show".
class FixtureHeart : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::ui::Image> image;

    void OnFrame() override {
        // Reads the parameter itself and not the animator's current state, so the colour doesn't
        // wait for a transition.
        if (animator && image) image->SetColor(animator->GetBool(HealthController::kShowParameter) ? kHeartShown : kHeartHidden);
    }
};

// Puts an object at a fixed size by one point of its parent. Both anchors are that point, so the
// size delta is the full size, and the pivot is the same point, so the position is the gap between
// matching corners: anchor (0, 1) with position (40, -30) sets the top left corner 40 right of and
// 30 below the parent's.
engine::ui::RectTransform& Place(engine::GameObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchorMin(anchor);
    rect.SetAnchorMax(anchor);
    rect.SetPivot(anchor);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return rect;
}

// Anchors on opposite corners with zero offsets make the object fill its parent and follow it when
// it is resized.
void Stretch(engine::GameObject& object) {
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchorMin({0.0f, 0.0f});
    rect.SetAnchorMax({1.0f, 1.0f});
    rect.SetOffsetMin({0.0f, 0.0f});
    rect.SetOffsetMax({0.0f, 0.0f});
}

// Adds white, centred text. Callers change what differs afterwards, as the score does with its
// dark colour.
engine::ui::Text& Label(engine::GameObject& object, float size) {
    auto& text = object.AddComponent<engine::ui::Text>();
    text.SetFont("DejaVuSans-Bold");
    text.SetFontSize(size);
    text.SetAlignment(engine::ui::Text::Alignment::Center);
    text.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    return text;
}

// Two states joined both ways by one bool: Shown goes to Hidden when it is false, and back when it
// is true. The bool begins true and the machine begins in Shown, so the two agree from the start.
std::shared_ptr<engine::AnimatorController> HeartController() {
    using engine::AnimatorCondition;
    return engine::AnimatorController::Create(
        "Heart", {{HealthController::kShowParameter, engine::AnimatorControllerParameterType::Bool, 0.0f, 0, true}}, {},
        {{"Shown", "", 1.0f, ""}, {"Hidden", "", 1.0f, ""}},
        {{"Shown", "Hidden", {{AnimatorCondition::Mode::IfNot, HealthController::kShowParameter, 0.0f}}, false, 1.0f, false},
         {"Hidden", "Shown", {{AnimatorCondition::Mode::If, HealthController::kShowParameter, 0.0f}}, false, 1.0f, false}},
        "Shown");
}

}  // namespace

void FixtureSinglePlayerScene::Register() {
    if (engine::SceneManager::IsRegistered(kSceneName)) return;
    engine::SceneManager::RegisterScene(kSceneName, &FixtureSinglePlayerScene::Build);
}

// The order follows the wiring: the core takes audio, detection, session and metrics components
// made before it, and the hearts and the rule take the core. A new part belongs after those it
// points to.
void FixtureSinglePlayerScene::Build(engine::Scene& scene) {
    engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.SetTag(engine::Camera::kMainCameraTag);
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.backgroundColor = engine::Color::FromBytes(24, 36, 60);

    engine::GameObject& audioObject = scene.CreateGameObject("AudioSourceManager");
    auto& audio = audioObject.AddComponent<Rhythm::AudioSourceManager>();
    audio.backgroundAudio = &scene.CreateGameObject("BackgroundAudio", &audioObject).AddComponent<engine::AudioSource>();
    audio.soundEffect = &scene.CreateGameObject("SoundEffect", &audioObject).AddComponent<engine::AudioSource>();

    engine::GameObject& detectionObject = scene.CreateGameObject("CvDetectionManager");
    auto& detection = detectionObject.AddComponent<Lumo::CvDetectionManager>();
    auto& mock = detectionObject.AddComponent<Lumo::PoseRecordingMockDetector>();
    mock.recordingPath = (engine::AppPaths::StreamingAssetsPath() / kPoseRecording).string();
    // The detector sits on the manager's own object, and the manager reaches it through this
    // pointer.
    detection.mockDetector = &mock;
    detection.numOfPlayers = 1;
    detectionObject.AddComponent<MockCameraFeed>().detectionManager = &detection;

    engine::GameObject& videoCanvasObject = scene.CreateGameObject("VideoInputCanvas");
    auto& videoCanvas = videoCanvasObject.AddComponent<engine::ui::Canvas>();
    engine::GameObject& videoObject = scene.CreateGameObject("VideoBackground", &videoCanvasObject);
    Stretch(videoObject);
    auto& videoBackground = videoObject.AddComponent<engine::ui::RawImage>();
    videoBackground.SetColor({0.0f, 0.0f, 0.0f, 0.0f});  // shown with the first camera frame

    // The HUD: the score at the top left, the hearts at the top right, the timer between them.
    engine::GameObject& hudObject = scene.CreateGameObject("HUD");
    // Ordered above the video canvas, which keeps its default order, so the camera picture doesn't
    // cover the HUD.
    hudObject.AddComponent<engine::ui::Canvas>().SetSortingOrder(10);
    auto& scaler = hudObject.AddComponent<engine::ui::CanvasScaler>();
    scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1920.0f, 1080.0f});
    // At 1 the scale follows the height alone: a screen 540 high shows the HUD at half size,
    // whatever its width.
    scaler.SetMatchWidthOrHeight(1.0f);

    engine::GameObject& boardObject = scene.CreateGameObject("Scoreboard", &hudObject);
    Place(boardObject, {0.0f, 1.0f}, {40.0f, -30.0f}, {300.0f, 130.0f});
    auto& board = boardObject.AddComponent<Scoreboard>();
    auto& boardBackground = boardObject.AddComponent<engine::ui::Image>();
    boardBackground.SetColor({0.9098039f, 0.9607843f, 0.06666667f, 1.0f});
    board.background = &boardBackground;
    engine::GameObject& scoreText = scene.CreateGameObject("Score", &boardObject);
    Place(scoreText, {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 110.0f});
    board.scoreLabel = &Label(scoreText, 80.0f);
    board.scoreLabel->SetColor({0.1f, 0.1f, 0.15f, 1.0f});
    board.scoreLabel->SetText("0");

    engine::GameObject& scoreObject = scene.CreateGameObject("ScoreController");
    scoreObject.SetTag(ScoreController::kTag);
    auto& score = scoreObject.AddComponent<ScoreController>();
    score.scoreboard = &board;

    engine::GameObject& timerObject = scene.CreateGameObject("Timer", &hudObject);
    timerObject.SetTag(TimeController::kTag);
    Place(timerObject, {0.5f, 1.0f}, {0.0f, -30.0f}, {260.0f, 110.0f});
    auto& timerBackground = timerObject.AddComponent<engine::ui::Image>();
    timerBackground.SetColor({0.05f, 0.08f, 0.15f, 0.8f});
    auto& timerWidget = timerObject.AddComponent<Timer>();
    timerWidget.defaultBackground = &timerBackground;
    engine::GameObject& timerText = scene.CreateGameObject("Time", &timerObject);
    Place(timerText, {0.5f, 0.5f}, {0.0f, 0.0f}, {260.0f, 100.0f});
    timerWidget.timerLabel = &Label(timerText, 72.0f);
    auto& timer = timerObject.AddComponent<TimeController>();
    timer.timer = &timerWidget;

    engine::GameObject& sessionObject = scene.CreateGameObject("SessionController");
    auto& sessions = sessionObject.AddComponent<BasicSessionController>();
    sessions.scoreController = &score;

    engine::GameObject& metricsObject = scene.CreateGameObject("MetricsTracker");
    auto& metrics = metricsObject.AddComponent<MetricsTracker>();
    // The frame-rate source lives on the tracker's own object, so the two come and go together.
    metrics.renderingFPS = &metricsObject.AddComponent<PerfStats>();
    metrics.detectionManager = &detection;

    engine::GameObject& coreObject = scene.CreateGameObject(ARGameCore::kObjectName);
    auto& core = coreObject.AddComponent<ARGameCore>();
    core.activity = FixtureSinglePlayerSceneFixtureActivity();
    core.audioSourceManager = &audio;
    core.sessionController = &sessions;
    core.detectionManager = &detection;
    core.metricsTracker = &metrics;
    core.camera = &camera;
    core.videoInputCanvas = &videoCanvas;
    core.videoBackground = &videoBackground;
    core.thumbnailCapturer = &scene.CreateGameObject("ThumbnailCapturer").AddComponent<ThumbnailCapturer>();

    engine::GameObject& healthObject = scene.CreateGameObject("HealthController", &hudObject);
    // Fills the HUD so that the hearts' top right anchors below mean the HUD's corner and not that
    // of a small box.
    Stretch(healthObject);
    auto& health = healthObject.AddComponent<HealthController>();
    health.gameCore = &core;
    health.enableInterval = 0.1f;
    health.endGameDelay = 1.0f;
    // Takes the object that holds the background audio source, not the source itself.
    health.bgm = &audio.backgroundAudio->gameObject();
    for (int i = 0; i < kHearts; ++i) {
        engine::GameObject& heart = scene.CreateGameObject(fmt::format("Heart{}", i + 1), &healthObject);
        // Counted from the right edge: with three hearts the x positions are -260, -150 and -40,
        // so Heart3 is nearest the corner. A step of 110 with a width of 90 leaves a gap of 20.
        Place(heart, {1.0f, 1.0f}, {-40.0f - 110.0f * static_cast<float>(kHearts - 1 - i), -40.0f}, {90.0f, 90.0f});
        auto& animator = heart.AddComponent<engine::Animator>();
        animator.SetController(HeartController());
        auto& show = heart.AddComponent<FixtureHeart>();
        show.animator = &animator;
        show.image = &heart.AddComponent<engine::ui::Image>();
        heart.SetActive(false);  // shown one by one when play starts
        // Filled from left to right, so index 0 is the leftmost heart.
        health.hearts.emplace_back(&heart);
    }
    engine::GameObject& overObject = scene.CreateGameObject("GameOver", &hudObject);
    Place(overObject, {0.5f, 0.5f}, {0.0f, 0.0f}, {1200.0f, 220.0f});
    // In the language selected when it shows.
    auto& overText = Label(overObject, 150.0f);
    auto& overString = overObject.AddComponent<LocalizedStringComponent>();
    // A checked reference for the handler below, which may be called after the text is gone; a
    // plain reference would then dangle.
    engine::Ref<engine::ui::Text> overRef = &overText;
    overString.updateString.Add([overRef](const std::string& text) {
        if (overRef) overRef->SetText(text);
    });
    // Comes after the handler is added, so a text sent in response to the new key reaches the
    // label.
    overString.SetStringReference(LocalizedStringKey::MINIGAME_END_FINISH);
    // Hidden during play; the health controller gets the object through gameOver.
    overObject.SetActive(false);
    health.gameOver = &overObject;

    auto& rule = scene.CreateGameObject("FixtureSinglePlayerRule").AddComponent<FixtureSinglePlayerRule>();
    rule.core = &core;
    rule.score = &score;
    rule.health = &health;

    // No setup screen: play starts as soon as the camera is seen; the timer shows the hearts' time.
    engine::Ref<ARGameCore> coreRef = &core;
    // Checked references again: the handler below can outlive the timer, as its lifetime is tied
    // to the core.
    engine::Ref<TimeController> timerRef = &timer;
    // Kept on the heap because the handler is not mutable and so could not change a bool it held
    // by value; copies of the handler also share this one flag.
    auto subscribed = std::make_shared<bool>(false);
    // Ends with the core's destroy token, so the handler needs no removal by hand.
    core.state
        .Subscribe([coreRef, timerRef, subscribed](const ARGameCore::GameState& state) {
            ARGameCore* live = coreRef.get();
            // The value current at subscription is no update.
            if (!live || !std::exchange(*subscribed, true)) return;
            // Called from inside the state's own notification, so whatever it sets off happens
            // before the log line below is written for Setup.
            if (state == ARGameCore::GameState::Setup) live->OnInitialSetupDone();
            // 3 hearts of 5 seconds give 15, the moment at which the rule takes the last heart.
            if (state == ARGameCore::GameState::Playing && timerRef) timerRef->StartTimer(kHearts * kSecondsPerHeart);
            engine::LogInfo("State updated to " + ARGameStateName(state));
        })
        .AddTo(core.destroyCancellationToken());
}

}  // namespace Fizzmoor::Common
