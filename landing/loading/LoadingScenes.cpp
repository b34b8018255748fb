/*
 * Builds the start-up scenes in code: small helpers create placed elements, labels and buttons,
 * and the builders assemble them and connect the components. Register stores the two scene
 * builders under their names. The loading scene does not contain the loading screen itself; its
 * manager receives a prefab whose builder, BuildLoadingScreen, fills the object it is given. That
 * builder sets the view's references and routes each button tap to a method of the view. Sizes and
 * positions are in units of the 1920 x 1080 reference canvas.
 */
#include "landing/loading/LoadingScenes.h"

#include "foundation/screens/GameInstructionsViewTemplate.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "foundation/localisation/OnLocaleChangedTrigger.h"
#include "foundation/views/AlertDialogTemplate.h"
#include "foundation/appstate/AppStateManager.h"
#include "landing/loading/AddressableSceneLoader.h"
#include "landing/loading/GameServiceLogin.h"
#include "landing/loading/LoadingBar.h"
#include "landing/loading/PartyLoadingView.h"
#include "landing/loading/PartyLoadingViewManager.h"
#include "landing/loading/SplashVideo.h"

namespace Fizzmoor::Common {
namespace {

using engine::GameObject;
using engine::ui::RectTransform;
using engine::ui::UiTextAlignment;

constexpr glm::vec4 kBackground{0.13f, 0.10f, 0.30f, 1.0f};
constexpr glm::vec4 kAccent{1.0f, 0.75f, 0.20f, 1.0f};
constexpr glm::vec4 kTrack{1.0f, 1.0f, 1.0f, 0.18f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kSoft{0.85f, 0.85f, 0.95f, 1.0f};

// Base of the labels, buttons and panels here: the object is created under its parent first and
// then sized and placed, and the caller adds the visible components to the returned reference.
GameObject& Element(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
    GameObject& object = GameObject::Create(name, &parent);
    RectTransform& rect = RectTransform::Of(object);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return object;
}

// With the anchors on opposite corners the size is relative to the parent, so zero size and zero
// offset cover exactly the parent's area. All four values are overwritten, so a size given to
// Element beforehand has no effect.
void Stretch(GameObject& object) {
    RectTransform& rect = RectTransform::Of(object);
    rect.SetAnchorMin({0.0f, 0.0f});
    rect.SetAnchorMax({1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
}

engine::ui::Text& Label(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position, float fontSize,
                        glm::vec4 color = kWhite, UiTextAlignment alignment = UiTextAlignment::Center) {
    auto& text = Element(parent, name, size, position).AddComponent<engine::ui::Text>();
    text.SetFontSize(fontSize);
    text.SetAlignment(alignment);
    text.SetColor(color);
    // Pointer hits pass through plain text, so a label lying on a button does not take its tap.
    // Labels that should react to a tap must turn this on again, as the commit and device id
    // labels do.
    text.SetRaycastTarget(false);
    return text;
}

// A label that follows the selected language.
engine::ui::Text& LocalizedLabel(GameObject& parent, const std::string& name, const std::string& key, glm::vec2 size,
                                 glm::vec2 position, float fontSize, glm::vec4 color = kWhite) {
    engine::ui::Text& text = Label(parent, name, size, position, fontSize, color);
    auto& localized = text.gameObject().AddComponent<LocalizedStringComponent>();
    // The listener holds a ref and tests it on each update, so an update without a label does
    // nothing.
    engine::Ref<engine::ui::Text> target(&text);
    localized.updateString.Add([target](const std::string& value) {
        if (target) target->SetText(value);
    });
    // Set after the listener is added, so a string delivered while the reference is being set
    // already has somewhere to go.
    localized.SetStringReference(LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, key});
    return text;
}

// Makes the coloured plate, the button and a localized label of the same size. No click handler is
// attached; each caller adds its own to onClick.
engine::ui::Button& Button(GameObject& parent, const std::string& name, const std::string& key, glm::vec2 size,
                           glm::vec2 position) {
    GameObject& object = Element(parent, name, size, position);
    object.AddComponent<engine::ui::Image>().SetColor(kAccent);
    auto& button = object.AddComponent<engine::ui::Button>();
    // The text colour repeats the numbers of kBackground, so a change to that constant has to be
    // made here as well.
    LocalizedLabel(object, "Label", key, size, {0.0f, 0.0f}, 44.0f, {0.13f, 0.10f, 0.30f, 1.0f});
    return button;
}

// A screen-space canvas scaled from 1920 x 1080.
GameObject& ScreenCanvas(engine::Scene& scene, const std::string& name, int sortingOrder) {
    GameObject& object = scene.CreateGameObject(name);
    Stretch(object);
    object.AddComponent<engine::ui::Canvas>().SetSortingOrder(sortingOrder);
    auto& scaler = object.AddComponent<engine::ui::CanvasScaler>();
    scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1920.0f, 1080.0f});
    scaler.SetMatchWidthOrHeight(1.0f);
    return object;
}

void MainCamera(engine::Scene& scene) {
    GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.SetTag(engine::Camera::kMainCameraTag);
    cameraObject.transform().SetPosition({0.0f, 0.0f, -10.0f});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 5.4f;
    camera.backgroundColor = engine::Color(kBackground.r, kBackground.g, kBackground.b);
}

// The logo: a badge and the game's name.
void Logo(GameObject& parent, glm::vec2 position, float scale) {
    // Both parts are placed from one centre and scaled together. At position y 180 and scale 0.8
    // the badge is 176 units square at y 180 + 120 = 300, and the name sits at y 180 - 48 = 132
    // with font size 120. The name's width stays 1400 at every scale.
    GameObject& badge = Element(parent, "LogoBadge", {220.0f * scale, 220.0f * scale}, position + glm::vec2{0.0f, 150.0f * scale});
    badge.AddComponent<engine::ui::Image>().SetColor(kAccent);
    LocalizedLabel(parent, "LogoName", "appinfo_display_short_name", {1400.0f, 180.0f * scale},
                   position + glm::vec2{0.0f, -60.0f * scale}, 150.0f * scale);
}

// Describes two states, starting in Logo, with one transition to FadeOut that waits for the
// SplashVideo trigger.
std::shared_ptr<engine::AnimatorController> SplashController() {
    engine::AnimationClipInfo logo{"Logo", 1.0f, 60.0f, true, {}};
    engine::AnimationClipInfo fade{"FadeOut", 0.6f, 60.0f, false, {}};
    engine::AnimationEvent done;
    // The event time equals the length of the fade clip, 0.6, so the callback belongs to the end
    // of the fade; change both numbers together. The function is given as a string, so the
    // compiler does not notice when the handler is renamed.
    done.time = 0.6f;
    done.functionName = "OnFadeOutComplete";
    fade.events.push_back(done);
    engine::AnimatorStateTransition toFade;
    toFade.to = "FadeOut";
    toFade.conditions.push_back({engine::AnimatorCondition::Mode::If, SplashVideo::kFadeOutTrigger, 0.0f});
    return engine::AnimatorController::Create(
        "Splash", {{SplashVideo::kFadeOutTrigger, engine::AnimatorControllerParameterType::Trigger}}, {logo, fade},
        {{"Logo", "Logo", 1.0f, ""}, {"FadeOut", "FadeOut", 1.0f, ""}}, {toFade}, "Logo");
}

// Everything sits on one canvas object: the animator, the group to fade and the SplashVideo that
// is given both. The group belongs to the canvas, so fading it covers the logo and the tagline
// together.
void BuildSplash(engine::Scene& scene) {
    MainCamera(scene);
    GameObject& canvas = ScreenCanvas(scene, "SplashCanvas", 0);
    canvas.AddComponent<engine::ui::Image>().SetColor(kBackground);
    auto& group = canvas.AddComponent<engine::ui::CanvasGroup>();
    Logo(canvas, {0.0f, 40.0f}, 1.0f);
    LocalizedLabel(canvas, "Tagline", "view_splash_tagline", {1600.0f, 80.0f}, {0.0f, -220.0f}, 52.0f, kSoft);
    auto& animator = canvas.AddComponent<engine::Animator>();
    animator.SetController(SplashController());
    auto& splash = canvas.AddComponent<SplashVideo>();
    splash.animator = &animator;
    splash.fadeGroup = &group;
}

// Fills the root object of the loading screen prefab. The view is added early and its references
// are filled in as the parts are created, so code in the view tests them before use.
void BuildLoadingScreen(GameObject& root) {
    Stretch(root);
    root.AddComponent<engine::ui::Canvas>();
    root.AddComponent<engine::ui::CanvasGroup>();
    GameObject& background = Element(root, "Background", {0.0f, 0.0f}, {0.0f, 0.0f});
    Stretch(background);
    background.AddComponent<engine::ui::Image>().SetColor(kBackground);
    auto& view = root.AddComponent<PartyLoadingView>();
    // The road logs in to the game backend whenever the app has one.
    view.loginToGameService = IGameBackendLoginService::Current().isConfigured();
    if (!view.loginToGameService) engine::LogWarning("PartyLoadingView: no game backend is configured; no login");
    // Set even when no login will run; the view instantiates it in OnStarted and only if
    // loginToGameService is true.
    view.loginTemplate = LoadingScenes::GameServiceLoginTemplate();

    Logo(root, {0.0f, 180.0f}, 0.8f);

    // The bar: stage text, track with fill, "Loading...42%".
    GameObject& barObject = Element(root, "LoadingBar", {1100.0f, 220.0f}, {0.0f, -260.0f});
    auto& bar = barObject.AddComponent<LoadingBar>();
    bar.descriptionText = &Label(barObject, "Description", {1100.0f, 70.0f}, {0.0f, 70.0f}, 48.0f);
    GameObject& track = Element(barObject, "Track", {1000.0f, 36.0f}, {0.0f, 0.0f});
    track.AddComponent<engine::ui::Image>().SetColor(kTrack);
    GameObject& fillArea = Element(track, "FillArea", {0.0f, 0.0f}, {0.0f, 0.0f});
    // The fill area takes the size of the track, so the fill's anchors, which are fractions of its
    // parent, are fractions of the track.
    Stretch(fillArea);
    GameObject& fill = Element(fillArea, "Fill", {0.0f, 0.0f}, {0.0f, 0.0f});
    // The full height of the track; the slider moves the right edge.
    RectTransform::Of(fill).SetAnchorMin({0.0f, 0.0f});
    RectTransform::Of(fill).SetAnchorMax({0.0f, 1.0f});
    fill.AddComponent<engine::ui::Image>().SetColor(kAccent);
    auto& slider = track.AddComponent<engine::ui::Slider>();
    // The bar only displays progress, so it must not be draggable by the player.
    slider.SetInteractable(false);
    // The fill is attached before the first value is set, so the starting zero applies to it too.
    slider.SetFillRect(&RectTransform::Of(fill));
    slider.SetValue(0.0f);
    bar.slider = &slider;
    bar.barText = &Label(barObject, "BarText", {1100.0f, 60.0f}, {0.0f, -62.0f}, 40.0f, kSoft);

    // Play, shown when the landing is ready.
    engine::ui::Button& play = Button(root, "PlayButton", "view_loading_button_play", {460.0f, 120.0f}, {0.0f, -260.0f});
    view.playButton = &play.gameObject();
    // Shared by the button handlers below. Each one tests the ref at the time of the tap instead
    // of relying on a raw pointer to the view.
    engine::Ref<PartyLoadingView> viewRef(&view);
    play.onClick.Add([viewRef] {
        if (viewRef) viewRef->TapPlayButton();
    });

    // The offline notice with its retry.
    GameObject& offline = Element(root, "OfflineAlert", {1200.0f, 300.0f}, {0.0f, -260.0f});
    offline.AddComponent<engine::ui::Image>().SetColor({0.0f, 0.0f, 0.0f, 0.6f});
    LocalizedLabel(offline, "Text", "view_loading_internet_alert_content", {1120.0f, 120.0f}, {0.0f, 60.0f}, 40.0f);
    engine::ui::Button& retry = Button(offline, "RetryButton", "button_retry", {360.0f, 100.0f}, {0.0f, -80.0f});
    retry.onClick.Add([viewRef] {
        if (viewRef) viewRef->RetryAddressableDownload();
    });
    // Starts hidden. The content check shows it when a download is needed and the device reports
    // no connection, and the retry hides it again.
    offline.SetActive(false);
    view.offlineAlert = &offline;

    GameObject& disclaimer = LocalizedLabel(root, "DemoDisclaimer", "view_loading_demo_disclaimer", {1600.0f, 60.0f},
                                            {0.0f, 470.0f}, 36.0f, kSoft)
                                 .gameObject();
    view.demoDisclaimer = &disclaimer;
    view.commitLabel = &Label(root, "CommitLabel", {800.0f, 40.0f}, {-520.0f, -500.0f}, 26.0f, kSoft, UiTextAlignment::Left);
    view.deviceIdLabel = &Label(root, "DeviceIdLabel", {900.0f, 40.0f}, {480.0f, -500.0f}, 26.0f, kSoft, UiTextAlignment::Right);
    // A tap on either label copies it (for support requests).
    for (engine::ui::Text* label : {view.commitLabel.get(), view.deviceIdLabel.get()}) {
        // Label switches pointer hits off, and without them the button added here would get no
        // taps.
        label->SetRaycastTarget(true);
        auto& copy = label->gameObject().AddComponent<engine::ui::Button>();
        // Worked out now and captured as a plain bool, so the handler needs no pointer to the
        // label.
        const bool commit = label == view.commitLabel.get();
        copy.onClick.Add([viewRef, commit] {
            if (!viewRef) return;
            if (commit) viewRef->CopyCommitHash();
            else viewRef->CopyDeviceId();
        });
    }
    engine::ui::Button& howToPlay =
        Button(root, "HowToPlayButton", "view_loading_button_how_to_play", {340.0f, 90.0f}, {760.0f, 440.0f});
    howToPlay.onClick.Add([viewRef] {
        if (viewRef) viewRef->TapWatchVideo();
    });
    view.loadingBar = &bar;
    // After the view: the trigger hands the language changes to the listener on its object.
    root.AddComponent<OnLocaleChangedTrigger>();
}

// Sets up the camera, the input and the manager that opens the screens. The manager gets the
// screens and dialogs as templates, so none of them exists when this function returns.
void BuildLoadingScene(engine::Scene& scene) {
    MainCamera(scene);
    // Pointer and touch reach the buttons through the scene's event system.
    auto& events = scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
    GameObject& root = ScreenCanvas(scene, "PartyLoadingViewManager", 0);
    auto& manager = root.AddComponent<PartyLoadingViewManager>();
    manager.eventSystem = &events;
    manager.loadingScreenTemplate = LoadingScenes::LoadingScreenTemplate();
    manager.instructionsScreenTemplate = GameInstructionsViewTemplate::Make();
    // The activity given to the manager carries just the name of this scene; its other fields keep
    // their defaults.
    auto party = std::make_shared<ActivityBase>();
    party->sceneName = LoadingScenes::kLoadingScene;
    manager.game = party;
    manager.instructionNoteKeys = {"view_loading_how_to_play_note"};
    // The same dialog template is made twice, with false for the normal slot and true for the wide
    // one.
    manager.alertDialogTemplate = AlertDialogTemplate::Make(false);
    manager.alertDialogTemplateWide = AlertDialogTemplate::Make(true);
}

}  // namespace

engine::Prefab LoadingScenes::LoadingScreenTemplate() { return {"PartyLoadingView", BuildLoadingScreen}; }

// The prefab is an object with one component. PartyLoadingView looks for that component after
// instantiating it and reports a login error if it is absent.
engine::Prefab LoadingScenes::GameServiceLoginTemplate() {
    return {"GameServiceLogin", [](GameObject& root) { root.AddComponent<GameServiceLogin>(); }};
}

void LoadingScenes::Register() {
    // A return from the background that restarts at the splash drops the scene loader's state first.
    AppStateManager::SetResetLoadSceneState([] { AddressableSceneLoader::ResetLoadSceneState(); });
    // The splash stands for both scenes, since they are registered together just below. The reset
    // hook above is set before this return, so a repeated call still installs it.
    if (engine::SceneManager::IsRegistered(kSplash)) return;
    engine::SceneManager::RegisterScene(kSplash, BuildSplash);
    engine::SceneManager::RegisterScene(kLoadingScene, BuildLoadingScene);
}

}  // namespace Fizzmoor::Common
