/*
 * Builds the scene the minigames share from code: cameras, body tracking, sound, scores, session,
 * game core, HUD, timer, setup and result screens, recording and analytics. Build creates these in
 * dependency order and wires them by pointer, then returns a MiniGameScene through which a game
 * reaches the parts it needs. The helpers for shapes, UI, particle bursts and static boxes serve
 * both Build and the games. RegisterBuilder ties a game's own build function to a scene name and
 * resets the physics settings before it runs.
 */
#include "minigames/common/MiniGameSceneKit.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/devtools/PerfStats.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/util/SessionTimer.h"
#include "gameruntime/camerainput/ARInputConfig.h"
#include "gameruntime/core/MockCameraFeed.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/PartyGameUIManager.h"
#include "gameruntime/definitions/ActivityBaseLoader.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/Scoreboard.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/scores/Timer.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "gameruntime/sessions/EndGameCountDown.h"
#include "gameruntime/sessions/EndGameResultBanner.h"
#include "gameruntime/sessions/MetricsTracker.h"
#include "gameruntime/sessions/SessionAnalyticsTracker.h"
#include "gameruntime/setup/GameSetupView.h"
#include "gameruntime/ui/GameControlView.h"
#include "media/capture/ThumbnailCapturer.h"
#include "media/recordingcontrol/SceneRecordingManager.h"
#include "minigames/common/ParticleDots.h"
#include "minigames/common/SynthTones.h"

#include <fmt/format.h>

#include <climits>

namespace Fizzmoor::Common {
namespace {

using Key = CustomLabel::Key;

// The body keys of the pose nodes, in node order.
constexpr std::array<Key, 18> kNodeKeys{
    Key::Nose,      Key::Chest,    Key::RightShoulder, Key::RightElbow, Key::RightWrist, Key::LeftShoulder,
    Key::LeftElbow, Key::LeftWrist, Key::RightHip,     Key::RightKnee,  Key::RightAnkle, Key::LeftHip,
    Key::LeftKnee,  Key::LeftAnkle, Key::RightEye,     Key::LeftEye,    Key::RightEar,   Key::LeftEar};

// Anchors at the parent's opposite corners with zero offsets make the rectangle fill its parent
// and follow its size.
void Stretch(engine::ui::RectTransform& rect) {
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
}

// One follower of player `index` with its 18 body-point dots.
PoseFollower& Follower(engine::Scene& scene, engine::GameObject& parent, int index, Lumo::CvDetectionManager& manager,
                       engine::ui::RectTransform& frame) {
    // Player index 0 is named Player without a number, while index 1 becomes Player1. The labels
    // count from one instead: index 0 carries Key::Player1 and any other index Key::Player2.
    engine::GameObject& object = scene.CreateGameObject(index == 0 ? "Player" : fmt::format("Player{}", index), &parent);
    auto& follower = object.AddComponent<PoseFollower>();
    follower.cvDetectionManager = &manager;
    follower.videoFrameTransform = &frame;
    follower.poseIndex = index;
    const Key player = index == 0 ? Key::Player1 : Key::Player2;
    // The loop index is the pose node's index. Keys and objects are taken in this one order, so
    // poseNodes[i] belongs to node i; reordering kNodeKeys would put labels on the wrong body
    // points.
    for (size_t i = 0; i < kNodeKeys.size(); ++i) {
        engine::GameObject& node = scene.CreateGameObject(fmt::format("Node{}", i), &object);
        auto& label = node.AddComponent<CustomLabel>();
        label.AddLabel(player);
        label.AddLabel(kNodeKeys[i]);
        // A wrist answers to the hand key as well, so code that looks for a hand finds the wrist's
        // node.
        if (kNodeKeys[i] == Key::RightWrist) label.AddLabel(Key::RightHand);
        if (kNodeKeys[i] == Key::LeftWrist) label.AddLabel(Key::LeftHand);
        auto& dot = MiniGameSceneKit::Circle(node, 0.1f, MiniGameSceneKit::PlayerColor(index).WithAlpha(0.7f), 7);
        dot.segments = 12;
        node.SetActive(false);  // shown once detected
        follower.poseNodes.push_back(&node);
    }
    return follower;
}

// The anchor is also the pivot, so offsets run from the screen's top corner to the same corner of
// the board. The right board therefore needs -40 where the left one has 40 to sit equally far
// inside the edge. The finished board is handed to the controller, which makes the scores appear
// on it.
void MakeScoreboard(engine::Scene& scene, engine::GameObject& canvas, int player, BazaarPartyScoreController& controller) {
    const bool left = player == 0;
    auto& rect = MiniGameSceneKit::UiElement(scene, canvas, left ? "LeftScoreboard" : "RightScoreboard",
                                             {left ? 0.0f : 1.0f, 1.0f}, {left ? 40.0f : -40.0f, -30.0f},
                                             {300.0f, 130.0f});
    auto& board = rect.gameObject().AddComponent<Fizzmoor::Common::Scoreboard>();
    auto& background = rect.gameObject().AddComponent<engine::ui::Image>();
    background.SetColor(MiniGameSceneKit::PlayerColor(player).ToVec4());
    board.background = &background;

    auto& title = MiniGameSceneKit::UiElement(scene, rect.gameObject(), "Player", {0.5f, 1.0f}, {0.0f, -6.0f},
                                              {300.0f, 36.0f});
    // In the selected language once the string tables are loaded (after the scene is built).
    engine::ui::Text& name = MiniGameSceneKit::UiText(title.gameObject(), "", 28.0f, {0.1f, 0.1f, 0.15f, 1.0f});
    auto& localized = title.gameObject().AddComponent<LocalizedStringComponent>();
    engine::Ref<engine::ui::Text> nameRef(&name);
    // The callback can come long after this function returns, so it holds a Ref and skips the
    // update when the label no longer exists.
    localized.updateString.Add([nameRef](const std::string& value) {
        if (nameRef) nameRef->SetText(value);
    });
    // The player number, 1 on the left and 2 on the right, is set before the string reference so
    // that it is in place when the text is formatted.
    localized.SetStringArguments({engine::FormatArgument(left ? 1 : 2)});
    localized.SetStringReference(LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, "minigame_hud_player"});
    auto& score = MiniGameSceneKit::UiElement(scene, rect.gameObject(), "Score", {0.5f, 0.0f}, {0.0f, 4.0f},
                                              {300.0f, 90.0f});
    board.scoreLabel = &MiniGameSceneKit::UiText(score.gameObject(), "0", 76.0f, {0.1f, 0.1f, 0.15f, 1.0f});
    controller.scoreboard = &board;
}

// Left score first, then right. A missing controller counts as 0, so the log handlers need no
// checks of their own.
std::pair<int, int> Scores(const BazaarPartyGameSessionController& session) {
    return {session.leftScoreController ? session.leftScoreController->score() : 0,
            session.rightScoreController ? session.rightScoreController->score() : 0};
}

}  // namespace

// The handler runs on each timer update that reports exactly 0 remaining, so a timer that is run
// again calls it again. Without a timer or with an empty handler nothing is registered. The
// handler is stored with the timer's event, so whatever it captures must stay valid as long as the
// timer can report.
void MiniGameScene::OnTimesUp(std::function<void()> handler) const {
    if (!timer || !handler) return;
    timer->timeUpdated.Add([handler = std::move(handler)](int remaining) {
        if (remaining == 0) handler();
    });
}

// Index 0 gets the yellow and every other index the magenta, so an index out of range still yields
// a colour.
engine::Color MiniGameSceneKit::PlayerColor(int player) {
    return player == 0 ? engine::Color::FromBytes(232, 245, 17) : engine::Color::FromBytes(217, 17, 245);
}

engine::ShapeRenderer& MiniGameSceneKit::Rectangle(engine::GameObject& object, glm::vec2 size,
                                                   const engine::Color& color, int order) {
    auto& shape = object.AddComponent<engine::ShapeRenderer>();
    shape.shape = engine::ShapeKind::Rectangle;
    shape.size = size;
    shape.color = color;
    shape.sortingOrder = order;
    return shape;
}

engine::ShapeRenderer& MiniGameSceneKit::Circle(engine::GameObject& object, float radius, const engine::Color& color,
                                                int order) {
    auto& shape = object.AddComponent<engine::ShapeRenderer>();
    shape.shape = engine::ShapeKind::Circle;
    shape.radius = radius;
    shape.color = color;
    shape.sortingOrder = order;
    return shape;
}

// One value serves as both anchors and as the pivot. With anchor (0.5, 1) and position (0, -30),
// for example, the element's top middle sits 30 units below the parent's top middle. Equal anchors
// also mean that the size is fixed and does not stretch with the parent.
engine::ui::RectTransform& MiniGameSceneKit::UiElement(engine::Scene& scene, engine::GameObject& parent,
                                                       const char* name, glm::vec2 anchor, glm::vec2 position,
                                                       glm::vec2 size) {
    engine::GameObject& object = scene.CreateGameObject(name, &parent);
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchorMin(anchor);
    rect.SetAnchorMax(anchor);
    rect.SetPivot(anchor);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return rect;
}

engine::ui::Text& MiniGameSceneKit::UiText(engine::GameObject& object, const std::string& text, float size,
                                           const glm::vec4& color) {
    auto& label = object.AddComponent<engine::ui::Text>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetFont("DejaVuSans-Bold");
    label.SetAlignment(engine::ui::Text::Alignment::Center);
    label.SetColor(color);
    return label;
}

// The order matters: detection, audio, scores and session must exist before the core is given
// their addresses, and the core before the UI, timer and analytics that refer to it. The parts are
// owned by the scene's objects; the returned struct only points to them, so it is of use only
// while the scene lives.
MiniGameScene MiniGameSceneKit::Build(engine::Scene& scene, const MiniGameSceneOptions& options) {
    MiniGameScene out;
    out.scene = &scene;

    // Cameras: the camera picture first, then the play area over it.
    engine::GameObject& backCameraObject = scene.CreateGameObject("Video Camera");
    auto& backCamera = backCameraObject.AddComponent<engine::Camera>();
    backCamera.depth = -1.0f;
    // An empty mask keeps the play area's objects out of this camera. The picture reaches it
    // through the canvas below, which names it as its camera.
    backCamera.cullingMask = 0;
    backCamera.backgroundColor = engine::Color::FromBytes(18, 32, 56);
    engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.SetTag(engine::Camera::kMainCameraTag);
    // The orthographic size is half the visible height. Centred at half of kWorldHeight, the view
    // spans y from 0 to kWorldHeight, so games can treat y = 0 as the bottom edge.
    cameraObject.transform().SetPosition({0.0f, kWorldHeight * 0.5f, -10.0f});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = kWorldHeight * 0.5f;
    // Clearing depth alone keeps the picture the first camera has drawn; a colour clear would
    // paint over it.
    camera.clearFlags = engine::CameraClearFlags::Depth;
    cameraObject.AddComponent<engine::AudioListener>();
    out.videoCamera = &backCamera;
    out.camera = &camera;

    engine::GameObject& videoCanvasObject = scene.CreateGameObject("VideoInputCanvas");
    auto& videoCanvas = videoCanvasObject.AddComponent<engine::ui::Canvas>();
    videoCanvas.SetRenderMode(engine::ui::UiRenderMode::ScreenSpaceCamera);
    videoCanvas.SetWorldCamera(&backCameraObject);
    engine::GameObject& videoObject = scene.CreateGameObject("VideoBackground", &videoCanvasObject);
    Stretch(engine::ui::RectTransform::Of(videoObject));
    auto& video = videoObject.AddComponent<engine::ui::RawImage>();
    video.SetColor({0.0f, 0.0f, 0.0f, 1.0f});  // white once the first camera frame arrives
    out.video = &video;

    engine::GameObject& frameObject = scene.CreateGameObject("VideoFrame");
    auto& frame = engine::ui::RectTransform::Of(frameObject);
    // This rectangle gives the followers the size of the picture in world units. It has the same
    // height and centre as the main camera's view, so body points land over the matching spot of
    // the picture.
    frame.SetSizeDelta({kWorldWidth, kWorldHeight});
    frameObject.transform().SetPosition({0.0f, kWorldHeight * 0.5f, 0.0f});
    out.frame = &frame;

    // Body tracking.
    Lumo::DetectionInputOptions input = options.input;
    // The options are copied so that these defaults do not touch the caller's. A recording named
    // in the input itself wins over the game's bundled one.
    if (input.bundledRecording.empty()) input.bundledRecording = options.bundledRecording;
    // Two followers and two scoreboards are always built, so tracking is raised to at least two
    // players; a larger number is kept.
    if (input.numOfPlayers < 2) input.numOfPlayers = 2;
    engine::GameObject& detectionObject = scene.CreateGameObject("CvDetectionManager");
    Lumo::CvDetectionManager& detection = Lumo::AddDetectionManager(detectionObject, input);
    // A recording brings poses but no pictures; the core leaves Initializing on the first picture.
    if (detection.mockDetector) detectionObject.AddComponent<MockCameraFeed>().detectionManager = &detection;
    out.detection = &detection;

    // Sound.
    engine::GameObject& audioObject = scene.CreateGameObject("Audio");
    auto& audio = audioObject.AddComponent<Rhythm::AudioSourceManager>();
    engine::GameObject& backgroundObject = scene.CreateGameObject("BackgroundAudio", &audioObject);
    auto& background = backgroundObject.AddComponent<engine::AudioSource>();
    // A game without music of its own gets the synthesised background tune.
    background.SetClip(options.backgroundMusic ? options.backgroundMusic : SynthTones::Background());
    background.SetLoop(true);
    background.SetVolume(0.6f);
    background.SetPlayOnAwake(true);
    engine::GameObject& effectObject = scene.CreateGameObject("SoundEffect", &audioObject);
    auto& effect = effectObject.AddComponent<engine::AudioSource>();
    audio.backgroundAudio = &background;
    audio.soundEffect = &effect;
    out.audio = &audio;

    // Scores and session.
    engine::GameObject& sessionObject = scene.CreateGameObject("SessionController");
    auto& session = sessionObject.AddComponent<BazaarPartyGameSessionController>();
    auto& left = scene.CreateGameObject("LeftScoreController", &sessionObject).AddComponent<BazaarPartyScoreController>();
    auto& right = scene.CreateGameObject("RightScoreController", &sessionObject).AddComponent<BazaarPartyScoreController>();
    // The session and the returned pair share these two controllers, index 0 being the left player
    // and index 1 the right, as in the followers and PlayerColor.
    session.leftScoreController = &left;
    session.rightScoreController = &right;
    out.session = &session;
    out.scores = {&left, &right};

    // The core.
    engine::GameObject& coreObject = scene.CreateGameObject("PartyGameCore");
    auto& core = coreObject.AddComponent<PartyGameCore>();
    core.activity = ActivityBaseLoader::Load(options.gameId);
    // The core gets its own copy of the activity's settings, or default ones when there is no
    // activity or it has none. The end sound filled in below therefore never alters the activity,
    // which may be used again outside this scene.
    auto metagame = std::make_shared<BestOfNMetagameConfig>(
        core.activity && core.activity->metagameConfig ? *core.activity->metagameConfig : BestOfNMetagameConfig{});
    if (!metagame->endMinigameSound) metagame->endMinigameSound = SynthTones::End();
    core.bestOfNMetagameConfig = metagame;
    core.audioSourceManager = &audio;
    core.sessionController = &session;
    core.videoBackground = &video;
    core.detectionManager = &detection;
    core.mCamera = &camera;
    // The match highlight records the play area.
    core.squareCamera = &camera;
    core.videoFrameTransform = &frame;
    core.videoInputCanvas = &videoCanvas;
    // Both channels are created new for each build, so events of one game do not reach listeners
    // left from another.
    core.gameEventChannel = std::make_shared<RBGameEventChannel>();
    core.gameStateChannel = std::make_shared<GameStateChannel>();
    out.core = &core;
    // The session video of what both cameras show, with the listener's sound, and its thumbnail.
    engine::GameObject& recordingObject = scene.CreateGameObject("SceneRecordingManager");
    auto& recording = recordingObject.AddComponent<SceneRecordingManager>();
    recording.SetContentCameras({&backCamera, &camera});
    recording.audioInputType = SceneRecorder::AudioInputType::CameraAudioListener;
    // Every second frame of the 60 Hz loop: the recording's 30 frames per second.
    recording.skipFrame = 1;
    core.recordingManager = &recording;
    core.thumbnailCapturer = &scene.CreateGameObject("ThumbnailCapturer").AddComponent<ThumbnailCapturer>();
    // The name is copied because the handlers below run long after options may be gone. They hold
    // the session by Ref for the same reason and do nothing once it no longer exists.
    const std::string logName = options.logName;
    core.gameDidEndHandler.push_back([logName, sessionRef = engine::Ref<BazaarPartyGameSessionController>(&session)] {
        if (!sessionRef) return;
        const auto [l, r] = Scores(*sessionRef);
        const char* winner = l > r ? "Player 1" : r > l ? "Player 2" : "nobody (a tie)";
        engine::LogInfo(fmt::format("{}: game over, {} to {}, winner {}", logName, l, r, winner));
    });
    // Every change, at debug level: some games change their scores hundreds of times.
    session.scoreChanged.Add([logName, sessionRef = engine::Ref<BazaarPartyGameSessionController>(&session)] {
        if (!sessionRef) return;
        const auto [l, r] = Scores(*sessionRef);
        engine::LogDebug(fmt::format("{}: score {} - {}", logName, l, r));
    });

    engine::GameObject& uiObject = scene.CreateGameObject("PartyGameUIManager");
    // Above the HUD's order of 10, so the setup screen and the game controls cover the scores and
    // the timer.
    uiObject.AddComponent<engine::ui::Canvas>().SetSortingOrder(20);
    auto& ui = uiObject.AddComponent<PartyGameUIManager>();
    ui.gameCore = &core;
    ui.cvDetectionManager = &detection;
    ui.gameControlViewTemplate = GameControlView::DefaultTemplate();
    out.ui = &ui;
    // The players stand in their boxes, read the rule and count down before play.
    engine::GameObject& setupObject = scene.CreateGameObject("GameSetupView", &uiObject);
    // The template adds the GameSetupView component while it builds, so the lookup that follows
    // must come after it.
    GameSetupView::DefaultTemplate(2).build(setupObject);
    ui.gameSetupView = setupObject.GetComponent<GameSetupView>();
    // Switched only after building: the view exists and is wired to the UI either way, and the
    // subscription below can use its token even when the screen is hidden.
    setupObject.SetActive(options.withSetupScreen);
    // The rule's text is fetched each time the core enters Setup instead of now, because the
    // string tables may not be loaded while the scene is being built. The subscription ends with
    // the setup view.
    if (options.shortRule) {
        core.state.Subscribe([activity = core.activity, rule = *options.shortRule](const GameState& state) {
            if (state == GameState::Setup && activity) activity->localizedShortRule = rule.GetLocalizedString();
        }).AddTo(setupObject.GetComponent<GameSetupView>()->destroyCancellationToken());
    }

    // The camera picture and the two players' body points.
    engine::GameObject& inputObject = scene.CreateGameObject("ARInputConfig");
    auto& arInput = inputObject.AddComponent<ARInputConfig>();
    arInput.detectionManager = &detection;
    arInput.videoBackground = &video;
    arInput.mainCamera = &camera;
    arInput.enableLetterBox = false;
    arInput.videoInputRect = &frame;
    out.input = &inputObject;
    // The index given here is both the pose the follower tracks and its place in the returned
    // array.
    for (int i = 0; i < 2; ++i) out.followers[static_cast<size_t>(i)] = &Follower(scene, inputObject, i, detection, frame);

    // The HUD: the two scores at the top corners, the timer between them.
    engine::GameObject& hudObject = scene.CreateGameObject("HUD");
    auto& hud = hudObject.AddComponent<engine::ui::Canvas>();
    hud.SetSortingOrder(10);
    auto& scaler = hudObject.AddComponent<engine::ui::CanvasScaler>();
    scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1920.0f, 1080.0f});
    // A match of 1 scales by height alone. On a screen 2160 high the HUD is drawn at twice its
    // reference size whatever the width, and the corner anchors keep the boards at the edges of
    // wider or narrower screens.
    scaler.SetMatchWidthOrHeight(1.0f);
    MakeScoreboard(scene, hudObject, 0, left);
    MakeScoreboard(scene, hudObject, 1, right);
    out.hud = &hudObject;
    auto& timerRect = UiElement(scene, hudObject, "Timer", {0.5f, 1.0f}, {0.0f, -30.0f}, {260.0f, 110.0f});
    timerRect.gameObject().SetTag("Timer");
    timerRect.gameObject().AddComponent<engine::ui::Image>().SetColor({0.05f, 0.08f, 0.15f, 0.8f});
    auto& timerTextRect = UiElement(scene, timerRect.gameObject(), "Time", {0.5f, 0.5f}, {0.0f, 0.0f}, {260.0f, 100.0f});
    auto& timerWidget = timerRect.gameObject().AddComponent<Timer>();
    // Looks up the Image added to this same object a few lines above, so that one must be added
    // first.
    timerWidget.defaultBackground = timerRect.gameObject().GetComponent<engine::ui::Image>();
    timerWidget.timerLabel = &UiText(timerTextRect.gameObject(), "00:00", 72.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    auto& timer = timerRect.gameObject().AddComponent<TimeController>();
    timer.timer = &timerWidget;
    timer.audioSource = &timerRect.gameObject().AddComponent<engine::AudioSource>();
    timer.fastTickEffect = SynthTones::Tick();
    out.timer = &timer;
    // The timer runs the core's game length from the start of play.
    if (options.timerRunsGameLength) {
        // Playing can be entered more than once, for instance after a pause. Only a timer still in
        // Initializing is started, so a later entry does not set the time back to the full length.
        // Both Refs are tested because the state can change while the scene is being torn down.
        core.state.Subscribe([timerRef = engine::Ref<TimeController>(&timer), coreRef = engine::Ref<PartyGameCore>(&core)](
                                 const GameState& state) {
            TimeController* live = timerRef.get();
            if (!live || !coreRef || state != GameState::Playing || live->state != TimeController::TimeState::Initializing) {
                return;
            }
            // The length is a 64-bit value and StartTimer takes an int. A length of INT_MAX or
            // more leaves the timer unstarted, which also keeps the cast from overflowing.
            const int64_t duration = coreRef->GameDuration();
            if (duration < INT_MAX) live->StartTimer(static_cast<int>(duration));
        }).AddTo(timer.destroyCancellationToken());
    }

    // The end countdown and the result over everything.
    engine::GameObject& endObject = scene.CreateGameObject("EndGameCountDown");
    // As with the setup view, the template creates the EndGameCountDown component, so the session
    // can be given it only after the build.
    EndGameResultBanner::Template(SynthTones::Tick(), SynthTones::Win(), SynthTones::Tie()).build(endObject);
    session.endGameCountDown = endObject.GetComponent<EndGameCountDown>();

    // Play metrics and the session's analytics.
    engine::GameObject& analyticsObject = scene.CreateGameObject("SessionAnalytics");
    auto& metrics = analyticsObject.AddComponent<MetricsTracker>();
    // One MetricsTracker is shared: the core and the analytics tracker both point to it, so they
    // work from the same measurements.
    metrics.renderingFPS = &analyticsObject.AddComponent<PerfStats>();
    metrics.detectionManager = &detection;
    core.metricsTracker = &metrics;
    auto& tracker = analyticsObject.AddComponent<SessionAnalyticsTracker>();
    tracker.metricsTracker = &metrics;
    tracker.sessionTimer = &analyticsObject.AddComponent<SessionTimer>();
    tracker.sessionController = &session;
    // Without a loaded activity the list stays empty, so the tracker has no game to follow.
    if (core.activity) tracker.gamesToTrack.push_back(core.activity);
    return out;
}

engine::ParticleSystem& MiniGameSceneKit::AddParticleBurst(engine::GameObject& object, const ParticleBurstOptions& options) {
    auto& burst = object.AddComponent<engine::ParticleSystem>();
    burst.main.duration = options.duration;
    burst.main.loop = false;
    burst.main.startLifetime = options.lifetime;
    burst.main.startSpeed = options.speed;
    burst.main.startSize = options.size;
    burst.main.startColor = options.color.ToVec4();
    burst.main.gravityModifier = options.gravity;
    // In world space, particles already in flight keep their own path when the emitting object
    // moves on.
    burst.main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    burst.main.playOnAwake = options.playOnAwake;
    burst.emission.rateOverTime = 0.0f;
    burst.emission.bursts = {engine::ParticleBurst{0.0f, options.count, 1, 0.01f}};
    burst.shape.shapeType = engine::ParticleSystemShapeType::Circle;
    burst.shape.radius = options.radius;
    object.AddComponent<ParticleDots>().sortingOrder = options.order;
    return burst;
}

// The options are captured by value, so the prefab can be kept and used many times. Each instance
// schedules its own removal after the given seconds; a value shorter than the particles' lifetime
// cuts them off while still visible.
engine::Prefab MiniGameSceneKit::ParticleBurstPrefab(std::string name, ParticleBurstOptions options, double seconds) {
    return engine::Prefab{std::move(name), [options, seconds](engine::GameObject& root) {
        AddParticleBurst(root, options);
        engine::Destroy(&root, seconds);
    }};
}

// Only a collider is added and no rigid body, so the box stays put and acts as a wall or floor.
// The centre is set as a position in the world, not relative to the parent.
engine::GameObject& MiniGameSceneKit::StaticBox(engine::Scene& scene, engine::GameObject& parent, const char* name,
                                                glm::vec2 centre, glm::vec2 size) {
    engine::GameObject& object = scene.CreateGameObject(name, &parent);
    object.transform().SetPosition({centre, 0.0f});
    object.AddComponent<engine::BoxCollider2D>().SetSize(size);
    return object;
}

void MiniGameSceneKit::RegisterBuilder(const char* sceneName, std::function<void(engine::Scene&)> build) {
    // The physics settings are process-wide, but what a game sets is its own: each game starts from
    // the defaults, whatever the game played before it changed, and then sets its own.
    engine::SceneManager::RegisterScene(sceneName, [build = std::move(build)](engine::Scene& scene) {
        // The reset has to come before build; afterwards it would wipe out the gravity or other
        // settings the game has just chosen. It runs on each load of the scene, not once at
        // registration.
        engine::Physics2D::ResetSettings();
        engine::Physics3D::ResetSettings();
        build(scene);
    });
}

// When the assets folder cannot be determined, the path falls back to one relative to the working
// directory. Whether the file exists is not checked here, so a wrong name shows up only when the
// recording is opened.
std::string MiniGameSceneKit::BundledRecordingPath(const std::string& fileName) {
    try {
        return (engine::AppPaths::StreamingAssetsPath() / "poses" / fileName).string();
    } catch (const std::exception&) {
        return "assets/poses/" + fileName;
    }
}

}  // namespace Fizzmoor::Common
