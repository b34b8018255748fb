/*
 * Builds the pose detection test scene in code: a camera, a canvas with the output picture and a
 * status line, the detection manager with its helpers, and a settings panel. Settings flow from
 * one shared assets object into both the manager and the panel, so the two start out agreeing. The
 * manager, the setup detector and the view are then linked by plain pointers to each other and to
 * the canvas elements. Creation order matters: the view comes before the detection objects and the
 * panel after them. Registration only stores the builder under the scene's name; the objects are
 * created when it is run.
 */
#include "bodytracking/testscene/PoseDetectionTestScene.h"

#include "bodytracking/detection/PoseModelSelectionButton.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/DetectionInputSetup.h"
#include "bodytracking/detection/PipelineStatusReporter.h"
#include "bodytracking/motion/SetupDetector.h"
#include "bodytracking/testscene/PoseDetectionTestView.h"
#include "bodytracking/testscene/TestSceneConfigAssets.h"
#include "bodytracking/testscene/UIController.h"
#include "bodytracking/frames/CameraFrameProvider.h"
#include "bodytracking/frames/VideoFrameProvider.h"
#include "engine/core/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureIds.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Lumo {

namespace {

constexpr float kStatusHeight = 28;
constexpr float kStatusFontSize = 18;

// Anchors on opposite corners of the parent with zero offsets make the element follow the parent's
// size.
engine::ui::RectTransform& Stretch(engine::GameObject& object) {
    engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    return rect;
}

// Along the top edge, full width.
engine::ui::RectTransform& TopBand(engine::GameObject& object, float inset, float height) {
    engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchorMin({0, 1});
    rect.SetAnchorMax({1, 1});
    rect.SetPivot({0.5f, 1});
    // Both anchors and the pivot sit on the top edge, so the offsets from -height to 0 hang the
    // band below it. An inset of 8 leaves 8 units free on the left and right.
    rect.SetOffsetMin({inset, -height});
    rect.SetOffsetMax({-inset, 0});
    return rect;
}

}  // namespace

void RegisterPoseDetectionTestScene() {
    // Makes repeated calls harmless: a name that is already registered keeps its builder.
    if (engine::SceneManager::IsRegistered(kPoseDetectionTestSceneName)) return;
    engine::SceneManager::RegisterScene(kPoseDetectionTestSceneName, &BuildPoseDetectionTestScene);
}

void BuildPoseDetectionTestScene(engine::Scene& scene) {
    engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.SetTag(engine::Camera::kMainCameraTag);
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographic = true;
    camera.backgroundColor = engine::Color::Black();

    engine::GameObject& canvasObject = scene.CreateGameObject("Canvas");
    canvasObject.AddComponent<engine::ui::Canvas>();
    // The settings panel is used with the mouse, a touch screen or the keys.
    scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();

    engine::GameObject& imageObject = engine::GameObject::Create("OutputImage", &canvasObject);
    Stretch(imageObject);
    auto& outputImage = imageObject.AddComponent<engine::ui::RawImage>();
    // A 1x1 black texture, stretched over the canvas, is the picture until another one is set.
    engine::ui::TextureRef black;
    black.id = engine::TextureIds::IdOf(engine::Texture::Black());
    black.width = 1;
    black.height = 1;
    outputImage.SetTexture(black);

    engine::GameObject& statusBackground = engine::GameObject::Create("StatusBackground", &canvasObject);
    TopBand(statusBackground, 0, kStatusHeight);
    // Partly transparent, so the picture stays visible behind the status line.
    statusBackground.AddComponent<engine::ui::Image>().SetColor({0, 0, 0, 0.6f});
    engine::GameObject& statusObject = engine::GameObject::Create("StatusText", &canvasObject);
    // Same height as the background, but inset so that the text does not touch the screen's edges.
    TopBand(statusObject, 8, kStatusHeight);
    auto& statusText = statusObject.AddComponent<engine::ui::Text>();
    statusText.SetFontSize(kStatusFontSize);
    statusText.SetColor({1, 1, 1, 1});
    statusText.SetAlignment(engine::ui::UiTextAlignment::Left);

    // Before the detection objects, so that its status bar is registered when they start.
    engine::GameObject& viewObject = scene.CreateGameObject("PoseDetectionTestView");
    // Its pointers are filled in at the end of this function, once the objects they refer to
    // exist.
    auto& view = viewObject.AddComponent<PoseDetectionTestView>();

    engine::GameObject& detectionObject = scene.CreateGameObject("CvDetectionManager");
    // Which frame provider the manager ends up with depends on the app's input, so the provider
    // pointers are tested before use below.
    CvDetectionManager& manager = AddDetectionManager(detectionObject, AppDetectionInput());
    // The settings panel's assets, kept across the reloads it asks for.
    TestSceneConfigAssets& assets = TestSceneConfigAssets::shared();
    // A rebuilt scene gets a new manager with default settings, so choices made in the panel would
    // be lost without these assignments.
    manager.showDebugFrame = assets.showDebugFrame;
    manager.poseDetectionConfig = assets.poseDetectionConfig;
    manager.ballDetectionConfig = assets.ballDetectionConfig;
    manager.handDetectionConfig = assets.handDetectionConfig;
    // Inside this block the name camera means the frame provider and hides the scene camera
    // declared above.
    if (CameraFrameProvider* camera = manager.cameraFrameProvider) {
        camera->frameResConfig = assets.processFrameResConfig;
        camera->useHighResProcessFrame = assets.useHighResProcessFrame;
        camera->useTrovaCamera = assets.useTrovaCamera;
    }
    // The rotation applies to video input only; the panel gets the value in either case.
    if (VideoFrameProvider* video = manager.videoFrameProvider) video->frameLoaderExtraRotation = assets.frameLoaderExtraRotation;
    // Internal builds: keys 5, 6 and 7 (and the status bar's details) choose the processor and model.
    detectionObject.AddComponent<PoseModelSelectionButton>();
    manager.renderPoseDebugInfo = true;
    manager.renderRawBox = true;
    // The view is given this same image below, so manager and view refer to one element.
    manager.outputImage = &outputImage;
    manager.outputImageFitMode = OutputImageFitMode::AspectFitToParent;
    // Camera and video inputs come with one already.
    if (!detectionObject.GetComponent<PipelineStatusReporter>())
        detectionObject.AddComponent<PipelineStatusReporter>().detectionManager = &manager;
    // Player one's placement: its issues on the debug frame and in the status line.
    auto& setup = detectionObject.AddComponent<SetupDetector>();
    // The links go both ways: the detector reads from the manager, and the manager lists the
    // detector. Both components sit on the same game object, which ties their lifetimes together.
    setup.cvDetectionManager = &manager;
    manager.subDetectors.push_back(&setup);

    // The settings panel, top left, after the manager so that it reads the manager's configuration.
    engine::GameObject& panel = engine::Instantiate(UIController::Template(), &canvasObject);
    // The template has to carry a UIController, since the assignments below write through this
    // pointer.
    auto* controller = panel.GetComponent<UIController>();
    // The panel must start from the values the manager and providers were given. A setting added
    // to one side needs its line on the other, or the panel would show something different from
    // what is running.
    controller->showLumoSettings = assets.showLumoSettings;
    controller->frameLoaderExtraRotation = assets.frameLoaderExtraRotation;
    controller->ballDetectionConfig = assets.ballDetectionConfig;
    controller->handDetectionConfig = assets.handDetectionConfig;
    controller->processFrameResConfig = assets.processFrameResConfig;
    controller->showDebugFrame = assets.showDebugFrame;
    controller->useHighResProcessFrame = assets.useHighResProcessFrame;
    controller->useTrovaCamera = assets.useTrovaCamera;

    // Last, because the manager, image, text and detector all have to exist first. The view holds
    // bare addresses, so these objects have to live as long as it uses them.
    view.detectionManager = &manager;
    view.outputImage = &outputImage;
    view.statusText = &statusText;
    view.setupDetector = &setup;
}

}  // namespace Lumo
