/*
 * Builds the end-game widget and draws what its animator plays. Template wires canvas, bar, label,
 * sound source and animator together, and ResultController makes the animator's clips in code.
 * Those clips carry events rather than curves: the animator fires an event by name, the handlers
 * registered in the constructor receive it, and ShowCount or ShowResult updates the label, bar and
 * sound. The trigger names of EndGameCountDown link the two sides, serving as animator parameters,
 * as event payloads and as the strings ShowResult compares.
 */
#include "gameruntime/sessions/EndGameResultBanner.h"

#include "engine/anim/AnimatorController.h"
#include "engine/anim/Tweens.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "gameruntime/scores/PointsScore.h"
#include "gameruntime/sessions/EndGameCountDown.h"

#include <fmt/format.h>

#include <vector>

namespace Fizzmoor::Common {
namespace {

// Sets both the length of the countdown clip and the number of its count events, so the two stay
// in step when it changes.
constexpr int kCountdownSeconds = 5;
constexpr float kResultSeconds = 3.0f;
constexpr float kPunch = 0.3f;
constexpr float kPunchSeconds = 0.35f;
constexpr glm::vec4 kTieColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kBannerColor{0.05f, 0.08f, 0.15f, 0.78f};
constexpr glm::vec4 kDarkText{0.08f, 0.08f, 0.12f, 1.0f};

// Builds the animator's data: one countdown state, which is the start state, and one state per
// result trigger.
std::shared_ptr<engine::AnimatorController> ResultController() {
    using engine::AnimationClipInfo;
    using engine::AnimatorCondition;
    using engine::AnimatorControllerParameterType;
    AnimationClipInfo countdown{"Countdown", static_cast<float>(kCountdownSeconds), 60.0f, false, {}};
    for (int i = 0; i < kCountdownSeconds; ++i) {
        // One event per second, counting down: i = 0 shows 5 at 0 s and i = 4 shows 1 at 4 s. The
        // clip ends at 5 s, so 1 stays up for the last second and 0 is not shown.
        countdown.events.push_back({EndGameResultBanner::kShowCount, static_cast<float>(i), "", 0.0f, kCountdownSeconds - i});
    }
    std::vector<AnimationClipInfo> clips{countdown};
    std::vector<engine::AnimatorStateData> states{{"Countdown", "Countdown", 1.0f, ""}};
    std::vector<engine::AnimatorStateTransition> transitions;
    for (const char* trigger : {EndGameCountDown::kP1Win, EndGameCountDown::kP2Win, EndGameCountDown::kTie}) {
        // Clip and state share this name, and the transition refers to it too, so all three must
        // be built from the same string.
        const std::string state = std::string("Result_") + trigger;
        // The event sits at time 0, so the result appears as its state begins. It carries the
        // trigger name as its string, which is how ShowResult learns who won.
        clips.push_back({state, kResultSeconds, 60.0f, false, {{EndGameResultBanner::kShowResult, 0.0f, trigger, 0.0f, 0}}});
        states.push_back({state, state, 1.0f, ""});
        transitions.push_back({"", state, {{AnimatorCondition::Mode::If, trigger, 0.0f}}, false, 1.0f, false});
    }
    return engine::AnimatorController::Create(
        "EndGameCountDown",
        {{EndGameCountDown::kP1Win, AnimatorControllerParameterType::Trigger},
         {EndGameCountDown::kP2Win, AnimatorControllerParameterType::Trigger},
         {EndGameCountDown::kTie, AnimatorControllerParameterType::Trigger}},
        std::move(clips), std::move(states), std::move(transitions), "Countdown");
}

}  // namespace

EndGameResultBanner::EndGameResultBanner() {
    // The names must match those put into the clips by ResultController; both use the same
    // constants. The handlers capture this and pick the payload field their clip filled: the int
    // for a count, the string for a result.
    RegisterAnimationEvent(kShowCount, [this](const engine::AnimationEvent& event) { ShowCount(event.intParameter); });
    RegisterAnimationEvent(kShowResult, [this](const engine::AnimationEvent& event) { ShowResult(event.stringParameter); });
}

void EndGameResultBanner::ShowCount(int seconds) {
    if (engine::ui::Text* text = label.get()) {
        text->SetText(fmt::format("{}", seconds));
        // ShowResult leaves the label dark, so a count sets it back to white.
        text->SetColor(glm::vec4(1.0f));
    }
    // Digits are shown without the bar, so one left over from an earlier result is hidden here;
    // ShowResult turns it on again.
    if (engine::ui::Image* image = background.get()) image->gameObject().SetActive(false);
    if (engine::AudioSource* source = audioSource.get(); source && countSound) source->PlayOneShot(countSound);
    Punch();
}

void EndGameResultBanner::ShowResult(const std::string& result) {
    std::string text;
    glm::vec4 color = kTieColor;
    // Both wins share this sound and only the tie replaces it.
    std::shared_ptr<engine::AudioClip> sound = winSound;
    if (result == EndGameCountDown::kP1Win) {
        text = LocalizedStringKey::MINIGAME_END_PLAYER_WINS.GetLocalizedString(1);
        color = PointsScore::kPlayer1Color;
    } else if (result == EndGameCountDown::kP2Win) {
        text = LocalizedStringKey::MINIGAME_END_PLAYER_WINS.GetLocalizedString(2);
        color = PointsScore::kPlayer2Color;
    } else if (result == EndGameCountDown::kTie) {
        text = LocalizedStringKey::MINIGAME_END_TIE.GetLocalizedString();
        sound = tieSound;
    } else {
        engine::LogError("EndGameResultBanner: unknown result '" + result + "'");
        // Returning before any widget is touched leaves the previous display as it was and plays
        // no sound.
        return;
    }
    if (engine::ui::Image* image = background.get()) {
        image->gameObject().SetActive(true);
        image->SetColor(color);
    }
    if (engine::ui::Text* label_ = label.get()) {
        label_->SetText(text);
        label_->SetColor(kDarkText);
    }
    if (engine::AudioSource* source = audioSource.get(); source && sound) source->PlayOneShot(sound);
    Punch();
}

void EndGameResultBanner::Punch() {
    engine::ui::Text* text = label.get();
    if (!text) return;
    engine::Ref<engine::ui::Text> weak = text;
    // Restarts from normal size, so a punch that begins while an earlier one is still running does
    // not build on a half-scaled label.
    text->transform().SetLocalScale(glm::vec3(1.0f));
    // The callback runs after this method has returned, when the label may be gone. It therefore
    // looks the label up through the Ref instead of keeping the raw pointer, and sets the exact
    // normal size in case the punch ends slightly off it.
    engine::Tweens::PunchScale(text->transform(), glm::vec3(kPunch), kPunchSeconds, 8, 1.0f)->OnComplete([weak] {
        if (engine::ui::Text* live = weak.get()) live->transform().SetLocalScale(glm::vec3(1.0f));
    });
}

engine::Prefab EndGameResultBanner::Template(std::shared_ptr<engine::AudioClip> countSound,
                                             std::shared_ptr<engine::AudioClip> winSound,
                                             std::shared_ptr<engine::AudioClip> tieSound) {
    // The clips are captured by value, so the builder shares ownership of them and can use them
    // after Template has returned.
    return engine::Prefab{"EndGameCountDown", [countSound, winSound, tieSound](engine::GameObject& root) {
        auto& canvas = root.AddComponent<engine::ui::Canvas>();
        canvas.SetSortingOrder(15);
        auto& scaler = root.AddComponent<engine::ui::CanvasScaler>();
        scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler.SetReferenceResolution({1920.0f, 1080.0f});
        scaler.SetMatchWidthOrHeight(1.0f);

        engine::GameObject& backgroundObject = engine::GameObject::Create("Banner", &root);
        auto& backgroundRect = engine::ui::RectTransform::Of(backgroundObject);
        backgroundRect.SetAnchorMin({0.0f, 0.5f});
        backgroundRect.SetAnchorMax({1.0f, 0.5f});
        backgroundRect.SetSizeDelta({0.0f, 240.0f});
        auto& backgroundImage = backgroundObject.AddComponent<engine::ui::Image>();
        backgroundImage.SetColor(kBannerColor);
        // The bar starts hidden because the countdown comes first; ShowResult activates it and
        // gives it the result's colour.
        backgroundObject.SetActive(false);

        engine::GameObject& labelObject = engine::GameObject::Create("Result", &root);
        auto& labelRect = engine::ui::RectTransform::Of(labelObject);
        labelRect.SetAnchorMin({0.0f, 0.5f});
        labelRect.SetAnchorMax({1.0f, 0.5f});
        labelRect.SetSizeDelta({0.0f, 220.0f});
        auto& text = labelObject.AddComponent<engine::ui::Text>();
        text.SetFont("DejaVuSans-Bold");
        text.SetFontSize(150.0f);
        text.SetAlignment(engine::ui::Text::Alignment::Center);
        text.SetColor(glm::vec4(1.0f));

        auto& source = root.AddComponent<engine::AudioSource>();
        auto& animator = root.AddComponent<engine::Animator>();
        animator.SetController(ResultController());
        auto& banner = root.AddComponent<EndGameResultBanner>();
        banner.label = &text;
        banner.background = &backgroundImage;
        banner.audioSource = &source;
        banner.countSound = countSound;
        banner.winSound = winSound;
        banner.tieSound = tieSound;
        // This must be the animator that holds ResultController's data, since PlayMatchResultClip
        // sets triggers that exist as parameters there.
        root.AddComponent<EndGameCountDown>().animator = &animator;
        root.SetActive(false);
    }};
}

}  // namespace Fizzmoor::Common
