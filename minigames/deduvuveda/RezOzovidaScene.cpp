#include "minigames/deduvuveda/RezOzovidaScene.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "gameruntime/definitions/CustomLabel.h"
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
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameruntime/camerainput/ARInputConfig.h"
#include "gameruntime/core/MockCameraFeed.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/PartyGameUIManager.h"
#include "media/capture/ThumbnailCapturer.h"
#include "media/recordingcontrol/SceneRecordingManager.h"
#include "gameruntime/definitions/ActivityBaseLoader.h"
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
#include "foundation/devtools/PerfStats.h"
#include "foundation/util/SessionTimer.h"
#include "gameruntime/setup/GameSetupView.h"
#include "gameruntime/ui/GameControlView.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "minigames/deduvuveda/IceBlock.h"
#include "minigames/deduvuveda/IceBlockOwnerTint.h"
#include "minigames/deduvuveda/IceSprites.h"
#include "minigames/deduvuveda/ParticleDots.h"
#include "minigames/deduvuveda/PlayerIcePick.h"
#include "minigames/deduvuveda/RezOzovidaGameRule.h"
#include "minigames/deduvuveda/SynthTones.h"

#include <fmt/format.h>

#include <array>
#include <climits>

namespace Fizzmoor::RezOzovida {
namespace {

using Fizzmoor::Common::CustomLabel;
using Key = CustomLabel::Key;

constexpr float kWallThickness = 0.5f;
constexpr float kWallHeight = 24.0f;  // well above where the blocks are dropped
constexpr float kDividerThickness = 0.3f;

engine::Color PlayerColor(int player) {
    return player == 0 ? engine::Color::FromBytes(232, 245, 17) : engine::Color::FromBytes(217, 17, 245);
}

glm::vec4 Vec(const engine::Color& color) { return color.ToVec4(); }

// The body keys of the pose nodes, in node order.
constexpr std::array<Key, 18> kNodeKeys{
    Key::Nose,      Key::Chest,    Key::RightShoulder, Key::RightElbow, Key::RightWrist, Key::LeftShoulder,
    Key::LeftElbow, Key::LeftWrist, Key::RightHip,     Key::RightKnee,  Key::RightAnkle, Key::LeftHip,
    Key::LeftKnee,  Key::LeftAnkle, Key::RightEye,     Key::LeftEye,    Key::RightEar,   Key::LeftEar};

engine::GameObject& StaticBox(engine::Scene& scene, engine::GameObject* parent, const char* name, glm::vec2 centre,
                              glm::vec2 size) {
    engine::GameObject& object = scene.CreateGameObject(name, parent);
    object.transform().SetPosition({centre, 0.0f});
    object.AddComponent<engine::BoxCollider2D>().SetSize(size);
    return object;
}

engine::ShapeRenderer& Rectangle(engine::GameObject& object, glm::vec2 size, const engine::Color& color, int order) {
    auto& shape = object.AddComponent<engine::ShapeRenderer>();
    shape.shape = engine::ShapeKind::Rectangle;
    shape.size = size;
    shape.color = color;
    shape.sortingOrder = order;
    return shape;
}

engine::ui::RectTransform& UiElement(engine::Scene& scene, engine::GameObject& parent, const char* name,
                                     glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    engine::GameObject& object = scene.CreateGameObject(name, &parent);
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchorMin(anchor);
    rect.SetAnchorMax(anchor);
    rect.SetPivot(anchor);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return rect;
}

engine::ui::Text& UiText(engine::GameObject& object, const std::string& text, float size, const glm::vec4& color) {
    auto& label = object.AddComponent<engine::ui::Text>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetFont("DejaVuSans-Bold");
    label.SetAlignment(engine::ui::Text::Alignment::Center);
    label.SetColor(color);
    return label;
}

void Stretch(engine::ui::RectTransform& rect) {
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
}

// A burst of ice chips around the object, drawn as fading squares.
engine::ParticleSystem& Chips(engine::GameObject& object, int count, float speed, float size, bool playOnAwake) {
    auto& chips = object.AddComponent<engine::ParticleSystem>();
    chips.main.duration = 0.5f;
    chips.main.loop = false;
    chips.main.startLifetime = engine::ParticleRange(0.35f, 0.6f);
    chips.main.startSpeed = engine::ParticleRange(0.5f * speed, speed);
    chips.main.startSize = engine::ParticleRange(0.5f * size, size);
    chips.main.startColor = glm::vec4(0.85f, 0.96f, 1.0f, 1.0f);
    chips.main.gravityModifier = 0.6f;
    chips.main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    chips.main.playOnAwake = playOnAwake;
    chips.emission.rateOverTime = 0.0f;
    chips.emission.bursts = {engine::ParticleBurst{0.0f, count, 1, 0.01f}};
    chips.shape.shapeType = engine::ParticleSystemShapeType::Circle;
    chips.shape.radius = 0.3f;
    object.AddComponent<ParticleDots>().sortingOrder = 6;
    return chips;
}

engine::Prefab IceBlockTemplate(std::shared_ptr<const RezOzovidaGameConfig> config) {
    return engine::Prefab{"IceBlock", [config](engine::GameObject& root) {
        engine::Scene& scene = *root.scene();
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(1.0f);
        // Upright, so the hit points stay readable.
        body.SetFreezeRotation(true);
        auto& collider = root.AddComponent<engine::BoxCollider2D>();
        collider.SetSize({RezOzovidaScene::kBlockSize, RezOzovidaScene::kBlockSize});
        collider.SetFriction(0.6f);
        auto& block = root.AddComponent<IceBlock>();
        block.config = config;

        engine::GameObject& frame = scene.CreateGameObject("OwnerFrame", &root);
        auto& frameShape = Rectangle(frame, glm::vec2(RezOzovidaScene::kBlockSize + 0.16f), {0.55f, 0.6f, 0.66f, 1.0f}, 1);
        auto& picture = root.AddComponent<engine::SpriteRenderer>();
        picture.sortingOrder = 2;
        block.iceImage = &picture;

        engine::GameObject& labelObject = scene.CreateGameObject("HitPoints", &root);
        labelObject.transform().SetLocalPosition({0.0f, -0.02f, 0.0f});
        auto& label = labelObject.AddComponent<engine::TextRenderer>();
        label.text = fmt::format("{}", config->iceHitPoints);
        label.style.font = "DejaVuSans-Bold";
        label.style.fontSize = 48;
        label.style.color = engine::Color::FromBytes(20, 40, 80);
        label.style.alignment = engine::TextAlignment::Center;
        label.style.verticalAlignment = engine::TextVerticalAlignment::Middle;
        label.pixelsPerUnit = 70.0f;
        label.sortingOrder = 4;
        block.label = &label;

        engine::GameObject& effect = scene.CreateGameObject("HitEffect", &root);
        block.hitEffect = &Chips(effect, 8, 3.0f, 0.14f, false);

        auto& tint = root.AddComponent<IceBlockOwnerTint>();
        tint.block = &block;
        tint.frame = &frameShape;
    }};
}

engine::Prefab ExplosionTemplate() {
    return engine::Prefab{"IceExplosion", [](engine::GameObject& root) {
        Chips(root, 28, 6.0f, 0.28f, true);
        engine::Destroy(&root, 1.0);
    }};
}

// One follower of player `index` with its 18 body-point dots; returns the follower.
Fizzmoor::Common::PoseFollower& Follower(engine::Scene& scene, engine::GameObject& parent, int index,
                                         Lumo::CvDetectionManager& manager, engine::ui::RectTransform& frame) {
    engine::GameObject& object = scene.CreateGameObject(index == 0 ? "Player" : fmt::format("Player{}", index), &parent);
    auto& follower = object.AddComponent<Fizzmoor::Common::PoseFollower>();
    follower.cvDetectionManager = &manager;
    follower.videoFrameTransform = &frame;
    follower.poseIndex = index;
    const Key player = index == 0 ? Key::Player1 : Key::Player2;
    for (size_t i = 0; i < kNodeKeys.size(); ++i) {
        engine::GameObject& node = scene.CreateGameObject(fmt::format("Node{}", i), &object);
        auto& label = node.AddComponent<CustomLabel>();
        label.AddLabel(player);
        label.AddLabel(kNodeKeys[i]);
        if (kNodeKeys[i] == Key::RightWrist) label.AddLabel(Key::RightHand);
        if (kNodeKeys[i] == Key::LeftWrist) label.AddLabel(Key::LeftHand);
        auto& dot = node.AddComponent<engine::ShapeRenderer>();
        dot.shape = engine::ShapeKind::Circle;
        dot.radius = 0.1f;
        dot.segments = 12;
        dot.color = PlayerColor(index).WithAlpha(0.7f);
        dot.sortingOrder = 7;
        node.SetActive(false);  // shown once detected
        follower.poseNodes.push_back(&node);
    }
    return follower;
}

// The pick of one hand: a kinematic circle in the player's colour chasing the wrist's dot.
Fizzmoor::Common::PlayerHandColliderWithVelocity& Pick(engine::Scene& scene, engine::GameObject& parent, int player,
                                                       const char* hand, engine::GameObject& wrist) {
    engine::GameObject& object = scene.CreateGameObject(fmt::format("P{}{}Pick", player + 1, hand), &parent);
    object.transform().SetPosition({player == 0 ? -4.8f : 4.8f, 7.5f, 0.0f});
    auto& body = object.AddComponent<engine::Rigidbody2D>();
    body.SetBodyType(engine::RigidbodyType2D::Kinematic);
    object.AddComponent<engine::CircleCollider2D>().SetRadius(RezOzovidaScene::kPickRadius);
    object.AddComponent<CustomLabel>().AddLabel(player == 0 ? Key::Player1 : Key::Player2);
    auto& pick = object.AddComponent<PlayerIcePick>();
    pick.inputNode = &wrist;

    engine::GameObject& image = scene.CreateGameObject("Image", &object);
    auto& rim = image.AddComponent<engine::ShapeRenderer>();
    rim.shape = engine::ShapeKind::Circle;
    rim.radius = RezOzovidaScene::kPickRadius;
    rim.color = PlayerColor(player);
    rim.sortingOrder = 8;
    // The steel point of the pick.
    engine::GameObject& point = scene.CreateGameObject("Point", &image);
    auto& steel = point.AddComponent<engine::ShapeRenderer>();
    steel.shape = engine::ShapeKind::Polygon;
    steel.points = {{-0.22f, -0.12f}, {0.22f, -0.12f}, {0.0f, 0.28f}};
    steel.color = engine::Color::FromBytes(60, 70, 85);
    steel.sortingOrder = 9;
    image.SetActive(false);  // the hand collider shows it when created
    pick.image = &image;
    return pick;
}

void Scoreboard(engine::Scene& scene, engine::GameObject& canvas, int player,
                Fizzmoor::Common::BazaarPartyScoreController& controller) {
    const bool left = player == 0;
    auto& rect = UiElement(scene, canvas, left ? "LeftScoreboard" : "RightScoreboard", {left ? 0.0f : 1.0f, 1.0f},
                           {left ? 40.0f : -40.0f, -30.0f}, {300.0f, 130.0f});
    auto& board = rect.gameObject().AddComponent<Fizzmoor::Common::Scoreboard>();
    auto& background = rect.gameObject().AddComponent<engine::ui::Image>();
    background.SetColor(Vec(PlayerColor(player)));
    board.background = &background;

    auto& title = UiElement(scene, rect.gameObject(), "Player", {0.5f, 1.0f}, {0.0f, -6.0f}, {300.0f, 36.0f});
    UiText(title.gameObject(), left ? "PLAYER 1" : "PLAYER 2", 28.0f, {0.1f, 0.1f, 0.15f, 1.0f});
    auto& score = UiElement(scene, rect.gameObject(), "Score", {0.5f, 0.0f}, {0.0f, 4.0f}, {300.0f, 90.0f});
    board.scoreLabel = &UiText(score.gameObject(), "0", 76.0f, {0.1f, 0.1f, 0.15f, 1.0f});
    controller.scoreboard = &board;
}

void LogScores(const Fizzmoor::Common::BazaarPartyGameSessionController& session) {
    const int left = session.leftScoreController ? session.leftScoreController->score() : 0;
    const int right = session.rightScoreController ? session.rightScoreController->score() : 0;
    engine::LogInfo(fmt::format("RezOzovida: score {} - {}", left, right));
}

}  // namespace

std::string RezOzovidaScene::SwingRecordingPath() {
    try {
        return (engine::AppPaths::StreamingAssetsPath() / "poses" / "swing-two-players.json").string();
    } catch (const std::exception&) {
        return "assets/poses/swing-two-players.json";
    }
}

void RezOzovidaScene::Register(RezOzovidaSceneSettings settings) {
    engine::SceneManager::RegisterScene(kSceneName, [settings](engine::Scene& scene) { Build(scene, settings); });
}

void RegisterRezOzovidaScene(Lumo::DetectionInputOptions input) {
    RezOzovidaSceneSettings settings;
    settings.input = std::move(input);
    RezOzovidaScene::Register(std::move(settings));
}

void RezOzovidaScene::Build(engine::Scene& scene, const RezOzovidaSceneSettings& settings) {
    using namespace Fizzmoor::Common;

    // Cameras: the camera picture first, then the play area over it.
    engine::GameObject& backCameraObject = scene.CreateGameObject("Video Camera");
    auto& backCamera = backCameraObject.AddComponent<engine::Camera>();
    backCamera.depth = -1.0f;
    backCamera.cullingMask = 0;
    backCamera.backgroundColor = engine::Color::FromBytes(18, 32, 56);
    engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.SetTag(engine::Camera::kMainCameraTag);
    cameraObject.transform().SetPosition({0.0f, kWorldHeight * 0.5f, -10.0f});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = kWorldHeight * 0.5f;
    camera.clearFlags = engine::CameraClearFlags::Depth;
    cameraObject.AddComponent<engine::AudioListener>();

    engine::GameObject& videoCanvasObject = scene.CreateGameObject("VideoInputCanvas");
    auto& videoCanvas = videoCanvasObject.AddComponent<engine::ui::Canvas>();
    videoCanvas.SetRenderMode(engine::ui::UiRenderMode::ScreenSpaceCamera);
    videoCanvas.SetWorldCamera(&backCameraObject);
    engine::GameObject& videoObject = scene.CreateGameObject("VideoBackground", &videoCanvasObject);
    auto& videoRect = engine::ui::RectTransform::Of(videoObject);
    Stretch(videoRect);
    auto& video = videoObject.AddComponent<engine::ui::RawImage>();
    video.SetColor({0.0f, 0.0f, 0.0f, 1.0f});  // white once the first camera frame arrives

    // The picture's rectangle in world units, bottom centre at the world origin.
    engine::GameObject& frameObject = scene.CreateGameObject("VideoFrame");
    auto& frame = engine::ui::RectTransform::Of(frameObject);
    frame.SetSizeDelta({kWorldWidth, kWorldHeight});
    frameObject.transform().SetPosition({0.0f, kWorldHeight * 0.5f, 0.0f});

    // Body tracking.
    Lumo::DetectionInputOptions input = settings.input;
    if (input.bundledRecording.empty()) input.bundledRecording = SwingRecordingPath();
    if (input.numOfPlayers < 2) input.numOfPlayers = 2;
    engine::GameObject& detectionObject = scene.CreateGameObject("CvDetectionManager");
    Lumo::CvDetectionManager& detection = Lumo::AddDetectionManager(detectionObject, input);
    // A recording brings poses but no pictures; the core leaves Initializing on the first picture.
    if (detection.mockDetector) detectionObject.AddComponent<MockCameraFeed>().detectionManager = &detection;

    // Sound.
    engine::GameObject& audioObject = scene.CreateGameObject("Audio");
    auto& audio = audioObject.AddComponent<Rhythm::AudioSourceManager>();
    engine::GameObject& backgroundObject = scene.CreateGameObject("BackgroundAudio", &audioObject);
    auto& background = backgroundObject.AddComponent<engine::AudioSource>();
    background.SetClip(SynthTones::Background());
    background.SetLoop(true);
    background.SetVolume(0.6f);
    background.SetPlayOnAwake(true);
    engine::GameObject& effectObject = scene.CreateGameObject("SoundEffect", &audioObject);
    auto& effect = effectObject.AddComponent<engine::AudioSource>();
    audio.backgroundAudio = &background;
    audio.soundEffect = &effect;

    // Scores and session.
    engine::GameObject& sessionObject = scene.CreateGameObject("SessionController");
    auto& session = sessionObject.AddComponent<BazaarPartyGameSessionController>();
    auto& left = scene.CreateGameObject("LeftScoreController", &sessionObject).AddComponent<BazaarPartyScoreController>();
    auto& right = scene.CreateGameObject("RightScoreController", &sessionObject).AddComponent<BazaarPartyScoreController>();
    session.leftScoreController = &left;
    session.rightScoreController = &right;

    // The core.
    engine::GameObject& coreObject = scene.CreateGameObject("PartyGameCore");
    auto& core = coreObject.AddComponent<PartyGameCore>();
    core.activity = ActivityBaseLoader::Load(GameId::RezOzovida);
    auto metagame = std::make_shared<BestOfNMetagameConfig>(
        core.activity && core.activity->metagameConfig ? *core.activity->metagameConfig : BestOfNMetagameConfig{});
    if (!metagame->endMinigameSound) metagame->endMinigameSound = SynthTones::End();
    core.bestOfNMetagameConfig = metagame;
    core.audioSourceManager = &audio;
    core.sessionController = &session;
    core.videoBackground = &video;
    core.detectionManager = &detection;
    core.mCamera = &camera;
    core.videoFrameTransform = &frame;
    core.videoInputCanvas = &videoCanvas;
    core.gameEventChannel = std::make_shared<RBGameEventChannel>();
    core.gameStateChannel = std::make_shared<GameStateChannel>();
    // The session video of what both cameras show, with the listener's sound, and its thumbnail.
    engine::GameObject& recordingObject = scene.CreateGameObject("SceneRecordingManager");
    auto& recording = recordingObject.AddComponent<SceneRecordingManager>();
    recording.SetContentCameras({&backCamera, &camera});
    recording.audioInputType = SceneRecorder::AudioInputType::CameraAudioListener;
    // Every second frame of the 60 Hz loop: the recording's 30 frames per second.
    recording.skipFrame = 1;
    core.recordingManager = &recording;
    core.thumbnailCapturer = &scene.CreateGameObject("ThumbnailCapturer").AddComponent<ThumbnailCapturer>();
    core.gameDidEndHandler.push_back([sessionRef = engine::Ref<BazaarPartyGameSessionController>(&session)] {
        if (!sessionRef) return;
        const int l = sessionRef->leftScoreController ? sessionRef->leftScoreController->score() : 0;
        const int r = sessionRef->rightScoreController ? sessionRef->rightScoreController->score() : 0;
        const char* winner = l > r ? "Player 1" : r > l ? "Player 2" : "nobody (a tie)";
        engine::LogInfo(fmt::format("RezOzovida: game over, {} to {}, winner {}", l, r, winner));
    });
    session.scoreChanged.Add([sessionRef = engine::Ref<BazaarPartyGameSessionController>(&session)] {
        if (sessionRef) LogScores(*sessionRef);
    });

    engine::GameObject& uiObject = scene.CreateGameObject("PartyGameUIManager");
    uiObject.AddComponent<engine::ui::Canvas>().SetSortingOrder(20);
    auto& ui = uiObject.AddComponent<PartyGameUIManager>();
    ui.gameCore = &core;
    ui.cvDetectionManager = &detection;
    ui.gameControlViewTemplate = GameControlView::DefaultTemplate();
    // The players stand in their boxes, read the rule and count down before play.
    engine::GameObject& setupObject = scene.CreateGameObject("GameSetupView", &uiObject);
    GameSetupView::DefaultTemplate(2).build(setupObject);
    ui.gameSetupView = setupObject.GetComponent<GameSetupView>();
    setupObject.SetActive(settings.withSetupScreen);
    // The rule in the language selected when the setup opens.
    core.state.Subscribe([activity = core.activity](const GameState& state) {
        if (state == GameState::Setup && activity) {
            activity->localizedShortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_REZ_OZOVIDA.GetLocalizedString();
        }
    }).AddTo(setupObject.GetComponent<GameSetupView>()->destroyCancellationToken());

    // The camera picture and the two players' body points.
    engine::GameObject& inputObject = scene.CreateGameObject("ARInputConfig");
    auto& arInput = inputObject.AddComponent<ARInputConfig>();
    arInput.detectionManager = &detection;
    arInput.videoBackground = &video;
    arInput.mainCamera = &camera;
    arInput.enableLetterBox = false;
    arInput.videoInputRect = &frame;
    std::array<PoseFollower*, 2> followers{};
    for (int i = 0; i < 2; ++i) followers[static_cast<size_t>(i)] = &Follower(scene, inputObject, i, detection, frame);

    // The ice: shelf, side walls and the wall between the halves.
    engine::GameObject& arena = scene.CreateGameObject("Arena");
    engine::GameObject& shelf = StaticBox(scene, &arena, "IceShelf", {0.0f, kShelfTop - 0.4f}, {kWorldWidth, 0.8f});
    Rectangle(shelf, {kWorldWidth, 0.8f}, engine::Color::FromBytes(52, 84, 128), 0);
    engine::GameObject& shelfTop = scene.CreateGameObject("ShelfEdge", &shelf);
    shelfTop.transform().SetLocalPosition({0.0f, 0.35f, 0.0f});
    Rectangle(shelfTop, {kWorldWidth, 0.1f}, engine::Color::FromBytes(200, 235, 255), 0);
    const float wallY = kShelfTop + kWallHeight * 0.5f;
    StaticBox(scene, &arena, "LeftWall", {-(kWorldWidth + kWallThickness) * 0.5f, wallY}, {kWallThickness, kWallHeight});
    StaticBox(scene, &arena, "RightWall", {(kWorldWidth + kWallThickness) * 0.5f, wallY}, {kWallThickness, kWallHeight});
    engine::GameObject& divider = StaticBox(scene, &arena, "Divider", {0.0f, wallY}, {kDividerThickness, kWallHeight});
    Rectangle(divider, {kDividerThickness * 0.5f, kWallHeight}, engine::Color(1.0f, 1.0f, 1.0f, 0.35f), 0);

    // The rule and its picks.
    auto config = std::make_shared<RezOzovidaGameConfig>();
    config->iceSprites = IceSprites::Make(config->iceHitPoints, kBlockSize);
    config->scoreSfx = SynthTones::Hit();
    config->destroySfx = SynthTones::Break();
    config->targetExplosionTemplate = ExplosionTemplate();
    engine::GameObject& ruleObject = scene.CreateGameObject("RezOzovidaGameRule");
    auto& rule = ruleObject.AddComponent<RezOzovidaGameRule>();
    rule.config = config;
    rule.targetTemplate = IceBlockTemplate(config);
    rule.sessionController = &session;
    rule.gameCore = &core;
    rule.placementSeed = settings.placementSeed;
    rule.playerIcePicks.resize(2);
    for (int player = 0; player < 2; ++player) {
        PoseFollower& follower = *followers[static_cast<size_t>(player)];
        for (Key hand : {Key::LeftHand, Key::RightHand}) {
            engine::GameObject* wrist = follower.GetPoseNodeObject(hand);
            if (!wrist) continue;
            auto& pick = Pick(scene, ruleObject, player, hand == Key::LeftHand ? "Left" : "Right", *wrist);
            rule.playerIcePicks[static_cast<size_t>(player)].icePicks.push_back(&pick);
        }
    }

    // The HUD: the two scores at the top corners, the timer between them.
    engine::GameObject& hudObject = scene.CreateGameObject("HUD");
    auto& hud = hudObject.AddComponent<engine::ui::Canvas>();
    hud.SetSortingOrder(10);
    auto& scaler = hudObject.AddComponent<engine::ui::CanvasScaler>();
    scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1920.0f, 1080.0f});
    scaler.SetMatchWidthOrHeight(1.0f);
    Scoreboard(scene, hudObject, 0, left);
    Scoreboard(scene, hudObject, 1, right);
    auto& timerRect = UiElement(scene, hudObject, "Timer", {0.5f, 1.0f}, {0.0f, -30.0f}, {260.0f, 110.0f});
    timerRect.gameObject().SetTag("Timer");
    timerRect.gameObject().AddComponent<engine::ui::Image>().SetColor({0.05f, 0.08f, 0.15f, 0.8f});
    auto& timerTextRect = UiElement(scene, timerRect.gameObject(), "Time", {0.5f, 0.5f}, {0.0f, 0.0f}, {260.0f, 100.0f});
    auto& timerWidget = timerRect.gameObject().AddComponent<Timer>();
    timerWidget.defaultBackground = timerRect.gameObject().GetComponent<engine::ui::Image>();
    timerWidget.timerLabel = &UiText(timerTextRect.gameObject(), "00:00", 72.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    auto& timer = timerRect.gameObject().AddComponent<TimeController>();
    timer.timer = &timerWidget;
    timer.audioSource = &timerRect.gameObject().AddComponent<engine::AudioSource>();
    timer.fastTickEffect = SynthTones::Tick();
    rule.timeController = &timer;
    // The timer runs the core's game length from the start of play; its time-up ends the game.
    core.state.Subscribe([timerRef = engine::Ref<TimeController>(&timer), coreRef = engine::Ref<PartyGameCore>(&core)](
                             const GameState& state) {
        TimeController* live = timerRef.get();
        if (!live || !coreRef || state != GameState::Playing || live->state != TimeController::TimeState::Initializing) {
            return;
        }
        const int64_t duration = coreRef->GameDuration();
        if (duration < INT_MAX) live->StartTimer(static_cast<int>(duration));
    }).AddTo(timer.destroyCancellationToken());
    timer.timeUpdated.Add([ruleRef = engine::Ref<RezOzovidaGameRule>(&rule)](int remaining) {
        if (remaining == 0 && ruleRef) ruleRef->HandleTimesUp();
    });

    // The end countdown and the result over everything.
    engine::GameObject& endObject = scene.CreateGameObject("EndGameCountDown");
    EndGameResultBanner::Template(SynthTones::Tick(), SynthTones::Win(), SynthTones::Tie()).build(endObject);
    session.endGameCountDown = endObject.GetComponent<EndGameCountDown>();

    // Play metrics and the session's analytics.
    engine::GameObject& analyticsObject = scene.CreateGameObject("SessionAnalytics");
    auto& metrics = analyticsObject.AddComponent<MetricsTracker>();
    metrics.renderingFPS = &analyticsObject.AddComponent<PerfStats>();
    metrics.detectionManager = &detection;
    core.metricsTracker = &metrics;
    auto& tracker = analyticsObject.AddComponent<SessionAnalyticsTracker>();
    tracker.metricsTracker = &metrics;
    tracker.sessionTimer = &analyticsObject.AddComponent<SessionTimer>();
    tracker.sessionController = &session;
    if (core.activity) tracker.gamesToTrack.push_back(core.activity);
}

}  // namespace Fizzmoor::RezOzovida
