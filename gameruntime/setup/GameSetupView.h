#pragma once

#include "engine/async/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Cancellation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenOrientation.h"
#include "engine/ui/Text.h"
#include "foundation/ui/AutoUpdateCanvasScalerByScreenOrientation.h"
#include "foundation/views/View.h"
#include "gameruntime/setup/GameSetupBox.h"
#include "gameruntime/setup/GameSetupViewModel.h"
#include "media/recordingcontrol/SceneRecordingManager.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The body-positioning setup screen over a setup model: per stage it shows the player boxes and
// tips (calibrating), fills each box's pass indicator (stabilising), hides everything for a game's
// own steps, shows the game's short rule or intro animation, then counts "3", "2", "1" and the start
// word, one second each, and writes Completed into the model. A hint rectangle follows each
// player's body over the camera picture, white once the player stands in a box, red otherwise.
// While nothing can start (no pose model, an input that cannot be played, no camera picture, or
// players seen but never whole in their boxes) the tips say why and the back key leaves through
// the close path; otherwise the back key does not close it. It starts the scene recording when it first starts and owns the
// optional setup recording of a model with a session local id.
//
// Main thread; the waits run on the frame loop and end with the view.
class GameSetupView : public View {
public:
    enum class GameSetupRecordingEndCause : int32_t {
        Unknown = 0,
        SetupComplete = 1,
        RecordingTimeout = 2,
        ManualStop = 3,
    };

    static constexpr const char* kLogPrefix = "GameSetupView: ";
    static constexpr float kRuleFontSize = 65.0f;
    static constexpr float kCountdownFontSize = 170.0f;
    static constexpr float kHintOutlineWidth = 6.0f;
    static constexpr float kHintCornerRadius = 12.0f;
    static constexpr const char* kHintBoxName = "BodyHintBox";
    static constexpr const char* kSetupRecordingSuffix = "_setup";
    // Game seconds without a camera picture before the tips say so.
    static constexpr double kNoPictureSeconds = 5.0;
    // Game seconds of calibrating with players seen but not in their boxes before the tips ask
    // them to step back.
    static constexpr double kStepBackSeconds = 8.0;

    // Why the setup cannot go on, as the tips show it.
    enum class SetupProblem { None, NoPoseModel, InputUnplayable, NoCameraPicture, StepBack };

    // Countdown seconds.
    float countdownDuration = 4.0f;
    // Rule text and countdown digits.
    engine::Ref<engine::ui::Text> textLabel;
    // The card behind textLabel, shown with it so the text reads over the game; may be none.
    engine::Ref<engine::GameObject> textBackdrop;
    // The dark band behind the tips, shown with them.
    engine::Ref<engine::GameObject> tipsBackdrop;
    // Shown while calibrating.
    engine::Ref<engine::ui::Text> tipsLabel;
    // Its tap calls OnTapCloseButton.
    engine::Ref<engine::GameObject> closeButton;
    // Holds the boxes and the hint rectangles; its top-left corner is the origin of the body
    // rectangles. Given to the model.
    engine::Ref<engine::ui::RectTransform> containerRect;
    engine::Ref<engine::GameObject> blackBackground;
    std::shared_ptr<engine::AudioClip> countdownAudio;
    engine::Ref<engine::GameObject> boxContainer;
    // The game's animated setup instruction, shown instead of the rule text when the game has one.
    // Its SetupAnimationPanel, when it has one, is given the game.
    std::optional<engine::Prefab> setupAnimation;
    // What DefaultTemplate puts into setupAnimation; the app sets the landing's instruction panel.
    static inline std::optional<engine::Prefab> defaultSetupAnimation;
    std::vector<engine::Ref<GameSetupBox>> boxes;
    bool enableSetupRecording = true;
    int32_t maxSetupRecordingSeconds = 30;
    engine::Ref<SceneRecordingManager> recordingManager;
    // A setup recording runs.
    bool isRecording = false;
    // Cancels the setup recording's time limit.
    std::optional<engine::CancellationSource> recordingTaskCts;
    std::shared_ptr<GameSetupViewModel> viewModel;
    // The orientation-dependent scaler on the same object, found at start.
    engine::Ref<AutoUpdateCanvasScalerByScreenOrientation> canvasScalerAutoUpdater;
    engine::ui::ScreenOrientation currentOrientation = engine::ui::ScreenOrientation::Unknown;
    // One per box, made at the first start.
    std::vector<engine::Ref<engine::ui::ProceduralImage>> bodyRects;
    // Real seconds since start-up when the setup began.
    float setupStartTime = 0.0f;
    bool hideCloseButton = false;
    SceneRecordingManager::RecordingConfig recordingConfig{SceneRecordingManager::RecordingConfig::RecordingMode::Realtime,
                                                           30};

    // The bound model; nullptr before the first binding.
    const std::shared_ptr<GameSetupViewModel>& model() const { return viewModel; }

    // enableSetupRecording and (the editor, or the remote switch).
    bool IsRecordingEnabled() const;
    std::string SetupRecordingFilename() const;

    // Binds a model; called right after the model is made and before the view opens.
    void SetupBindings(std::shared_ptr<GameSetupViewModel> model);
    void OnTapCloseButton();
    void UpdateCloseButtonVisibility(bool visible);
    // False, sending nothing, when no setup recording runs (or none can).
    engine::Task<bool> StopRecordingIfNeeded(GameSetupRecordingEndCause endCause);

    // The scaler's matches for a screen of width/height `ratio`: portrait 1 below 9:16 else 0,
    // landscape 0.5 below 16:9 else 1.
    static float PortraitMatch(float ratio);
    static float LandscapeMatch(float ratio);
    static std::string EndCauseName(GameSetupRecordingEndCause cause);

    // A screen for `players` side-by-side full-body boxes over the whole camera picture, in the
    // players' colours, with tips, rule and countdown texts and a close button.
    static engine::Prefab DefaultTemplate(int players = 2);

    SetupProblem setupProblem() const { return problem_; }

    // Leaves through OnTapCloseButton while a setup problem is shown; false otherwise.
    bool OnBackPressed() override;
    void OnStarted() override;
    void OnFrame() override;

private:
    enum class Mode { Calibration, CustomStep, Text };

    void AdaptScaler();
    // While a setup problem holds the tips name it instead.
    void ShowTrackingAvailability();
    SetupProblem CurrentProblem() const;
    void CreateHintRectangles();
    void PresentStage(GameSetupViewModel::SetupStage stage, const std::weak_ptr<GameSetupViewModel>& model);
    void RecordStage(GameSetupViewModel::SetupStage stage);
    void ShowBodyInfo(const GameSetupViewModel::BodyInfo& info);
    void SetMode(Mode mode);
    void ShowRule(const std::shared_ptr<GameSetupViewModel>& model);
    engine::Task<void> PlaySetupAnimation(std::shared_ptr<ActivityBase> activity);
    engine::Task<void> ShowCountdownView(std::weak_ptr<GameSetupViewModel> model);
    void StartRecordingIfNeeded();
    engine::Task<void> RecordingTimeLimit(engine::CancellationToken token);
    engine::Task<void> CloseTapped();

    bool started_ = false;
    // Set once custom-step mode has hidden the hint rectangles: no mode shows them again.
    bool hintsHidden_ = false;
    SetupProblem problem_ = SetupProblem::None;
    // The hint shown with StepBack.
    std::string shownHintKey_;
    // Game time of the binding and of entering calibration.
    double boundAt_ = 0.0;
    double calibratingSince_ = 0.0;
};

}  // namespace Fizzmoor::Common
