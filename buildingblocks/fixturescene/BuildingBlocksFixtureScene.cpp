/*
 * Builds a complete two-player balloon game in code, without scene assets. Detected poses move
 * follower nodes, hand colliders follow the wrist nodes, and a hand overlapping a star or balloon
 * publishes an event on one shared channel. Handlers on that channel spawn the next balloon, add
 * points or destroy the popped one, and a counter turns every few pops into a streak event. Both
 * players use the same channel and are kept apart by the player number in the event ids and by the
 * labels on hands and balloons. Objects are created before those that point to them, so the order
 * inside the build matters.
 */
#include "buildingblocks/fixturescene/BuildingBlocksFixtureScene.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "buildingblocks/colliders/PlayerCollider.h"
#include "buildingblocks/events/RBEventHandler.h"
#include "buildingblocks/events/RBEventTrigger.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "buildingblocks/spawning/SpawnManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameruntime/camerainput/ARInputConfig.h"
#include "gameruntime/core/MockCameraFeed.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/PartyGameUIManager.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/eventbus/ObjectSpawnChannel.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/Scoreboard.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/scores/Timer.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "gameruntime/ui/GameControlView.h"

#include <fmt/format.h>

#include <array>
#include <climits>
#include <cmath>

namespace Fizzmoor::Common {
namespace {

using CKey = CustomLabel::Key;
using OKey = ObjectLabel::Key;

// The play area is 19.2 by 10.8 world units. The camera stands at half its height, so x runs from
// -9.6 to 9.6 and y from 0 at the bottom to 10.8 at the top.
constexpr float kWorldWidth = 19.2f;
constexpr float kWorldHeight = 10.8f;
constexpr float kHandRadius = 0.45f;
// A hand touches a balloon when their centres are closer than 0.45 + 0.55 = 1.0 units, and a star
// at 0.45 + 0.6 = 1.05.
constexpr float kBalloonRadius = 0.55f;
constexpr float kStarRadius = 0.6f;
// Each spawner makes at most this many balloons in one game.
constexpr int kMaxBalloonsPerPlayer = 60;

// Where the outer hand of each player peaks when raised (the launch star), and two points of its
// arc on the way there (the balloon places), in world units, for the bundled race recording.
constexpr std::array<glm::vec2, 2> kStarAt{glm::vec2{-5.33f, 9.75f}, glm::vec2{5.4f, 9.7f}};
// Indexed by player, then by place. The nearest place to a star is about 2.25 units away, more
// than the 1.05 + 1.0 within which one hand could touch both, so the hand that launches a balloon
// does not pop it in the same spot. The two places of a player are at least 1.3 apart, more than a
// balloon's width of 1.1.
constexpr std::array<std::array<glm::vec2, 2>, 2> kBalloonAt{
    std::array<glm::vec2, 2>{glm::vec2{-7.2f, 6.4f}, glm::vec2{-7.05f, 8.3f}},
    std::array<glm::vec2, 2>{glm::vec2{7.28f, 7.7f}, glm::vec2{7.2f, 6.4f}}};

// The position here becomes the index in the follower's node list, so index 4 is the right wrist
// and 7 the left. Keep the order the same as the body points of the pose data.
constexpr std::array<CKey, 18> kNodeKeys{CKey::Nose,      CKey::Chest,     CKey::RightShoulder, CKey::RightElbow,
                                         CKey::RightWrist, CKey::LeftShoulder, CKey::LeftElbow, CKey::LeftWrist,
                                         CKey::RightHip,  CKey::RightKnee, CKey::RightAnkle,   CKey::LeftHip,
                                         CKey::LeftKnee,  CKey::LeftAnkle, CKey::RightEye,     CKey::LeftEye,
                                         CKey::RightEar,  CKey::LeftEar};

// Players are numbered from 0 in this code. These three helpers treat any number other than 0 as
// the second player.
engine::Color PlayerColor(int player) {
    return player == 0 ? engine::Color::FromBytes(232, 245, 17) : engine::Color::FromBytes(217, 17, 245);
}
// The key on hands and pose nodes, which the touch triggers compare with their target labels.
CKey PlayerKey(int player) { return player == 0 ? CKey::Player1 : CKey::Player2; }
// The label put on hands, balloons and streak objects, which travels with the events and tells
// whose score is meant.
OKey PlayerLabel(int player) { return player == 0 ? OKey::PlayerOne : OKey::PlayerTwo; }

// Adds a filled circle and returns it for further settings. The drawing order in use here is:
// string 2, star and balloon rim 3, fill 4, shine 5, body points 7, hands 8, so hands stay visible
// over balloons.
engine::ShapeRenderer& Circle(engine::GameObject& object, float radius, const engine::Color& color, int order) {
    auto& shape = object.AddComponent<engine::ShapeRenderer>();
    shape.shape = engine::ShapeKind::Circle;
    shape.radius = radius;
    shape.color = color;
    shape.sortingOrder = order;
    return shape;
}

// Gives ten corners around the centre, starting at the top (90 degrees) and going counterclockwise
// in steps of 36 degrees. Even corners lie on the outer radius and odd ones on the inner, so the
// first is (0, outer) and the next is at 126 degrees on the inner one.
std::vector<glm::vec2> StarPoints(float outer, float inner) {
    std::vector<glm::vec2> points;
    for (int i = 0; i < 10; ++i) {
        const float angle = static_cast<float>(M_PI) * (0.5f + 0.2f * static_cast<float>(i));
        const float r = i % 2 == 0 ? outer : inner;
        points.emplace_back(r * std::cos(angle), r * std::sin(angle));
    }
    return points;
}

// A body that takes part in contacts with the kinematic hands but is moved by nothing.
void StillTriggerBody(engine::GameObject& object, float radius) {
    auto& body = object.AddComponent<engine::Rigidbody2D>();
    body.SetGravityScale(0.0f);
    // With gravity off and position and rotation frozen, stars and balloons stay where they were
    // placed.
    body.SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
    auto& collider = object.AddComponent<engine::CircleCollider2D>();
    collider.SetRadius(radius);
    // A trigger collider reports overlaps instead of solid contacts, which is what the touch
    // triggers listen for. As a solid collider it would no longer set them off.
    collider.SetIsTrigger(true);
}

// Expects an object that already has, or will get, a trigger body, because this adds no collider.
// The trigger is returned so that the caller can set its cooldown.
RBEventTrigger& TouchTrigger(engine::GameObject& object, const std::shared_ptr<RBGameEventChannel>& channel,
                             const std::string& eventId, int player) {
    auto& trigger = object.AddComponent<RBEventTrigger>();
    trigger.publishChannel = channel;
    trigger.gameEvent->eventId = eventId;
    trigger.gameEvent->type = TriggerType::Collision;
    // Makes the trigger react to overlaps and ignore solid contacts, in line with the trigger
    // colliders on stars and balloons.
    trigger.gameEvent->isCollisionTrigger = true;
    // Only this player's hands: they alone carry the player's body label.
    trigger.gameEvent->targetLabels = {PlayerKey(player)};
    return trigger;
}

// May be called several times for one object, since each call adds another handler. The reference
// is returned so that callers can add a sender match or a custom response.
RBEventHandler& Handler(engine::GameObject& object, const std::shared_ptr<RBGameEventChannel>& channel,
                        ReactionType reaction, std::vector<std::string> accepted) {
    auto& handler = object.AddComponent<RBEventHandler>();
    handler.gameEventChannel = channel;
    handler.reactionType = reaction;
    handler.acceptedEvents = std::move(accepted);
    return handler;
}

// The accepted list stays empty because this handler is started by a change of the game state and
// not by an event id.
RBEventHandler& GameStateHandler(engine::GameObject& object, const std::shared_ptr<RBGameEventChannel>& channel,
                                 GameStateEvent event) {
    RBEventHandler& handler = Handler(object, channel, ReactionType::Custom, {});
    handler.triggerIsGameState = true;
    handler.gameStateEventTrigger = event;
    return handler;
}

// A balloon of one player: popped by that player's hands, it scores its point level for the player
// and goes.
engine::Prefab BalloonTemplate(std::shared_ptr<RBGameEventChannel> channel, int player, bool gold) {
    // The function runs for each balloon, long after the scene is built, so it captures the
    // channel, player and colour by value. The shared pointer keeps the channel alive for it.
    return engine::Prefab{gold ? "GoldBalloon" : "RedBalloon", [channel, player, gold](engine::GameObject& root) {
        engine::Scene& scene = *root.scene();
        StillTriggerBody(root, kBalloonRadius);
        // The rim is 0.08 larger than the fill and drawn below it, so it shows as a thin ring in
        // the player's colour and tells whose balloon it is.
        Circle(root, kBalloonRadius + 0.08f, PlayerColor(player), 3);
        engine::GameObject& fill = scene.CreateGameObject("Fill", &root);
        Circle(fill, kBalloonRadius, gold ? engine::Color::FromBytes(255, 196, 30) : engine::Color::FromBytes(230, 40, 50),
               4);
        engine::GameObject& shine = scene.CreateGameObject("Shine", &root);
        shine.transform().SetLocalPosition({-0.18f, 0.2f, 0.0f});
        Circle(shine, 0.12f, engine::Color(1.0f, 1.0f, 1.0f, 0.7f), 5);
        engine::GameObject& knot = scene.CreateGameObject("Knot", &root);
        auto& string = knot.AddComponent<engine::ShapeRenderer>();
        string.shape = engine::ShapeKind::Rectangle;
        string.size = {0.05f, 0.6f};
        string.color = engine::Color(0.9f, 0.9f, 0.9f, 0.9f);
        string.sortingOrder = 2;
        // The string is 0.6 long and centred 0.85 below the middle, so it runs from the balloon's
        // lower edge at -0.55 down to -1.15.
        knot.transform().SetLocalPosition({0.0f, -kBalloonRadius - 0.3f, 0.0f});

        // All balloons of one player share this id. The sender match on both handlers below is
        // what ties a pop to its own balloon; without it, one pop would score for and destroy each
        // balloon of that player in play.
        const std::string pop = BuildingBlocksFixtureScene::PopEvent(player);
        // Popped once, even when both hands reach it in one step.
        TouchTrigger(root, channel, pop, player).cooldown = 1.0f;
        RBEventHandler& score = Handler(root, channel, ReactionType::UpdatePlayerScore, {pop});
        score.shouldMatchSender = true;
        RBEventHandler& destroy = Handler(root, channel, ReactionType::DestroyObject, {pop});
        destroy.shouldMatchSender = true;
    }};
}

// Builds the body points of one player as inactive child nodes and hands them to a follower, which
// reads the poses of the manager at this player's index and places them in the video frame.
PoseFollower& Follower(engine::Scene& scene, engine::GameObject& parent, int index, Lumo::CvDetectionManager& manager,
                       engine::ui::RectTransform& frame) {
    engine::GameObject& object = scene.CreateGameObject(fmt::format("Player{}", index + 1), &parent);
    auto& follower = object.AddComponent<PoseFollower>();
    follower.cvDetectionManager = &manager;
    follower.videoFrameTransform = &frame;
    follower.poseIndex = index;
    for (size_t i = 0; i < kNodeKeys.size(); ++i) {
        engine::GameObject& node = scene.CreateGameObject(fmt::format("Node{}", i), &object);
        auto& label = node.AddComponent<CustomLabel>();
        label.AddLabel(PlayerKey(index));
        label.AddLabel(kNodeKeys[i]);
        // Wrist nodes also get the hand label, so that asking the follower for a left or right
        // hand finds the wrist.
        if (kNodeKeys[i] == CKey::RightWrist) label.AddLabel(CKey::RightHand);
        if (kNodeKeys[i] == CKey::LeftWrist) label.AddLabel(CKey::LeftHand);
        Circle(node, 0.1f, PlayerColor(index).WithAlpha(0.7f), 7).segments = 12;
        node.SetActive(false);  // shown once detected
        follower.poseNodes.emplace_back(&node);
    }
    return follower;
}

// A hand of one player: a kinematic circle pinned to the wrist's body point, labelled with the
// player for the triggers.
void Hand(engine::Scene& scene, engine::GameObject& parent, int player, CKey hand, engine::GameObject& wrist) {
    // Names come out as P1LeftHand or P2RightHand. The hand hangs under the play object and not
    // under the wrist node, and follows the node through its collider component.
    engine::GameObject& object =
        scene.CreateGameObject(fmt::format("P{}{}", player + 1, hand == CKey::LeftHand ? "LeftHand" : "RightHand"), &parent);
    auto& body = object.AddComponent<engine::Rigidbody2D>();
    // A kinematic body is moved by setting its position and is not pushed by contacts or gravity,
    // so the hand stays on the tracked wrist.
    body.SetBodyType(engine::RigidbodyType2D::Kinematic);
    object.AddComponent<engine::CircleCollider2D>().SetRadius(kHandRadius);
    object.AddComponent<ObjectLabel>().labels = {PlayerLabel(player)};
    // This is the label the touch triggers filter by. The pose nodes carry the same player key but
    // get no collider here, so the hands are what sets the triggers off.
    object.AddComponent<CustomLabel>().labels = {PlayerKey(player), hand};
    object.AddComponent<PlayerCollider>().poseNode = &wrist;
    Circle(object, kHandRadius, PlayerColor(player).WithAlpha(0.85f), 8);
    object.transform().SetPosition({player == 0 ? -4.8f : 4.8f, -5.0f, 0.0f});  // off screen until seen
}

// One anchor serves as both anchor corners and the pivot, so the position is measured between
// matching corners and the size is absolute. For the right scoreboard, anchor (1, 1) and position
// (-40, -30) put its top right corner 40 left of and 30 below that of the canvas.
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

// Builds one player's score box and links it to the controller, which needs the board to show its
// score. The second player's box mirrors the first: the anchor moves to the right edge and the x
// offset changes sign.
void ScoreboardFor(engine::Scene& scene, engine::GameObject& canvas, int player, BazaarPartyScoreController& controller) {
    const bool left = player == 0;
    auto& rect = UiElement(scene, canvas, left ? "LeftScoreboard" : "RightScoreboard", {left ? 0.0f : 1.0f, 1.0f},
                           {left ? 40.0f : -40.0f, -30.0f}, {260.0f, 110.0f});
    auto& board = rect.gameObject().AddComponent<Scoreboard>();
    auto& background = rect.gameObject().AddComponent<engine::ui::Image>();
    background.SetColor(PlayerColor(player).ToVec4());
    board.background = &background;
    auto& score = UiElement(scene, rect.gameObject(), "Score", {0.5f, 0.5f}, {0.0f, 0.0f}, {260.0f, 100.0f});
    auto& label = score.gameObject().AddComponent<engine::ui::Text>();
    label.SetText("0");
    label.SetFontSize(80.0f);
    label.SetFont("DejaVuSans-Bold");
    label.SetAlignment(engine::ui::Text::Alignment::Center);
    label.SetColor({0.1f, 0.1f, 0.15f, 1.0f});
    board.scoreLabel = &label;
    controller.scoreboard = &board;
}

// Describes a time-limited game of the given number of seconds. The metagame config made here is
// later shared with the core and both spawners, so they work with the same object.
std::shared_ptr<ActivityBase> Activity(int seconds) {
    auto activity = std::make_shared<ActivityBase>();
    activity->id = GameId::QuickDemo;
    activity->enableTimeLimit = true;
    activity->overrideMetagameTimeLimit = true;
    activity->customTimeLimit = seconds;
    activity->metagameConfig = std::make_shared<BestOfNMetagameConfig>();
    return activity;
}

}  // namespace

// Ids count players from 1, so player 0 launches with "P1Launch". Triggers and handlers both take
// their ids from these functions; spelling one out by hand risks an event that nobody receives.
std::string BuildingBlocksFixtureScene::LaunchEvent(int player) { return fmt::format("P{}Launch", player + 1); }
std::string BuildingBlocksFixtureScene::PopEvent(int player) { return fmt::format("P{}Pop", player + 1); }
std::string BuildingBlocksFixtureScene::StreakEvent(int player) { return fmt::format("P{}Streak", player + 1); }

// Falls back to a path relative to the working directory when the assets folder cannot be
// determined. It does not check that the recording exists.
std::string BuildingBlocksFixtureScene::RaceRecordingPath() {
    try {
        return (engine::AppPaths::StreamingAssetsPath() / "poses" / "two-players-raising-hands-race.json").string();
    } catch (const std::exception&) {
        return "assets/poses/two-players-raising-hands-race.json";
    }
}

// The settings are captured by value, so they outlive the caller and each load of the scene is
// built from the same ones.
void BuildingBlocksFixtureScene::Register(BuildingBlocksFixtureSettings settings) {
    engine::SceneManager::RegisterScene(kSceneName, [settings](engine::Scene& scene) { Build(scene, settings); });
}

// Runs in stages: cameras and video, detection, audio, scores, core, UI, play objects and HUD.
// Later stages hold pointers to earlier objects, so moving a stage up can leave it without what it
// refers to.
void BuildingBlocksFixtureScene::Build(engine::Scene& scene, const BuildingBlocksFixtureSettings& settings) {
    // Cameras: the camera picture behind, the play area over it.
    engine::GameObject& backCameraObject = scene.CreateGameObject("Video Camera");
    auto& backCamera = backCameraObject.AddComponent<engine::Camera>();
    // The lower depth draws this camera before the main one. Its empty culling mask leaves out the
    // scene's objects, so it shows its background colour and the video canvas attached to it.
    backCamera.depth = -1.0f;
    backCamera.cullingMask = 0;
    backCamera.backgroundColor = engine::Color::FromBytes(24, 40, 70);
    engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.SetTag(engine::Camera::kMainCameraTag);
    cameraObject.transform().SetPosition({0.0f, kWorldHeight * 0.5f, -10.0f});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographic = true;
    // The orthographic size is half the visible height: 5.4 shows 10.8 units, and with the camera
    // at y = 5.4 the bottom edge is at 0.
    camera.orthographicSize = kWorldHeight * 0.5f;
    // Clearing just the depth keeps the picture already drawn by the video camera. Clearing the
    // colour as well would wipe the video out.
    camera.clearFlags = engine::CameraClearFlags::Depth;
    cameraObject.AddComponent<engine::AudioListener>();

    engine::GameObject& videoCanvasObject = scene.CreateGameObject("VideoInputCanvas");
    auto& videoCanvas = videoCanvasObject.AddComponent<engine::ui::Canvas>();
    videoCanvas.SetRenderMode(engine::ui::UiRenderMode::ScreenSpaceCamera);
    videoCanvas.SetWorldCamera(&backCameraObject);
    engine::GameObject& videoObject = scene.CreateGameObject("VideoBackground", &videoCanvasObject);
    auto& videoRect = engine::ui::RectTransform::Of(videoObject);
    // Anchors at opposite corners with zero offsets stretch the video over the whole canvas at any
    // screen size.
    videoRect.SetAnchorMin({0, 0});
    videoRect.SetAnchorMax({1, 1});
    videoRect.SetOffsetMin({0, 0});
    videoRect.SetOffsetMax({0, 0});
    auto& video = videoObject.AddComponent<engine::ui::RawImage>();
    video.SetColor({0.0f, 0.0f, 0.0f, 1.0f});

    engine::GameObject& frameObject = scene.CreateGameObject("VideoFrame");
    auto& frame = engine::ui::RectTransform::Of(frameObject);
    // The frame has the size and centre of the play area, so a body point placed by its position
    // in the video lands on the matching spot of the world. Followers, core and input config share
    // it and must keep using the same one.
    frame.SetSizeDelta({kWorldWidth, kWorldHeight});
    frameObject.transform().SetPosition({0.0f, kWorldHeight * 0.5f, 0.0f});

    Lumo::DetectionInputOptions input = settings.input;
    // A recording chosen by the caller is kept and only an empty path is filled in. The player
    // count is raised to at least 2 because both sides are always built; larger numbers are left
    // alone.
    if (input.bundledRecording.empty()) input.bundledRecording = RaceRecordingPath();
    if (input.numOfPlayers < 2) input.numOfPlayers = 2;
    engine::GameObject& detectionObject = scene.CreateGameObject("CvDetectionManager");
    Lumo::CvDetectionManager& detection = Lumo::AddDetectionManager(detectionObject, input);
    // The mock camera feed is added just when detection runs on its mock detector.
    if (detection.mockDetector) detectionObject.AddComponent<MockCameraFeed>().detectionManager = &detection;

    engine::GameObject& audioObject = scene.CreateGameObject("Audio");
    auto& audio = audioObject.AddComponent<Rhythm::AudioSourceManager>();
    audio.backgroundAudio = &scene.CreateGameObject("BackgroundAudio", &audioObject).AddComponent<engine::AudioSource>();
    audio.soundEffect = &scene.CreateGameObject("SoundEffect", &audioObject).AddComponent<engine::AudioSource>();

    // Scores: each side's points controller turns point levels into points.
    engine::GameObject& sessionObject = scene.CreateGameObject("SessionController");
    auto& session = sessionObject.AddComponent<BazaarPartyGameSessionController>();
    // Remembers both score controllers, because the session needs them right after the loop and
    // the scoreboards at the end of the build.
    std::array<BazaarPartyScoreController*, 2> sides{};
    for (int player = 0; player < 2; ++player) {
        engine::GameObject& sideObject =
            scene.CreateGameObject(player == 0 ? "LeftScoreController" : "RightScoreController", &sessionObject);
        auto& side = sideObject.AddComponent<BazaarPartyScoreController>();
        sides[static_cast<size_t>(player)] = &side;
        auto& points = scene.CreateGameObject("Points", &sideObject).AddComponent<PointsScoreController>();
        points.player = player == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
        points.scoreController = &side;
        // The order matters: the levels match the First, Second and Third labels put on red
        // balloons, gold balloons and streaks further down.
        points.pointLevels = {kRedPoints, kGoldPoints, kStreakPoints};
    }
    session.leftScoreController = sides[0];
    session.rightScoreController = sides[1];

    // The core, triggers and handlers all get this one channel. A component wired to another
    // channel would neither hear the game nor be heard by it.
    auto channel = std::make_shared<RBGameEventChannel>();
    engine::GameObject& coreObject = scene.CreateGameObject("PartyGameCore");
    auto& core = coreObject.AddComponent<PartyGameCore>();
    core.activity = Activity(settings.gameSeconds);
    core.bestOfNMetagameConfig = core.activity->metagameConfig;
    core.audioSourceManager = &audio;
    core.sessionController = &session;
    core.videoBackground = &video;
    core.detectionManager = &detection;
    core.mCamera = &camera;
    core.videoFrameTransform = &frame;
    core.videoInputCanvas = &videoCanvas;
    core.gameEventChannel = channel;
    core.gameStateChannel = std::make_shared<GameStateChannel>();
    // Holds the session through a reference that can be tested, since this handler may run after
    // the session is gone. A missing score controller counts as 0 points.
    core.gameDidEndHandler.push_back([sessionRef = engine::Ref<BazaarPartyGameSessionController>(&session)] {
        if (!sessionRef) return;
        const int l = sessionRef->leftScoreController ? sessionRef->leftScoreController->score() : 0;
        const int r = sessionRef->rightScoreController ? sessionRef->rightScoreController->score() : 0;
        engine::LogInfo(fmt::format("BuildingBlocksFixture: game over, {} to {}", l, r));
    });

    engine::GameObject& uiObject = scene.CreateGameObject("PartyGameUIManager");
    // Sorted above the HUD, which uses 10, so the game's own UI covers the scores and the timer.
    uiObject.AddComponent<engine::ui::Canvas>().SetSortingOrder(20);
    auto& ui = uiObject.AddComponent<PartyGameUIManager>();
    ui.gameCore = &core;
    ui.cvDetectionManager = &detection;
    ui.gameControlViewTemplate = GameControlView::DefaultTemplate();

    engine::GameObject& inputObject = scene.CreateGameObject("ARInputConfig");
    auto& arInput = inputObject.AddComponent<ARInputConfig>();
    arInput.detectionManager = &detection;
    arInput.videoBackground = &video;
    arInput.mainCamera = &camera;
    arInput.enableLetterBox = false;
    arInput.videoInputRect = &frame;

    auto spawnChannel = std::make_shared<ObjectSpawnChannel>();
    engine::GameObject& play = scene.CreateGameObject("Play");
    for (int player = 0; player < 2; ++player) {
        const size_t p = static_cast<size_t>(player);
        // The follower comes before the hands because they are pinned to its wrist nodes. If a
        // wrist node is not found, that hand is simply not made.
        PoseFollower& follower = Follower(scene, inputObject, player, detection, frame);
        for (CKey hand : {CKey::LeftHand, CKey::RightHand}) {
            if (engine::GameObject* wrist = follower.GetPoseNodeObject(hand)) Hand(scene, play, player, hand, *wrist);
        }

        // The launch star: a hand reaching it launches a balloon.
        engine::GameObject& star = scene.CreateGameObject(fmt::format("P{}LaunchStar", player + 1), &play);
        star.transform().SetPosition({kStarAt[p], 0.0f});
        StillTriggerBody(star, kStarRadius);
        // A hand that leaves the star and returns within half a second launches nothing more.
        TouchTrigger(star, channel, LaunchEvent(player), player).cooldown = 0.5f;
        auto& starShape = star.AddComponent<engine::ShapeRenderer>();
        starShape.shape = engine::ShapeKind::Polygon;
        // The drawn star reaches out to 0.75 units while its collider ends at 0.6, so the tips do
        // not react to touch.
        starShape.points = StarPoints(kStarRadius + 0.15f, 0.32f);
        starShape.color = PlayerColor(player);
        starShape.sortingOrder = 3;

        // The balloon spawner: red and gold in turn, at two places of the hand's arc.
        engine::GameObject& spawnerObject = scene.CreateGameObject(fmt::format("P{}BalloonSpawner", player + 1), &play);
        auto& spawner = spawnerObject.AddComponent<SpawnManager>();
        spawner.objectSpawnChannel = spawnChannel;
        spawner.partyGameCore = &core;
        spawner.metagameConfig = core.bestOfNMetagameConfig;
        spawner.lastSpawnTiming = SpawnManager::LastSpawnTiming::OnGameStateIsEnding;
        // The cap of 60 balloons is also the upper end of the streak thresholds below. Change both
        // through the same constant, or streaks stop before the balloons do.
        spawner.limitTotalSpawns = true;
        spawner.maximumObjectsToSpawn = kMaxBalloonsPerPlayer;
        spawner.destroySpawnedObjectsOnDestroy = true;
        for (size_t i = 0; i < kBalloonAt[p].size(); ++i) {
            engine::GameObject& place = scene.CreateGameObject(fmt::format("Place{}", i), &spawnerObject);
            place.transform().SetPosition({kBalloonAt[p][i], 0.0f});
            spawner.spawnPositions.emplace_back(&place);
        }
        for (bool gold : {false, true}) {
            SpawnObjectConfig config;
            config.spawnObject = BalloonTemplate(channel, player, gold);
            // The first label says which player the balloon scores for and the second which point
            // level it is worth: First for red, Second for gold.
            config.keysToAttach = {PlayerLabel(player), gold ? OKey::Second : OKey::First};
            spawner.spawnObjectConfigs.push_back(std::move(config));
        }
        // The responses outlive this function and may run after the spawner is destroyed, so they
        // hold a checked reference instead of the local one.
        engine::Ref<SpawnManager> spawnerRef = &spawner;
        auto spawnNext = [spawnerRef](const std::shared_ptr<RBEvent>&) {
            if (spawnerRef) spawnerRef->SpawnNext();
        };
        Handler(spawnerObject, channel, ReactionType::Custom, {LaunchEvent(player)}).customResponse.Add(spawnNext);
        // The start of the game spawns the first balloon without a launch. After that each launch
        // event brings the next one, and the ending state clears away those still in play.
        GameStateHandler(spawnerObject, channel, GameStateEvent::OnGameDidStart).customResponse.Add(spawnNext);
        GameStateHandler(spawnerObject, channel, GameStateEvent::OnGameEnding)
            .customResponse.Add([spawnerRef](const std::shared_ptr<RBEvent>&) {
                if (spawnerRef) spawnerRef->DestroyAll();
            });

        // Every third pop is a streak, worth the third point level.
        engine::GameObject& streak = scene.CreateGameObject(fmt::format("P{}Streak", player + 1), &play);
        // The streak event carries these labels as its sender's, so the score handler finds the
        // player and the third point level in them.
        streak.AddComponent<ObjectLabel>().labels = {PlayerLabel(player), OKey::Third};
        auto& counter = streak.AddComponent<RBEventTrigger>();
        counter.publishChannel = channel;
        counter.gameEvent->eventId = StreakEvent(player);
        counter.gameEvent->type = TriggerType::EventCounter;
        counter.gameEvent->eventIdsToWatch = {PopEvent(player)};
        // A counter stops after its largest threshold, so each multiple is listed up to the
        // balloon cap: 3, 6, 9 and so on to 60 with a streak every 3 pops. The step has to be
        // positive or this loop would not end.
        for (int n = kStreakEvery; n <= kMaxBalloonsPerPlayer; n += kStreakEvery) {
            counter.gameEvent->numberOfEventsThresholds.push_back(n);
        }
        // Needs no sender match, unlike the pop handlers, because this counter is the one
        // publisher of the player's streak id.
        Handler(streak, channel, ReactionType::UpdatePlayerScore, {StreakEvent(player)});
    }

    // The HUD: the two scores in the players' colours at the top corners.
    engine::GameObject& hudObject = scene.CreateGameObject("HUD");
    hudObject.AddComponent<engine::ui::Canvas>().SetSortingOrder(10);
    auto& scaler = hudObject.AddComponent<engine::ui::CanvasScaler>();
    scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1920.0f, 1080.0f});
    // Matching by height alone scales the HUD with the screen's height: on a screen 2160 pixels
    // high, everything is twice its reference size whatever the width.
    scaler.SetMatchWidthOrHeight(1.0f);
    ScoreboardFor(scene, hudObject, 0, *sides[0]);
    ScoreboardFor(scene, hudObject, 1, *sides[1]);

    // The time left between them; it shows the core's game length from the start of play (the
    // core's own timer ends the game).
    auto& timerRect = UiElement(scene, hudObject, "Timer", {0.5f, 1.0f}, {0.0f, -30.0f}, {240.0f, 100.0f});
    timerRect.gameObject().SetTag("Timer");
    auto& timerBackground = timerRect.gameObject().AddComponent<engine::ui::Image>();
    timerBackground.SetColor({0.05f, 0.08f, 0.15f, 0.8f});
    auto& timeRect = UiElement(scene, timerRect.gameObject(), "Time", {0.5f, 0.5f}, {0.0f, 0.0f}, {240.0f, 90.0f});
    auto& timeLabel = timeRect.gameObject().AddComponent<engine::ui::Text>();
    timeLabel.SetText("00:00");
    timeLabel.SetFontSize(64.0f);
    timeLabel.SetFont("DejaVuSans-Bold");
    timeLabel.SetAlignment(engine::ui::Text::Alignment::Center);
    timeLabel.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    auto& timerWidget = timerRect.gameObject().AddComponent<Timer>();
    timerWidget.defaultBackground = &timerBackground;
    timerWidget.timerLabel = &timeLabel;
    auto& timer = timerRect.gameObject().AddComponent<TimeController>();
    timer.timer = &timerWidget;
    // Starts the visible countdown once the game is playing. The check for the initializing state
    // keeps a later return to playing from starting it again, and the subscription ends when the
    // timer is destroyed.
    core.state
        .Subscribe([timerRef = engine::Ref<TimeController>(&timer),
                    coreRef = engine::Ref<PartyGameCore>(&core)](const GameState& state) {
            TimeController* live = timerRef.get();
            if (!live || !coreRef || state != GameState::Playing ||
                live->state != TimeController::TimeState::Initializing) {
                return;
            }
            const int64_t duration = coreRef->GameDuration();
            // The length is a 64-bit number and the timer takes an int, so values from INT_MAX
            // upward are not cast; the timer then does not start and the label keeps its 00:00.
            if (duration < INT_MAX) live->StartTimer(static_cast<int>(duration));
        })
        .AddTo(timer.destroyCancellationToken());
}

}  // namespace Fizzmoor::Common
