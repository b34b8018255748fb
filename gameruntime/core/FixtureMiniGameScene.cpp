/*
 * Builds a complete two-player party game in code, loaded by name through the scene manager.
 * Detection, audio and score sessions are set up first, the core then takes pointers to them, and
 * the UI manager comes last with a pointer to the core. A mock detector and a mock camera feed
 * provide the input, both tied to the same detection manager. The core also gets a time-limited
 * activity and two event channels.
 */
#include "gameruntime/core/FixtureMiniGameScene.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/PoseRecordingMockDetector.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/storage/AppPaths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RawImage.h"
#include "gameruntime/core/MockCameraFeed.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/PartyGameUIManager.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "gameruntime/ui/GameControlView.h"

#include <memory>

namespace Fizzmoor::Common {
namespace {

// Makes a new activity for each build, so two built scenes don't share settings. Its time limit is
// switched on and set to kGameSeconds, 20.
std::shared_ptr<ActivityBase> FixtureMiniGameSceneFixtureActivity() {
    auto activity = std::make_shared<ActivityBase>();
    activity->id = GameId::QuickDemo;
    activity->enableTimeLimit = true;
    activity->overrideMetagameTimeLimit = true;
    activity->customTimeLimit = FixtureMiniGameScene::kGameSeconds;
    activity->metagameConfig = std::make_shared<BestOfNMetagameConfig>();
    return activity;
}

}  // namespace

void FixtureMiniGameScene::Register() {
    if (engine::SceneManager::IsRegistered(kSceneName)) return;
    engine::SceneManager::RegisterScene(kSceneName, &FixtureMiniGameScene::Build);
}

void FixtureMiniGameScene::Build(engine::Scene& scene) {
    engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.SetTag(engine::Camera::kMainCameraTag);
    auto& camera = cameraObject.AddComponent<engine::Camera>();

    engine::GameObject& audioObject = scene.CreateGameObject("AudioSourceManager");
    auto& audio = audioObject.AddComponent<Rhythm::AudioSourceManager>();
    audio.backgroundAudio = &scene.CreateGameObject("BackgroundAudio", &audioObject).AddComponent<engine::AudioSource>();
    audio.soundEffect = &scene.CreateGameObject("SoundEffect", &audioObject).AddComponent<engine::AudioSource>();

    engine::GameObject& detectionObject = scene.CreateGameObject("CvDetectionManager");
    auto& detection = detectionObject.AddComponent<Lumo::CvDetectionManager>();
    auto& mock = detectionObject.AddComponent<Lumo::PoseRecordingMockDetector>();
    // The recording's location is relative to the streaming assets, so the full path is put
    // together at run time.
    mock.recordingPath = (engine::AppPaths::StreamingAssetsPath() / kPoseRecording).string();
    detection.mockDetector = &mock;
    // Two players, to go with the left and right score controllers below.
    detection.numOfPlayers = 2;
    detectionObject.AddComponent<MockCameraFeed>().detectionManager = &detection;

    engine::GameObject& sessionObject = scene.CreateGameObject("SessionController");
    auto& sessions = sessionObject.AddComponent<BazaarPartyGameSessionController>();
    sessions.leftScoreController =
        &scene.CreateGameObject("LeftScoreController", &sessionObject).AddComponent<BazaarPartyScoreController>();
    sessions.rightScoreController =
        &scene.CreateGameObject("RightScoreController", &sessionObject).AddComponent<BazaarPartyScoreController>();

    engine::GameObject& videoCanvasObject = scene.CreateGameObject("VideoInputCanvas");
    auto& videoCanvas = videoCanvasObject.AddComponent<engine::ui::Canvas>();
    auto& videoBackground =
        scene.CreateGameObject("VideoBackground", &videoCanvasObject).AddComponent<engine::ui::RawImage>();

    // Created without a parent on purpose of lookup: FixtureTurnBasedScene searches the root
    // objects for the core and would not find it deeper in the tree.
    engine::GameObject& coreObject = scene.CreateGameObject("PartyGameCore");
    auto& core = coreObject.AddComponent<PartyGameCore>();
    core.activity = FixtureMiniGameSceneFixtureActivity();
    // Taken from the activity rather than made again, so the core and its activity work from the
    // same settings.
    core.bestOfNMetagameConfig = core.activity->metagameConfig;
    core.audioSourceManager = &audio;
    core.sessionController = &sessions;
    core.detectionManager = &detection;
    core.metricsTracker = &scene.CreateGameObject("MetricsTracker").AddComponent<MetricsTracker>();
    core.mCamera = &camera;
    core.videoInputCanvas = &videoCanvas;
    core.videoBackground = &videoBackground;
    // Both channels are new for each build, so listeners in one scene don't hear another. They
    // must be set here because FixtureTurnBasedScene hands the core's gameStateChannel on to its
    // own controller.
    core.gameEventChannel = std::make_shared<RBGameEventChannel>();
    core.gameStateChannel = std::make_shared<GameStateChannel>();

    engine::GameObject& uiObject = scene.CreateGameObject("PartyGameUIManager");
    uiObject.AddComponent<engine::ui::Canvas>();
    // Needs the core and the detection manager, so it is wired after both exist.
    auto& ui = uiObject.AddComponent<PartyGameUIManager>();
    ui.gameCore = &core;
    ui.cvDetectionManager = &detection;
    ui.gameControlViewTemplate = GameControlView::DefaultTemplate();
}

}  // namespace Fizzmoor::Common
