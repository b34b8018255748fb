/*
 * Assembles the pose-copy game's scene and wires its parts together. Build lets MiniGameSceneKit
 * lay the shared base, then adds the hint card, camera picture, labels, flash, stage and score
 * rule, handing each the references it needs. The rhythm of a round comes from an animator
 * controller whose clips carry lifecycle events, and small look components read that animator each
 * frame to show the countdown or hide the card. The flash and the polaroid's pop-in start from a
 * feedback player instead: it calls a function that stamps a start time, and a component animates
 * from there.
 */
#include "minigames/copycat/CopyCatScene.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Feedback.h"
#include "engine/anim/FeedbackPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/copycat/CameraBehaviour.h"
#include "minigames/copycat/CopyCatGameConfig.h"
#include "minigames/copycat/CopyCatGameRule.h"
#include "minigames/copycat/CopyCatPoseBook.h"
#include "minigames/copycat/CopyCatStage.h"
#include "minigames/copycat/CopyCatStageLifecycleManager.h"
#include "minigames/copycat/PhotoCapturedEffect.h"
#include "media/capture/ThumbnailCapturer.h"
#include "engine/core/LayerMask.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Fizzmoor::CopyCat {
namespace {

using Fizzmoor::Common::MiniGameSceneKit;

// A feedback step that runs a function.
class CallFeedback : public engine::Feedback {
public:
    // The function is stored and may run much later, so the callers here capture an engine::Ref
    // and check it instead of keeping a bare pointer to a component that may be gone by then.
    explicit CallFeedback(std::function<void()> call) : call_(std::move(call)) {}

protected:
    void CustomPlayFeedback(const glm::vec3&, float) override {
        if (call_) call_();
    }

private:
    std::function<void()> call_;
};

// The white flash over the whole screen, fading out.
class FlashLook : public engine::Component {
public:
    engine::Ref<engine::ui::Graphic> image;
    float fadeSeconds = 0.45f;
    void Flash() { startedAt_ = engine::Time::time(); }
    void OnFrame() override {
        if (!image) return;
        const float since = static_cast<float>(engine::Time::time() - startedAt_);
        // Fades in a straight line from 0.9 to 0: after 0.225 seconds half the time is gone and
        // the opacity is 0.45. A negative start time means no flash has happened yet and keeps the
        // image clear.
        const float alpha = startedAt_ < 0.0 ? 0.0f : std::max(0.0f, 1.0f - since / fadeSeconds);
        image->SetColor({1.0f, 1.0f, 1.0f, 0.9f * alpha});
    }

private:
    double startedAt_ = -1.0;
};

// A polaroid grows into place.
class PopIn : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    float seconds = 0.3f;
    void Restart() { startedAt_ = engine::Time::time(); }
    void OnFrame() override {
        if (!target || startedAt_ < 0.0) return;
        const float t = std::min(1.0f, static_cast<float>(engine::Time::time() - startedAt_) / seconds);
        // Eases out, fast at first and slower towards the end: the scale is 0.55 at the start,
        // 0.55 + 0.45 * 0.75 = 0.8875 at half time, and stays at 1 once the time is up.
        const float s = 0.55f + 0.45f * (1.0f - (1.0f - t) * (1.0f - t));
        target->transform().SetLocalScale({s, s, 1.0f});
    }

private:
    double startedAt_ = -1.0;
};

// 3, 2, 1 over the turn.
class CountdownLook : public engine::Component {
public:
    engine::Ref<engine::Animator> stateMachine;
    engine::Ref<engine::ui::Text> label;
    void OnFrame() override {
        if (!stateMachine || !label) return;
        const engine::AnimatorStateInfo state = stateMachine->GetCurrentAnimatorStateInfo();
        // Blank outside Turn, while the animator is stopped at speed 0, and when the clip has run
        // out but the move to Verdict has not come yet.
        if (!state.IsName("Turn") || state.normalizedTime >= 1.0f || stateMachine->speed() == 0.0f) {
            label->SetText("");
            return;
        }
        // Splits the turn into thirds of about 1.17 seconds: at normalized time 0.4 the product is
        // 1.8, shown as 2, and at 0.7 it is 0.9, shown as 1. The clamp covers a time slightly
        // below 0, which would otherwise show 4.
        const int left = std::clamp(static_cast<int>(std::ceil((1.0f - state.normalizedTime) * 3.0f)), 1, 3);
        label->SetText(std::to_string(left));
    }
};

// While the verdict shows the polaroids, the hint card and its label make way for them.
class VerdictLook : public engine::Component {
public:
    engine::Ref<engine::Animator> stateMachine;
    engine::Ref<engine::SpriteRenderer> hint;
    engine::Ref<engine::GameObject> label;
    void OnLateFrame() override {
        if (!stateMachine) return;
        const bool verdict = stateMachine->GetCurrentAnimatorStateInfo().IsName("Verdict");
        if (hint) hint->SetEnabled(!verdict);
        // When activeSelf() equals verdict the label is in the wrong state, so SetActive runs only
        // on a change. The hint's renderer is set every frame instead, which overrides other code
        // that switches it.
        if (label && label->activeSelf() == verdict) label->SetActive(!verdict);
    }
};

void LocalizedLabel(engine::ui::Text& text, const char* key) {
    auto& localized = text.gameObject().AddComponent<::LocalizedStringComponent>();
    engine::Ref<engine::ui::Text> weak(&text);
    // Subscribes before the key is set, so a text delivered during SetStringReference is not
    // missed. The handler checks its reference because the label may be destroyed first.
    localized.updateString.Add([weak](const std::string& value) {
        if (weak) weak->SetText(value);
    });
    localized.SetStringReference(
        ::LocalizedStringKey::LocalizationStringEntry{::LocalizationTableName::Main, key});
}

// The builder function fills whatever root it is given, so the references wired inside tie each
// polaroid to its own canvas, photo, score and pop-in.
engine::Prefab PolaroidTemplate() {
    return engine::Prefab{"Polaroid", [](engine::GameObject& root) {
        engine::Scene& scene = *root.scene();
        auto& canvas = root.AddComponent<engine::ui::Canvas>();
        canvas.SetRenderMode(engine::ui::UiRenderMode::ScreenSpaceCamera);
        canvas.SetSortingOrder(30);
        auto& scaler = root.AddComponent<engine::ui::CanvasScaler>();
        scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler.SetReferenceResolution({1920.0f, 1080.0f});
        scaler.SetMatchWidthOrHeight(1.0f);
        auto& frame = MiniGameSceneKit::UiElement(scene, root, "Frame", {0.5f, 0.5f}, {0.0f, 0.0f}, {420.0f, 540.0f});
        auto& paper = frame.gameObject().AddComponent<engine::ui::ProceduralImage>();
        paper.SetColor({0.98f, 0.97f, 0.93f, 1.0f});
        paper.SetRadius(10.0f);
        auto& photoRect = MiniGameSceneKit::UiElement(scene, frame.gameObject(), "Photo", {0.5f, 1.0f}, {0.0f, -20.0f},
                                                      {380.0f, 427.5f});
        // The photo's 380 by 427.5 is a ratio of 8:9, the shape of one half of a 1920 by 1080
        // picture.
        auto& photo = photoRect.gameObject().AddComponent<engine::ui::RawImage>();
        auto& scoreRect = MiniGameSceneKit::UiElement(scene, frame.gameObject(), "Score", {0.5f, 0.0f}, {0.0f, 10.0f},
                                                      {380.0f, 80.0f});
        auto& score = MiniGameSceneKit::UiText(scoreRect.gameObject(), "", 64.0f, {0.3f, 0.3f, 0.3f, 1.0f});
        auto& effect = root.AddComponent<PhotoCapturedEffect>();
        effect.frame = &frame;
        effect.imageContainer = &photo;
        effect.textMesh = &score;
        effect.cameraSpaceCanvas = &canvas;
        auto& pop = root.AddComponent<PopIn>();
        // Scales the frame and not the root, so paper, photo and score grow together while the
        // canvas keeps its own scale.
        pop.target = &frame.gameObject();
        auto& feedbacks = root.AddComponent<engine::FeedbackPlayer>();
        engine::Ref<PopIn> popRef(&pop);
        feedbacks.AddFeedback<CallFeedback>([popRef] {
            if (PopIn* p = popRef.get()) p->Restart();
        });
        effect.transitionInFeedbacks = &feedbacks;
    }};
}

// Packs a stage state into an animation event's integer, with the time in seconds from the start
// of the clip. The function name is the lifecycle manager's own constant, so the two sides cannot
// drift apart.
engine::AnimationEvent Lifecycle(StageLifecycleState state, float at) {
    engine::AnimationEvent event;
    event.functionName = CopyCatStageLifecycleManager::kEventName;
    event.time = at;
    event.intParameter = static_cast<int>(state);
    return event;
}

}  // namespace

std::shared_ptr<engine::AnimatorController> CopyCatScene::StageAnimations() {
    using S = StageLifecycleState;
    using engine::AnimatorCondition;
    // The last argument names the starting state, so play opens with 1 second of Await before the
    // first Turn. Verdict and Await move on at exit time 1.0, when their clip has fully played.
    // Turn moves on through the ShowVerdict trigger, and without it the round would stay there.
    // Each end event sits exactly at its clip's length, so both must keep using the same constant.
    return engine::AnimatorController::Create(
        "CopyCatStage", {{CopyCatStage::kShowVerdictTrigger, engine::AnimatorControllerParameterType::Trigger}},
        {{"Hint", kHintSeconds, 30.0f, false, {Lifecycle(S::HintBegin, 0.0f), Lifecycle(S::HintEnd, kHintSeconds)}},
         {"Turn", kTurnSeconds, 30.0f, false, {Lifecycle(S::YourTurnBegin, 0.0f), Lifecycle(S::YourTurnEnd, kTurnSeconds)}},
         {"Verdict", kVerdictSeconds, 30.0f, false,
          {Lifecycle(S::VerdictShow, 0.0f), Lifecycle(S::VerdictEnd, kVerdictSeconds)}},
         {"Await", kAwaitSeconds, 30.0f, false, {Lifecycle(S::AwaitBegin, 0.0f), Lifecycle(S::AwaitEnd, kAwaitSeconds)}}},
        {{"Hint", "Hint"}, {"Turn", "Turn"}, {"Verdict", "Verdict"}, {"Await", "Await"}},
        {{"Hint", "Turn", {}, true, 1.0f},
         {"Turn", "Verdict", {{AnimatorCondition::Mode::If, CopyCatStage::kShowVerdictTrigger, 0.0f}}},
         {"Verdict", "Await", {}, true, 1.0f},
         {"Await", "Turn", {}, true, 1.0f}},
        "Await");
}

std::string CopyCatScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-copying-poses.json");
}

void CopyCatScene::Register(CopyCatSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void RegisterCopyCatScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput(CopyCatScene::kSceneName, &CopyCatScene::Build, std::move(input));
}

void CopyCatScene::Build(engine::Scene& scene, const CopyCatSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    MiniGameSceneOptions options;
    options.gameId = GameId::CopyCat;
    options.logName = "CopyCat";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_COPY_CAT;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);
    // One config object is shared by the camera, the stage and the rule, so all three read the
    // same settings.
    auto config = std::make_shared<CopyCatGameConfig>();

    // The hint card and the camera in the middle column, between the players.
    engine::GameObject& hintObject = scene.CreateGameObject("Hint");
    hintObject.transform().SetPosition({0.0f, 8.0f, 0.0f});
    // The photo shows the players, not the card cut in half at each polaroid's edge.
    engine::LayerMask::SetLayerName(CopyCatScene::kLeftOutOfPhotoLayer, Fizzmoor::Common::ThumbnailCapturer::kExcludedLayer);
    // Number and name work together: the capturer leaves out a layer by its name, while the card
    // is put on it by number.
    hintObject.SetLayer(CopyCatScene::kLeftOutOfPhotoLayer);
    auto& hint = hintObject.AddComponent<engine::SpriteRenderer>();
    hint.sortingOrder = 20;
    engine::GameObject& cameraObject = scene.CreateGameObject("StageCamera");
    cameraObject.transform().SetPosition({0.0f, 5.0f, 0.0f});
    auto& cameraPicture = cameraObject.AddComponent<engine::SpriteRenderer>();
    cameraPicture.sprite = engine::Sprite::Create(CopyCatPoseBook::DrawCamera());
    cameraPicture.sortingOrder = 20;
    cameraPicture.SetEnabled(false);
    auto& camera = cameraObject.AddComponent<CameraBehaviour>();
    // Fields are filled after AddComponent returns, here and below, so a component cannot rely on
    // them in code that runs while it is being added.
    camera.gameConfig = config;
    camera.spriteRenderer = &cameraPicture;

    auto& copyLabelRect = MiniGameSceneKit::UiElement(scene, *kit.hud, "CopyThisPose", {0.5f, 1.0f}, {0.0f, -418.0f},
                                                      {700.0f, 64.0f});
    LocalizedLabel(MiniGameSceneKit::UiText(copyLabelRect.gameObject(), "", 44.0f, {1.0f, 1.0f, 1.0f, 1.0f}),
                   LocalizedStringKey::ID_MINIGAME_COPY_THIS_POSE);
    auto& countdownRect = MiniGameSceneKit::UiElement(scene, *kit.hud, "Countdown", {0.5f, 1.0f}, {0.0f, -545.0f},
                                                      {200.0f, 110.0f});
    auto& countdown = MiniGameSceneKit::UiText(countdownRect.gameObject(), "", 84.0f, {1.0f, 1.0f, 1.0f, 1.0f});

    // The flash over everything; its feedback's object comes alive when play begins.
    auto& flashRect = MiniGameSceneKit::UiElement(scene, *kit.hud, "Flash", {0.5f, 0.5f}, {0.0f, 0.0f}, {1920.0f, 1080.0f});
    auto& flashImage = flashRect.gameObject().AddComponent<engine::ui::Image>();
    // Starts clear so that no white shows before FlashLook first runs. It also takes no raycasts,
    // since it covers the whole screen and would catch input meant for what lies under it.
    flashImage.SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    flashImage.SetRaycastTarget(false);
    // Sits on the HUD image and not on CameraFlash, which starts inactive, so the fade does not
    // depend on that object's state.
    auto& flashLook = flashRect.gameObject().AddComponent<FlashLook>();
    flashLook.image = &flashImage;
    engine::GameObject& flashObject = scene.CreateGameObject("CameraFlash");
    auto& flash = flashObject.AddComponent<engine::FeedbackPlayer>();
    engine::Ref<FlashLook> flashRef(&flashLook);
    flash.AddFeedback<CallFeedback>([flashRef] {
        if (FlashLook* look = flashRef.get()) look->Flash();
    });
    flashObject.SetActive(false);

    engine::GameObject& stageObject = scene.CreateGameObject("Stage");
    auto& animator = stageObject.AddComponent<engine::Animator>();
    animator.SetController(StageAnimations());
    auto& lifecycle = stageObject.AddComponent<CopyCatStageLifecycleManager>();
    lifecycle.animator = &animator;
    auto& stage = stageObject.AddComponent<CopyCatStage>();
    stage.gameCore = kit.core;
    // Draws the hint cards for all rounds now, while the scene is being built, rather than during
    // play.
    stage.levels = CopyCatPoseBook::Levels();
    stage.gameLifecycleStateListener = &lifecycle;
    stage.hintRenderer = &hint;
    stage.cameraFlashFeedback = &flash;
    stage.photoCapturedEffect = PolaroidTemplate();
    stage.cameraBehaviour = &camera;
    stage.config = config;
    stage.showDebugComponents = settings.showDebugComponents;
    auto& look = countdownRect.gameObject().AddComponent<CountdownLook>();
    look.stateMachine = &animator;
    look.label = &countdown;
    // Placed on the stage object because on the label it would be deactivated along with it and
    // could not bring it back.
    auto& verdictLook = stageObject.AddComponent<VerdictLook>();
    verdictLook.stateMachine = &animator;
    verdictLook.hint = &hint;
    verdictLook.label = &copyLabelRect.gameObject();

    engine::GameObject& ruleObject = scene.CreateGameObject("CopyCatGameRule");
    auto& rule = ruleObject.AddComponent<CopyCatGameRule>();
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.gameConfig = config;
    rule.stage = &stage;
    for (int p = 0; p < 2; ++p) {
        engine::GameObject& pop = scene.CreateGameObject(p == 0 ? "Player1PopScore" : "Player2PopScore");
        // The array index is the player's index: 0 goes to x = -4.8 and 1 to x = 4.8, on either
        // side of the hint card and camera at x = 0.
        pop.transform().SetPosition({p == 0 ? -4.8f : 4.8f, 7.0f, 0.0f});
        rule.playerPopScorePositions[static_cast<size_t>(p)] = &pop;
    }
}

}  // namespace Fizzmoor::CopyCat
