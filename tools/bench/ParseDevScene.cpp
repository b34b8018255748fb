/*
 * Builds the bench's objects in code and wires each button to a controller method. The controller
 * is created before the buttons, which hold it only weakly, so a click after its destruction does
 * nothing. Object names tie this scene to ParseDevSceneController::OnStarted, which looks up the
 * log text, recording toggle, preview, player and purge question by name and hides the last two.
 * Renaming one of them here cuts that link without a compile error. Register has to run before the
 * scene can be loaded by its name.
 */
#include "tools/bench/ParseDevScene.h"

#include "bodytracking/pose/PoseDetectionConfig.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/screens/ScreenTemplateKit.h"
#include "tools/bench/ParseDevSceneController.h"
#include "tools/bench/ParseDevUICameraPreview.h"
#include "tools/bench/ParseDevUIVideoPlayer.h"

#include <utility>
#include <vector>

namespace Fizzmoor::Common {

namespace {

using engine::GameObject;
using Kit = ScreenTemplateKit;
using Controller = ParseDevSceneController;
using engine::ui::UiTextAlignment;

constexpr glm::vec4 kBackground{0.10f, 0.11f, 0.15f, 1.0f};
// This colour is for the log panel alone. The purge question uses Kit::kPanel, so the qualifier
// matters.
constexpr glm::vec4 kPanel{0.05f, 0.05f, 0.08f, 0.92f};

// Sets one font size on the labels after the kit has built the button. The search includes
// inactive children. The caller gets the button itself, so that it can add its click handler.
engine::ui::Button& MakeButton(GameObject& parent, const std::string& name, const std::string& text, glm::vec2 size,
                               glm::vec2 position, glm::vec4 color = Kit::kQuietButton) {
    engine::ui::Button& button = Kit::KeyButton(parent, name, "", size, position, color, text);
    for (engine::ui::Text* label : button.gameObject().GetComponentsInChildren<engine::ui::Text>(true)) label->SetFontSize(22.0f);
    return button;
}

// A picture area of the canvas: a raw image kept at its picture's shape inside its box.
GameObject& MakePicture(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
    // Two levels are needed because the fitter sizes the picture against its parent. The box holds
    // the position and the limits, and the picture stays centred in it. In a box of 480 by 270 a
    // ratio of 16:9 fills everything, while 4:3 would give 360 by 270.
    GameObject& box = Kit::Element(parent, name + "Box", size, position);
    GameObject& object = Kit::Element(box, name, size, {0.0f, 0.0f});
    object.AddComponent<engine::ui::RawImage>();
    auto& fitter = object.AddComponent<engine::ui::AspectRatioFitter>();
    fitter.SetAspectMode(engine::ui::AspectRatioFitter::AspectMode::FitInParent);
    fitter.SetAspectRatio(16.0f / 9.0f);
    return object;
}

}  // namespace

void ParseDevScene::Build(engine::Scene& scene) {
    // What a bench recording shows: the main camera's view of a small backdrop, heard through its listener.
    GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    // The recording code takes Camera::main(), and this tag is what marks the camera as the main
    // one.
    cameraObject.SetTag(engine::Camera::kMainCameraTag);
    // The backdrop lies at depth 0, so the camera stands back from it to have it in view.
    cameraObject.transform().SetPosition({0.0f, 0.0f, -10.0f});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    // Without perspective the squares keep their size whatever their distance from the camera.
    camera.orthographic = true;
    camera.backgroundColor = engine::Color(0.08f, 0.09f, 0.13f);
    // The controller records with the camera's audio listener as its sound source, so the listener
    // sits on the camera object.
    cameraObject.AddComponent<engine::AudioListener>();
    const std::vector<std::pair<glm::vec2, engine::Color>> shapes = {
        {{-3.0f, 1.0f}, engine::Color::FromBytes(250, 110, 64)},
        {{0.0f, -1.0f}, engine::Color::FromBytes(80, 200, 140)},
        {{3.0f, 1.0f}, engine::Color::FromBytes(90, 140, 250)},
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        GameObject& object = scene.CreateGameObject("Backdrop" + std::to_string(i));
        object.transform().SetPosition({shapes[i].first, 0.0f});
        auto& shape = object.AddComponent<engine::ShapeRenderer>();
        shape.size = {2.0f, 2.0f};
        shape.color = shapes[i].second;
    }

    // Canvas controls get their clicks through an event system, so the scene needs one of its own.
    scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
    GameObject& root = scene.CreateGameObject("Canvas");
    engine::ui::RectTransform::Of(root);
    root.AddComponent<engine::ui::Canvas>();
    auto& scaler = root.AddComponent<engine::ui::CanvasScaler>();
    scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1920.0f, 1080.0f});
    // A match of 1 scales by height alone. A screen 1440 high gives a factor of 1440 / 1080, about
    // 1.33, whatever its width, so a screen narrower than 16:9 shows less at the sides.
    scaler.SetMatchWidthOrHeight(1.0f);
    // Opaque: the backdrop is for the recordings; the screen shows the bench.
    Kit::Fill(root, "Background", kBackground);

    auto& controller = scene.CreateGameObject("ParseDevSceneController").AddComponent<Controller>();
    // The pose methods of the controller throw or have nothing to measure without a configuration,
    // so it is set here, before any button can be pressed.
    controller.poseDetectionConfig = std::make_shared<Lumo::PoseDetectionConfig>();
    engine::Ref<Controller> weak(&controller);
    // Turns a member function into a click handler. The handler carries its own copies of the weak
    // handle and the function pointer, so it does not depend on the variables of Build, which are
    // gone when a click comes.
    auto on = [weak](void (Controller::*handler)()) {
        return [weak, handler] {
            if (Controller* c = weak.get()) (c->*handler)();
        };
    };

    // The log panel.
    // The log panel scrolls: its text grows downwards from the top and the newest line stays in view.
    GameObject& panelBox = Kit::Element(root, "MessagePanelBox", {880.0f, 1040.0f}, {-500.0f, 0.0f});
    panelBox.AddComponent<engine::ui::Image>().SetColor(kPanel);
    // Clips the text to the box, since the log grows taller than the panel.
    panelBox.AddComponent<engine::ui::RectMask2D>();
    auto& scroll = panelBox.AddComponent<engine::ui::ScrollRect>();
    scroll.SetHorizontal(false);
    scroll.SetVertical(true);
    engine::ui::Text& panel = Kit::Label(panelBox, "MessagePanel", {850.0f, 1010.0f}, {0.0f, 0.0f}, 20.0f, UiTextAlignment::TopLeft);
    panel.SetColor(Kit::kText);
    // The kit places the label by its centre, so its rectangle is set again: stretched along the
    // parent's top edge with the pivot at the top. Added height then extends downwards.
    auto& panelRect = engine::ui::RectTransform::Of(panel.gameObject());
    panelRect.SetAnchorMin({0.0f, 1.0f});
    panelRect.SetAnchorMax({1.0f, 1.0f});
    panelRect.SetPivot({0.5f, 1.0f});
    // With the anchors at both sides the width is relative: 880 - 30 = 850, a margin of 15 on each
    // side. The vertical anchors coincide, so 1010 is a plain height until the fitter replaces it.
    panelRect.SetSizeDelta({-30.0f, 1010.0f});
    panelRect.SetAnchoredPosition({0.0f, -15.0f});
    panel.gameObject().AddComponent<engine::ui::ContentSizeFitter>().SetVerticalFit(engine::ui::ContentSizeFitter::FitMode::PreferredSize);
    // OnFrame finds the scroll view as the direct parent of the text, so no object may be put
    // between the two.
    scroll.SetContent(&panelRect);

    // One button per handler, three columns.
    const std::vector<std::pair<std::string, void (Controller::*)()>> buttons = {
        {"Log In", &Controller::LoginAnonymouslyButtonPressed},
        {"Log Out", &Controller::LogoutButtonPressed},
        {"Clear Player Prefs", &Controller::ClearPlayerPrefsButtonPressed},
        {"Upload File", &Controller::UploadFileButtonPressed},
        {"Create Session", &Controller::CreateSessionButtonDidPressed},
        {"Personal Best", &Controller::GetPersonalBestButtonDidPressed},
        {"Trigger Upload", &Controller::TriggerUploadManagerButtonPressed},
        {"List Files", &Controller::ListLocalDirectoryFilesButtonPressed},
        {"Delete Session Files", &Controller::RequestPurgeConfirmation},
        {"Save Screenshot", &Controller::DownloadScreenshotButtonPressed},
        {"Export Video", &Controller::ExportLastRecordedVideoButtonPressed},
        {"Export Thumbnail", &Controller::ExportLastRecordedVideoThumbnailButtonPressed},
        {"Play Session Video", &Controller::GetSessionVideoButtonPressed},
        {"Session Thumbnail", &Controller::GetSessionVideoThumbnailButtonPressed},
        {"Pose FPS", &Controller::GetPoseDetectionFPS},
        {"Pose Config", &Controller::GetCurrentPoseDetectionConfig},
        {"Next Pose Model", &Controller::SwitchPoseDetectionModel},
        {"Throw Exception", &Controller::ThrowExceptionButtonPressed},
        {"Quality Level", &Controller::GetQualityLevel},
        {"Quality Down", &Controller::DecreaseQualityLevel},
        {"Quality Up", &Controller::IncreaseQualityLevel},
        {"View Session", &Controller::ViewSessionPressed},
        {"Survey", &Controller::TriggerHxcSurvey},
        {"Attribution Event", &Controller::SendAttributionConversionEvents},
        {"Free Space", &Controller::CheckAvailableSpace},
        {"Remote Config", &Controller::FetchRemoteConfig},
        {"New User Seed", &Controller::NewUserSeed},
    };
    const glm::vec2 size{300.0f, 52.0f};
    // Names and places follow from the index, so inserting an entry renames and moves the ones
    // after it.
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Column centres are 160, 480 and 800, which leaves 20 between buttons 300 wide. Entry 4
        // falls in column 1 of row 1, at x = 480 and y = 426.
        const float x = 160.0f + 320.0f * static_cast<float>(i % 3);
        const float y = 490.0f - 64.0f * static_cast<float>(i / 3);
        MakeButton(root, "Button" + std::to_string(i), buttons[i].first, size, {x, y}).onClick.Add(on(buttons[i].second));
    }
    // Adding 2 before the division rounds up to whole rows. The 27 entries make 9 rows, so the
    // toggle sits at 490 - 576 = -86. Its width of 940 spans the three columns and the two gaps.
    const float toggleY = 490.0f - 64.0f * static_cast<float>((buttons.size() + 2) / 3);
    // The label written here is only the first one. OnFrame replaces it as the recording state
    // changes.
    MakeButton(root, "ToggleRecordingButton", "Start Recording", {940.0f, 52.0f}, {480.0f, toggleY}, Kit::kButton)
        .onClick.Add(on(&Controller::ToggleRecordingButtonPressed));

    // The camera preview and the video player share the lower right corner.
    GameObject& preview = MakePicture(root, "CameraPreview", {480.0f, 270.0f}, {240.0f, -370.0f});
    preview.AddComponent<ParseDevUICameraPreview>();
    GameObject& player = MakePicture(root, "VideoPlayer", {480.0f, 270.0f}, {720.0f, -370.0f});
    // The engine's player is added before the script, so the script finds it on the same object
    // from the start.
    player.AddComponent<engine::VideoPlayer>();
    player.AddComponent<ParseDevUIVideoPlayer>();

    // The purge button's question.
    GameObject& question = Kit::Element(root, "PurgeConfirmation", {760.0f, 300.0f}, {480.0f, 0.0f});
    // Takes the kit's colour but with full opacity, so that the buttons behind do not show through
    // the question.
    question.AddComponent<engine::ui::Image>().SetColor({Kit::kPanel.r, Kit::kPanel.g, Kit::kPanel.b, 1.0f});
    Kit::Label(question, "Question", {700.0f, 150.0f}, {0.0f, 50.0f}, 26.0f, UiTextAlignment::Center)
        .SetText("Delete every file in the Upload, Cache and Temp session folders?\nVideos not uploaded yet are lost.");
    // Only this button leads to the deletion. "Delete Session Files" in the table merely opens the
    // question.
    MakeButton(question, "ConfirmPurge", "Delete", {240.0f, 56.0f}, {-140.0f, -90.0f}, Kit::kButton)
        .onClick.Add(on(&Controller::ConfirmPurge));
    MakeButton(question, "CancelPurge", "Cancel", {240.0f, 56.0f}, {140.0f, -90.0f}).onClick.Add(on(&Controller::CancelPurge));
}

// Calls after the first find the name registered and do nothing, so several start-up paths may
// call this.
void ParseDevScene::Register() {
    if (engine::SceneManager::IsRegistered(kSceneName)) return;
    engine::SceneManager::RegisterScene(kSceneName, &ParseDevScene::Build);
}

}  // namespace Fizzmoor::Common
