/*
 * Runs the setup screen over a GameSetupViewModel. SetupBindings hands the view's layout to the
 * model and subscribes to it; from then on stage changes drive what is shown and recorded, and
 * body reports move one outline per player. OnFrame follows the screen orientation and replaces
 * the tip with a message when the setup cannot go on. The view itself moves the stage to Completed
 * at the end of the countdown. Coroutines check after a wait whether the objects they use still
 * exist. Problem limits are measured in game time, durations for analytics in real time.
 */
#include "gameruntime/setup/GameSetupView.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/frames/CameraFrameProvider.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/UiSystem.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/appstate/RemoteConfigManager.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/ui/ScreenOrientationUtil.h"
#include "gameruntime/setup/SetupAnimationPanel.h"

#include <fmt/format.h>

#include <array>
#include <exception>

namespace Fizzmoor::Common {
namespace {

using SetupStage = GameSetupViewModel::SetupStage;
using engine::ui::ScreenOrientation;

constexpr glm::vec4 kPassedColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kNotPassedColor{1.0f, 0.0f, 0.0f, 1.0f};
// Player colours (232, 245, 17) and (217, 17, 245) out of 255.
constexpr std::array<glm::vec4, 2> kPlayerColors{glm::vec4{0.9098039f, 0.9607843f, 0.06666667f, 1.0f},
                                                 glm::vec4{0.8509804f, 0.06666667f, 0.9607843f, 1.0f}};

bool IsPortrait(ScreenOrientation orientation) {
    return orientation == ScreenOrientation::Portrait || orientation == ScreenOrientation::PortraitUpsideDown;
}

float RealNow() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// Switches the component's whole object, not just the component. Null is accepted, so optional
// parts of a template can be left out.
void SetActive(engine::Component* component, bool active) {
    if (component) component->gameObject().SetActive(active);
}

// Anchors to the parent's corners with zero offsets, so the object fills its parent and follows
// its size. Callers that want a margin set the offsets afterwards.
engine::ui::RectTransform& Stretched(engine::GameObject& object) {
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchorMin({0.0f, 0.0f});
    rect.SetAnchorMax({1.0f, 1.0f});
    rect.SetOffsetMin({0.0f, 0.0f});
    rect.SetOffsetMax({0.0f, 0.0f});
    return rect;
}

// A label that shows `entry` in the selected language, also after a language change.
void Localize(engine::ui::Text& label, const LocalizedStringKey::LocalizationStringEntry& entry,
              std::vector<engine::FormatArgument> arguments = {}) {
    auto& localized = label.gameObject().AddComponent<LocalizedStringComponent>();
    engine::Ref<engine::ui::Text> target = &label;
    // Connected before the reference is set, so that no text issued from then on is missed. The
    // Ref lets the callback outlive the label: a destroyed label is skipped.
    localized.updateString.Add([target](const std::string& text) {
        if (engine::ui::Text* live = target.get()) live->SetText(text);
    });
    localized.SetStringReference(entry);
    localized.SetStringArguments(std::move(arguments));
}

engine::ui::Text& Label(engine::GameObject& object, float size, glm::vec4 color) {
    auto& text = object.AddComponent<engine::ui::Text>();
    text.SetFont("DejaVuSans-Bold");
    text.SetFontSize(size);
    text.SetAlignment(engine::ui::Text::Alignment::Center);
    text.SetColor(color);
    return text;
}

}  // namespace

// The view's own switch can rule recording out; with it on, the editor always records and
// elsewhere the remote configuration decides. StartRecordingIfNeeded and StopRecordingIfNeeded
// both ask this.
bool GameSetupView::IsRecordingEnabled() const {
    if (!enableSetupRecording) return false;
    if (PlatformUtils::isEditor) return true;
    return RemoteConfigManager::instance().remoteConfig.Value().enableSetupRecording;
}

// Named after the model's local id. Starting and stopping both refuse an empty id, so no recording
// is stored under the bare suffix.
std::string GameSetupView::SetupRecordingFilename() const {
    return (viewModel ? viewModel->localId : std::string()) + kSetupRecordingSuffix;
}

// The ratio is width over height. 1080 by 2400 gives 0.45, below 0.5625, so the result is 1; 1080
// by 1920 is exactly at the limit and gives 0.
float GameSetupView::PortraitMatch(float ratio) { return ratio < 9.0f / 16.0f ? 1.0f : 0.0f; }

// A 4:3 screen, at 1.33, is below 16:9 and gives the middle value 0.5; a 2400 by 1080 screen, at
// 2.22, gives 1.
float GameSetupView::LandscapeMatch(float ratio) { return ratio < 1.7777778f ? 0.5f : 1.0f; }

std::string GameSetupView::EndCauseName(GameSetupRecordingEndCause cause) {
    switch (cause) {
        case GameSetupRecordingEndCause::Unknown: return "Unknown";
        case GameSetupRecordingEndCause::SetupComplete: return "SetupComplete";
        case GameSetupRecordingEndCause::RecordingTimeout: return "RecordingTimeout";
        case GameSetupRecordingEndCause::ManualStop: return "ManualStop";
    }
    // A value outside the enum is still reported, as its number.
    return std::to_string(static_cast<int32_t>(cause));
}

void GameSetupView::OnStarted() {
    View::OnStarted();
    // CreateHintRectangles appends to bodyRects, so a second run would add more outlines than
    // there are boxes.
    if (started_) return;
    started_ = true;
    canvasScalerAutoUpdater = GetComponent<AutoUpdateCanvasScalerByScreenOrientation>();
    // Read before AdaptScaler, which chooses the match value by currentOrientation.
    currentOrientation = ScreenOrientationUtil::orientation();
    AdaptScaler();
    CreateHintRectangles();
    if (enableSetupRecording) {
        if (SceneRecordingManager* recorder = recordingManager.get()) recorder->StartRecordingIfNeeded(recordingConfig);
    }
}

void GameSetupView::OnFrame() {
    View::OnFrame();
    ShowTrackingAvailability();
    const ScreenOrientation orientation = ScreenOrientationUtil::orientation();
    if (orientation != currentOrientation) {
        currentOrientation = orientation;
        AdaptScaler();
    }
    // In builds that are neither production nor Apple ones, the S key skips the rest of the setup
    // from any of the four stages below.
    if constexpr (!PlatformUtils::isProduction && !PlatformUtils::isAppleBuild) {
        if (viewModel && engine::Input::KeyDown(engine::KeyCode::S)) {
            const SetupStage stage = viewModel->setupStage.Value();
            if (stage == SetupStage::Calibrating || stage == SetupStage::Stablizing || stage == SetupStage::DisplayRule ||
                stage == SetupStage::Countdown) {
                viewModel->setupStage = SetupStage::Completed;
            }
        }
    }
}

// Returns the first problem that applies, with those that rule out tracking altogether ahead of
// those that need time to show. Without a model or a detection manager nothing can be judged, so
// the answer is None.
GameSetupView::SetupProblem GameSetupView::CurrentProblem() const {
    Lumo::CvDetectionManager* manager = viewModel ? viewModel->cvDetectionManager.get() : nullptr;
    if (!manager) return SetupProblem::None;
    if (manager->poseModelUnusable) return SetupProblem::NoPoseModel;
    if (manager->InputUnplayable()) return SetupProblem::InputUnplayable;
    // A missing picture counts only for a started manager that reads a camera without a mock
    // detector, and only kNoPictureSeconds after the binding, as a camera needs time to deliver
    // its first frame.
    const double now = engine::Time::time();
    const Lumo::CameraFrameProvider* camera = manager->cameraFrameProvider;
    if (manager->isStarted() && !manager->mockDetector && manager->frameProviderType == Lumo::CvDetectionManager::FrameProviderType::Camera &&
        camera && !camera->isFirstFrameReceived && now - boundAt_ >= kNoPictureSeconds) {
        return SetupProblem::NoCameraPicture;
    }
    // viewModel is not null here, as manager came from it. The wait counts from the latest entry
    // into Calibrating, so players get the full time again after each return to that stage.
    if (viewModel->setupStage.Value() == SetupStage::Calibrating && !viewModel->placementHintKey.empty() &&
        now - calibratingSince_ >= kStepBackSeconds) {
        return SetupProblem::StepBack;
    }
    return SetupProblem::None;
}

// Runs each frame but touches the label only when the problem or the hint key has changed. It
// needs the LocalizedStringComponent that Localize adds to the tips label.
void GameSetupView::ShowTrackingAvailability() {
    if (!tipsLabel) return;
    auto* localized = tipsLabel->gameObject().GetComponent<LocalizedStringComponent>();
    if (!localized) return;
    const SetupProblem problem = CurrentProblem();
    const std::string hintKey = problem == SetupProblem::StepBack ? viewModel->placementHintKey : std::string();
    if (problem == problem_ && hintKey == shownHintKey_) return;
    // A new hint under an unchanged StepBack updates the text but is no change of problem, so it
    // is not logged again.
    const bool changed = problem != problem_;
    problem_ = problem;
    shownHintKey_ = hintKey;
    std::vector<engine::FormatArgument> arguments;
    if (!hintKey.empty()) {
        arguments.emplace_back(LocalizationExtensions::GetTableString("view_costume_setup_body_hint_prefix", LocalizationTableName::Main, {}) +
                               LocalizationExtensions::GetTableString(hintKey, LocalizationTableName::Main, {}));
    }
    // Set for each problem, so that an empty list also clears the hint of a StepBack that has
    // passed.
    localized->SetStringArguments(std::move(arguments));
    switch (problem) {
        case SetupProblem::None: localized->SetStringReference(LocalizedStringKey::MINIGAME_SETUP_TIP); break;
        case SetupProblem::NoPoseModel: localized->SetStringReference(LocalizedStringKey::MINIGAME_SETUP_NO_POSE_MODEL); break;
        case SetupProblem::InputUnplayable: localized->SetStringReference(LocalizedStringKey::MINIGAME_SETUP_INPUT_UNPLAYABLE); break;
        case SetupProblem::NoCameraPicture: localized->SetStringReference(LocalizedStringKey::MINIGAME_SETUP_NO_CAMERA_PICTURE); break;
        case SetupProblem::StepBack: localized->SetStringReference(LocalizedStringKey::MINIGAME_SETUP_STEP_BACK); break;
    }
    if (!changed) return;
    switch (problem) {
        case SetupProblem::None: break;
        case SetupProblem::NoPoseModel:
            engine::LogError(std::string(kLogPrefix) + "no usable pose model: players cannot be tracked");
            break;
        case SetupProblem::InputUnplayable:
            engine::LogError(std::string(kLogPrefix) + "the body-tracking input cannot be played: players cannot be tracked");
            break;
        case SetupProblem::NoCameraPicture:
            engine::LogError(fmt::format("{}no camera picture after {} s: players cannot be tracked", kLogPrefix, kNoPictureSeconds));
            break;
        case SetupProblem::StepBack:
            engine::LogWarning(fmt::format("{}players seen but not whole in their boxes for {} s ({})", kLogPrefix, kStepBackSeconds, hintKey));
            break;
    }
}

// Takes the back key only while a problem is shown, and then leaves the way the close button does.
// Otherwise the key is reported as not handled.
bool GameSetupView::OnBackPressed() {
    if (problem_ == SetupProblem::None) return false;
    engine::LogInfo(std::string(kLogPrefix) + "left with the back key while the setup could not go on");
    OnTapCloseButton();
    return true;
}

void GameSetupView::AdaptScaler() {
    AutoUpdateCanvasScalerByScreenOrientation* updater = canvasScalerAutoUpdater.get();
    if (!updater) return;
    const glm::vec2 screen = engine::ui::UiSystem::screenSize();
    // Guards the division; the negated form also turns away a NaN height.
    if (!(screen.y > 0.0f)) return;
    const float ratio = screen.x / screen.y;
    if (IsPortrait(currentOrientation)) {
        updater->portraitMatch = PortraitMatch(ratio);
    } else {
        updater->landscapeMatch = LandscapeMatch(ratio);
    }
    updater->UpdateCanvasScaler();
}

// Makes one outline per box, so a player's index finds both the box and the outline. A missing
// container is an error only if there are boxes to draw for.
void GameSetupView::CreateHintRectangles() {
    engine::ui::RectTransform* container = containerRect.get();
    if (!container) {
        if (!boxes.empty()) engine::LogError(std::string(kLogPrefix) + "no containerRect; no hint rectangles are drawn");
        return;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        engine::GameObject& object = engine::GameObject::Create(kHintBoxName, &container->gameObject());
        object.transform().SetLocalScale(glm::vec3(1.0f));
        object.transform().SetLocalPosition(glm::vec3(0.0f));
        auto& rect = engine::ui::RectTransform::Of(object);
        // Anchored to the container's top left corner with the pivot in the middle, so
        // ShowBodyInfo can place the outline by the body's centre.
        rect.SetAnchorMin({0.0f, 1.0f});
        rect.SetAnchorMax({0.0f, 1.0f});
        rect.SetPivot({0.5f, 0.5f});
        rect.SetSizeDelta({0.0f, 0.0f});
        auto& image = object.AddComponent<engine::ui::ProceduralImage>();
        image.SetBorderWidth(kHintOutlineWidth);
        image.SetRadius(kHintCornerRadius);
        image.SetColor(kNotPassedColor);
        bodyRects.push_back(&image);
    }
}

void GameSetupView::SetupBindings(std::shared_ptr<GameSetupViewModel> model) {
    if (!model) {
        engine::LogError(std::string(kLogPrefix) + "bound to no model; the setup cannot complete");
        return;
    }
    // The model gets the layout, and the view its start times, before the subscriptions below, so
    // the handlers find everything set even if one is called at once.
    viewModel = model;
    model->containerRect = containerRect;
    model->countdownAudio = countdownAudio;
    model->boxes = boxes;

    const bool skipsBoth = model->config.skipCalibratingStage && model->config.skipStablizingStage;
    SetActive(boxContainer.get(), !skipsBoth);
    SetActive(tipsLabel.get(), !skipsBoth);
    SetActive(tipsBackdrop.get(), !skipsBoth);
    setupStartTime = RealNow();
    boundAt_ = engine::Time::time();
    calibratingSince_ = boundAt_;

    engine::CancellationToken lifetime = destroyCancellationToken();
    // The handlers hold the model weakly, since a strong pointer kept in its own subscription
    // would keep it alive. Comparing with viewModel silences the handlers of an earlier model
    // after a new binding.
    std::weak_ptr<GameSetupViewModel> weak = model;
    model->setupStage.Subscribe([this, weak](const SetupStage& stage) { PresentStage(stage, weak); }).AddTo(lifetime);
    model->setupStage
        .Subscribe([this, weak](const SetupStage& stage) {
            if (weak.lock() == viewModel) RecordStage(stage);
        })
        .AddTo(lifetime);
    model->bodyInfo.Subscribe(
        [this, weak](const GameSetupViewModel::BodyInfo& info) {
            if (weak.lock() == viewModel) ShowBodyInfo(info);
        },
        lifetime);
}

void GameSetupView::PresentStage(SetupStage stage, const std::weak_ptr<GameSetupViewModel>& weak) {
    std::shared_ptr<GameSetupViewModel> model = weak.lock();
    // A model that has been replaced shows nothing more on this screen.
    if (!model || model != viewModel) return;
    switch (stage) {
        case SetupStage::Initializing:
        case SetupStage::Completed: break;
        case SetupStage::CustomSecondarySetupPreStep:
        case SetupStage::CustomMainSetupPostStep: SetMode(Mode::CustomStep); break;
        case SetupStage::CustomMainSetupPreStep:
            // Restarts the clock, so the reported setup time begins with the main setup and not
            // with the binding.
            setupStartTime = RealNow();
            SetMode(Mode::CustomStep);
            break;
        case SetupStage::Calibrating:
            calibratingSince_ = engine::Time::time();
            SetMode(Mode::Calibration);
            break;
        // Leaves the mode alone, so boxes shown for Calibrating stay visible under their pass
        // animation.
        case SetupStage::Stablizing:
            for (const engine::Ref<GameSetupBox>& box : boxes) {
                if (GameSetupBox* live = box.get()) live->ShowPassAnimation();
            }
            break;
        case SetupStage::CustomSecondarySetupPostStep:
            if (model->activity) AnalyticsManager::shared().CompleteGameSetup(*model->activity, RealNow() - setupStartTime);
            SetMode(Mode::CustomStep);
            break;
        case SetupStage::DisplayRule: ShowRule(model); break;
        case SetupStage::Countdown: ShowCountdownView(weak).Forget("GameSetupView.ShowCountdownView"); break;
    }
}

// Sets the visibility of the switched parts in one place. Calibration shows the boxes, the tips
// and the close button; Text shows the label on its card and hides the close button; CustomStep
// leaves just the close button and takes away the dark background too. hideCloseButton wins over
// the mode. The player outlines are switched off by CustomStep and left as they are by the others.
void GameSetupView::SetMode(Mode mode) {
    const bool calibration = mode == Mode::Calibration;
    const bool text = mode == Mode::Text;
    SetActive(boxContainer.get(), calibration);
    SetActive(tipsLabel.get(), calibration);
    SetActive(tipsBackdrop.get(), calibration);
    SetActive(textLabel.get(), text);
    SetActive(textBackdrop.get(), text);
    SetActive(closeButton.get(), !text && !hideCloseButton);
    SetActive(blackBackground.get(), mode != Mode::CustomStep);
    if (mode == Mode::CustomStep) {
        hintsHidden_ = true;
        for (const auto& rect : bodyRects) SetActive(rect.get(), false);
    }
}

void GameSetupView::ShowRule(const std::shared_ptr<GameSetupViewModel>& model) {
    std::shared_ptr<ActivityBase> activity = model->activity;
    if (activity && !activity->introPlayAnimation.empty()) {
        // Returns without SetMode, so the animation panel appears over whatever the previous stage
        // showed. Without a template the rule text below takes its place.
        if (setupAnimation) {
            PlaySetupAnimation(activity).Forget("GameSetupView.PlaySetupAnimation");
            return;
        }
        engine::LogWarning(std::string(kLogPrefix) + "the game has an intro animation but no setupAnimation template; "
                                                     "its rule text is shown instead");
    }
    SetMode(Mode::Text);
    if (engine::ui::Text* label = textLabel.get()) {
        label->SetFontSize(kRuleFontSize);
        label->SetText(activity ? activity->GetShortRuleText() : std::string());
    }
}

// Shows a copy of the template for the time the hook gives, 0 s if no hook is set, and then
// destroys it. The view's token ends the wait if the view goes away.
engine::Task<void> GameSetupView::PlaySetupAnimation(std::shared_ptr<ActivityBase> activity) {
    engine::ui::RectTransform* container = containerRect.get();
    // Read before the panel counts this showing, so the panel and the model wait the same time.
    const double seconds = GameSetupViewModel::getAnimationTimeForGame ? GameSetupViewModel::getAnimationTimeForGame(*activity) : 0.0;
    engine::GameObject& instance = engine::Instantiate(*setupAnimation, container ? &container->gameObject() : &gameObject());
    if (auto* panel = instance.GetComponent<SetupAnimationPanel>()) panel->game = activity;
    // The panel may be destroyed by others during the wait, so it is looked up again before
    // Destroy.
    engine::Ref<engine::GameObject> instanceRef = &instance;
    co_await engine::Delay(seconds, destroyCancellationToken());
    if (engine::GameObject* live = instanceRef.get()) engine::Destroy(live);
}

// Shows the remaining seconds less one and then completes the setup. With countdownDuration 4 the
// label reads 3, 2, 1 and then the start text, a second each, and Completed follows after 4 s. The
// start text needs shown to be exactly 0, so it appears for whole durations only.
engine::Task<void> GameSetupView::ShowCountdownView(std::weak_ptr<GameSetupViewModel> model) {
    engine::CancellationToken token = destroyCancellationToken();
    SetMode(Mode::Text);
    if (engine::ui::Text* label = textLabel.get()) {
        label->SetFontSize(kCountdownFontSize);
        label->SetText("");
    }
    double d = countdownDuration;
    // With no countdown to show, one frame still passes, so Completed is not set from inside the
    // notification of Countdown.
    if (d <= 0.0) co_await engine::NextFrame(token);
    while (d > 0.0) {
        const double shown = d - 1.0;
        if (engine::ui::Text* label = textLabel.get()) {
            label->SetText(shown != 0.0 ? fmt::format("{0}", shown) : LocalizedStringKey::MINIGAME_START_GO.GetLocalizedString());
        }
        co_await engine::Delay(1.0, token);
        d -= 1.0;
    }
    std::shared_ptr<GameSetupViewModel> live = model.lock();
    if (!live || live != viewModel) {
        engine::LogWarning(std::string(kLogPrefix) + "the setup model went away during the countdown; it is not completed");
        co_return;
    }
    live->setupStage = SetupStage::Completed;
}

void GameSetupView::ShowBodyInfo(const GameSetupViewModel::BodyInfo& info) {
    const auto& [player, centre, size, passed] = info;
    // Reports for players without an outline are dropped; the sign is checked before the cast to
    // an unsigned index.
    if (player < 0 || static_cast<size_t>(player) >= bodyRects.size()) return;
    engine::ui::ProceduralImage* image = bodyRects[static_cast<size_t>(player)].get();
    if (!image) return;
    auto& rect = engine::ui::RectTransform::Of(image->gameObject());
    rect.SetSizeDelta(size);
    // The centre is measured downwards from the top, while the anchored y grows upwards: a centre
    // of (300, 200) lands at (300, -200).
    rect.SetAnchoredPosition({centre.x, -centre.y});
    image->SetColor(passed ? kPassedColor : kNotPassedColor);
}

// Several stages may ask for the same thing: starting does nothing while isRecording is set, and
// stopping does nothing once it is cleared, so Completed after Countdown does not stop a second
// time.
void GameSetupView::RecordStage(SetupStage stage) {
    if (stage == SetupStage::Initializing || stage == SetupStage::Calibrating) {
        StartRecordingIfNeeded();
    } else if (stage == SetupStage::Countdown || stage == SetupStage::Completed) {
        StopRecordingIfNeeded(GameSetupRecordingEndCause::SetupComplete).Forget("GameSetupView.StopRecordingIfNeeded");
    }
}

void GameSetupView::StartRecordingIfNeeded() {
    SceneRecordingManager* recorder = recordingManager.get();
    if (!IsRecordingEnabled() || !recorder || !viewModel || viewModel->localId.empty() || isRecording) return;
    isRecording = true;
    recorder->StartRecordingIfNeeded(recordingConfig);
    // A timer left from an earlier recording is cancelled, so that it cannot cut this one short.
    // The new recording needs a fresh source, as a cancelled one stays cancelled.
    if (recordingTaskCts) recordingTaskCts->Cancel();
    recordingTaskCts.emplace();
    RecordingTimeLimit(recordingTaskCts->Token()).Forget("GameSetupView.RecordingTimeLimit");
}

// Ends a recording that runs for maxSetupRecordingSeconds. Only the wait is inside the try, so a
// cancellation there ends quietly, while an error of the stop itself is passed on.
engine::Task<void> GameSetupView::RecordingTimeLimit(engine::CancellationToken token) {
    try {
        co_await engine::Delay(maxSetupRecordingSeconds, token);
    } catch (const engine::OperationCanceledException&) {
        co_return;  // the recording was stopped first
    }
    const bool stopped = co_await StopRecordingIfNeeded(GameSetupRecordingEndCause::RecordingTimeout);
    if (stopped) Logger::Log("Stopped steup recording due to timeout");
}

// Gives true only to the caller that really stopped a recording. The conditions mirror those for
// starting, with isRecording the other way round.
engine::Task<bool> GameSetupView::StopRecordingIfNeeded(GameSetupRecordingEndCause endCause) {
    SceneRecordingManager* recorder = recordingManager.get();
    if (!IsRecordingEnabled() || !recorder || !viewModel || viewModel->localId.empty() || !isRecording) co_return false;
    // Cleared before the first wait, so a second caller that arrives during the stop, such as a
    // close tap, gets false and does not store or report the recording twice.
    isRecording = false;
    // Kept because the view may be bound to another model during the wait, and the report below
    // must belong to the recorded one.
    std::shared_ptr<GameSetupViewModel> model = viewModel;
    engine::Ref<SceneRecordingManager> recorderRef = recorder;
    // The player's saving preference decides whether the file goes to the upload location or the
    // temporary one.
    const SessionFileManager::Location location =
        PlayerPrefsStore::saveSession() ? SessionFileManager::Location::Upload : SessionFileManager::Location::Temp;
    co_await recorder->StopRecordingIfNeeded(SetupRecordingFilename(), location, true);
    if (SceneRecordingManager* live = recorderRef.get()) live->UnsetSceneRecorder();
    if (recordingTaskCts) {
        recordingTaskCts->Cancel();
        recordingTaskCts.reset();
    }
    if (model->activity) {
        AnalyticsManager::shared().EndRecordingSetup(*model->activity, RealNow() - setupStartTime, model->localId,
                                                     EndCauseName(endCause));
    }
    co_return true;
}

void GameSetupView::OnTapCloseButton() {
    CloseTapped().Forget("GameSetupView.OnTapCloseButton");
}

// The recording is stopped before the tap is published, as listeners may take the screen down.
// With none running, the stop returns false without waiting for the recorder.
engine::Task<void> GameSetupView::CloseTapped() {
    co_await StopRecordingIfNeeded(GameSetupRecordingEndCause::ManualStop);
    if (viewModel) viewModel->onTapCloseButton.Publish(std::monostate{});
}

// Keeps the choice in hideCloseButton as well, so the next SetMode does not bring a hidden button
// back.
void GameSetupView::UpdateCloseButtonVisibility(bool visible) {
    hideCloseButton = !visible;
    SetActive(closeButton.get(), visible);
}

// Builds a whole setup screen for the given number of players, at least one, and fills the view's
// fields as it goes. Siblings are created from back to front: dark background, boxes, tips, text
// card, close button.
engine::Prefab GameSetupView::DefaultTemplate(int players) {
    return engine::Prefab{"GameSetupView", [players](engine::GameObject& root) {
        // Over the whole screen also when made under another canvas (a screen stack's).
        Stretched(root);
        auto& canvas = root.AddComponent<engine::ui::Canvas>();
        canvas.SetSortingOrder(30);
        root.AddComponent<engine::ui::CanvasGroup>();
        auto& scaler = root.AddComponent<engine::ui::CanvasScaler>();
        scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler.SetReferenceResolution({1920.0f, 1080.0f});
        scaler.SetMatchWidthOrHeight(1.0f);
        auto& updater = root.AddComponent<AutoUpdateCanvasScalerByScreenOrientation>();
        updater.landscapeReferenceResolution = {1920.0f, 1080.0f};
        updater.portraitReferenceResolution = {1080.0f, 1920.0f};
        auto& view = root.AddComponent<GameSetupView>();
        view.setupAnimation = defaultSetupAnimation;

        engine::GameObject& black = engine::GameObject::Create("BlackBackground", &root);
        Stretched(black);
        black.AddComponent<engine::ui::Image>().SetColor({0.0f, 0.0f, 0.0f, 0.45f});
        view.blackBackground = &black;

        engine::GameObject& container = engine::GameObject::Create("Container", &root);
        view.containerRect = &Stretched(container);
        engine::GameObject& boxContainer = engine::GameObject::Create("Boxes", &container);
        Stretched(boxContainer);
        view.boxContainer = &boxContainer;
        const int count = players < 1 ? 1 : players;
        for (int i = 0; i < count; ++i) {
            engine::GameObject& boxObject = engine::GameObject::Create(fmt::format("Player{}Box", i + 1), &boxContainer);
            auto& boxRect = engine::ui::RectTransform::Of(boxObject);
            // Splits the width evenly: for two players the boxes run from 0 to 0.5 and from 0.5 to
            // 1.
            boxRect.SetAnchorMin({static_cast<float>(i) / static_cast<float>(count), 0.0f});
            boxRect.SetAnchorMax({static_cast<float>(i + 1) / static_cast<float>(count), 1.0f});
            boxRect.SetOffsetMin({0.0f, 0.0f});
            boxRect.SetOffsetMax({0.0f, 0.0f});
            auto& box = boxObject.AddComponent<GameSetupBox>();
            // Two colours alternate, so a third player gets the first one's again.
            const glm::vec4 color = kPlayerColors[static_cast<size_t>(i % 2)];

            // The drawn frame sits inside the box's layout, which is what the body is tested against.
            engine::GameObject& frame = engine::GameObject::Create("Frame", &boxObject);
            auto& frameRect = Stretched(frame);
            // The 150 units at the top match the height of the tips band; those at the bottom hold
            // the name, which takes up 10 to 100 units below the frame.
            frameRect.SetOffsetMin({24.0f, 150.0f});
            frameRect.SetOffsetMax({-24.0f, -150.0f});
            engine::GameObject& fill = engine::GameObject::Create("PassIndicator", &frame);
            Stretched(fill);
            auto& indicator = fill.AddComponent<engine::ui::Image>();
            indicator.SetColor({color.r, color.g, color.b, 0.35f});
            indicator.SetType(engine::ui::Image::Type::Filled);
            indicator.SetFillMethod(engine::ui::Image::FillMethod::Vertical);
            indicator.SetFillAmount(0.0f);
            box.successIndicator = &indicator;
            auto& outline = frame.AddComponent<engine::ui::ProceduralImage>();
            outline.SetBorderWidth(10.0f);
            outline.SetRadius(28.0f);
            outline.SetColor(color);

            engine::GameObject& nameObject = engine::GameObject::Create("Name", &frame);
            auto& nameRect = engine::ui::RectTransform::Of(nameObject);
            nameRect.SetAnchorMin({0.0f, 0.0f});
            nameRect.SetAnchorMax({1.0f, 0.0f});
            nameRect.SetPivot({0.5f, 1.0f});
            nameRect.SetSizeDelta({0.0f, 90.0f});
            nameRect.SetAnchoredPosition({0.0f, -10.0f});
            Localize(Label(nameObject, 60.0f, color), LocalizedStringKey::MINIGAME_SETUP_PLAYER_BOX, {engine::FormatArgument(i + 1)});
            view.boxes.push_back(&box);
        }

        // The tips on a dark band over the top of the screen, so the game's own labels there do
        // not show through them.
        engine::GameObject& band = engine::GameObject::Create("TipsBackdrop", &root);
        auto& bandRect = engine::ui::RectTransform::Of(band);
        bandRect.SetAnchorMin({0.0f, 1.0f});
        bandRect.SetAnchorMax({1.0f, 1.0f});
        bandRect.SetPivot({0.5f, 1.0f});
        bandRect.SetSizeDelta({0.0f, 150.0f});
        bandRect.SetAnchoredPosition({0.0f, 0.0f});
        auto& bandImage = band.AddComponent<engine::ui::Image>();
        bandImage.SetColor({0.06f, 0.05f, 0.14f, 1.0f});
        bandImage.SetRaycastTarget(false);
        view.tipsBackdrop = &band;
        engine::GameObject& tips = engine::GameObject::Create("Tips", &root);
        auto& tipsRect = engine::ui::RectTransform::Of(tips);
        tipsRect.SetAnchorMin({0.0f, 1.0f});
        tipsRect.SetAnchorMax({1.0f, 1.0f});
        tipsRect.SetPivot({0.5f, 1.0f});
        // Three lines fit the band (the longer languages need them).
        tipsRect.SetSizeDelta({-160.0f, 146.0f});
        tipsRect.SetAnchoredPosition({0.0f, -2.0f});
        view.tipsLabel = &Label(tips, 42.0f, glm::vec4(1.0f));
        // Also gives the label the component through which ShowTrackingAvailability changes its
        // text.
        Localize(*view.tipsLabel, LocalizedStringKey::MINIGAME_SETUP_TIP);

        // The rule on a dark card in the middle of the screen.
        engine::GameObject& card = engine::GameObject::Create("TextBackdrop", &root);
        auto& cardRect = engine::ui::RectTransform::Of(card);
        // Parts of the screen, whatever scale the canvas has.
        cardRect.SetAnchorMin({0.05f, 0.24f});
        cardRect.SetAnchorMax({0.95f, 0.76f});
        // With the anchors apart, zero size means exactly the anchored area, here 90% of the width
        // and 52% of the height.
        cardRect.SetSizeDelta({0.0f, 0.0f});
        cardRect.SetAnchoredPosition({0.0f, 0.0f});
        auto& cardImage = card.AddComponent<engine::ui::ProceduralImage>();
        cardImage.SetColor({0.06f, 0.05f, 0.14f, 0.82f});
        cardImage.SetRadius(40.0f);
        cardImage.SetRaycastTarget(false);
        card.SetActive(false);
        view.textBackdrop = &card;
        engine::GameObject& text = engine::GameObject::Create("Text", &root);
        auto& textRect = engine::ui::RectTransform::Of(text);
        // The text is a sibling of the card, inset by 4% of the width and 3% of the height on each
        // side, so SetMode has to switch both.
        textRect.SetAnchorMin({0.09f, 0.27f});
        textRect.SetAnchorMax({0.91f, 0.73f});
        textRect.SetSizeDelta({0.0f, 0.0f});
        textRect.SetAnchoredPosition({0.0f, 0.0f});
        view.textLabel = &Label(text, kRuleFontSize, glm::vec4(1.0f));
        view.textLabel->SetEnableWordWrapping(true);
        text.SetActive(false);

        engine::GameObject& close = engine::GameObject::Create("CloseButton", &root);
        auto& closeRect = engine::ui::RectTransform::Of(close);
        closeRect.SetAnchorMin({1.0f, 1.0f});
        closeRect.SetAnchorMax({1.0f, 1.0f});
        closeRect.SetPivot({1.0f, 1.0f});
        closeRect.SetSizeDelta({110.0f, 110.0f});
        closeRect.SetAnchoredPosition({-24.0f, -24.0f});
        close.AddComponent<engine::ui::Image>().SetColor({0.0f, 0.0f, 0.0f, 0.6f});
        auto& button = close.AddComponent<engine::ui::Button>();
        // The button keeps a Ref and not a raw pointer, so a click after the view is destroyed
        // does nothing.
        engine::Ref<GameSetupView> viewRef = &view;
        button.onClick.Add([viewRef] {
            if (GameSetupView* live = viewRef.get()) live->OnTapCloseButton();
        });
        engine::GameObject& cross = engine::GameObject::Create("Label", &close);
        Stretched(cross);
        Label(cross, 70.0f, glm::vec4(1.0f)).SetText("\xC3\x97");  // multiplication sign
        view.closeButton = &close;
    }};
}

}  // namespace Fizzmoor::Common
