/*
 * Runs small UI animations as coroutines that finish when the animation does. Showing and hiding a
 * hint share FadeBoth, which starts the fades without returning them, so both functions wait out
 * the same duration with their own Delay. The counter and the swipe await their tween directly.
 */
#include "buildingblocks/beatkit/AnimationUtils.h"

#include "buildingblocks/beatkit/TransformExtension.h"
#include "engine/anim/Tweens.h"
#include "engine/async/Awaitables.h"
#include "engine/core/Transform.h"

namespace Rhythm {
namespace {

void SetTextAlpha(engine::ui::Text& text, float alpha) {
    glm::vec4 color = text.color();
    color.a = alpha;
    text.SetColor(color);
}

// Fades what is present to `alpha` over `seconds`: at once for 0 s, replacing a fade in flight.
void FadeBoth(engine::ui::Text* text, engine::ui::CanvasGroup* background, float alpha, float seconds) {
    if (text) {
        // An older fade would otherwise go on writing alpha against the new one, or undo a value
        // set at once.
        engine::Tweens::Kill(text);
        if (seconds <= 0.0f) {
            SetTextAlpha(*text, alpha);
        } else {
            // The fade outlives this call, so its callbacks hold a Ref and do nothing once the
            // text is gone.
            engine::Ref<engine::ui::Text> target(text);
            engine::Tweens::Fade(
                text, [target] { return target ? target->color().a : 0.0f; },
                [target](float a) {
                    if (target) SetTextAlpha(*target, a);
                },
                alpha, seconds);
        }
    }
    if (background) {
        engine::Tweens::Kill(background);
        if (seconds <= 0.0f) {
            background->SetAlpha(alpha);
        } else {
            engine::Ref<engine::ui::CanvasGroup> target(background);
            engine::Tweens::Fade(
                background, [target] { return target ? target->alpha() : 0.0f; },
                [target](float a) {
                    if (target) target->SetAlpha(a);
                },
                alpha, seconds);
        }
    }
}

}  // namespace

engine::Task<> AnimationUtils::ShowHintMessage(engine::ui::Text* text, engine::ui::CanvasGroup* background,
                                               bool instantly, float aDuration) {
    const float duration = instantly ? 0.0f : aDuration;
    // Switched on before fading, as HideHintMessage leaves the objects inactive.
    if (text) text->gameObject().SetActive(true);
    if (background) background->gameObject().SetActive(true);
    FadeBoth(text, background, 1.0f, duration);
    if (duration > 0.0f) co_await engine::Delay(duration);
}

engine::Task<> AnimationUtils::HideHintMessage(engine::ui::Text* text, engine::ui::CanvasGroup* background,
                                               bool instantly, float aDuration) {
    const float duration = instantly ? 0.0f : aDuration;
    // Taken before the wait, because either object may be destroyed during it and the raw pointers
    // would then dangle.
    engine::Ref<engine::ui::Text> shownText(text);
    engine::Ref<engine::ui::CanvasGroup> shownBackground(background);
    FadeBoth(text, background, 0.0f, duration);
    if (duration > 0.0f) co_await engine::Delay(duration);
    // Deactivated only after the wait, or the fade-out would not be seen.
    if (shownText) shownText->gameObject().SetActive(false);
    if (shownBackground) shownBackground->gameObject().SetActive(false);
}

engine::Task<> AnimationUtils::DOTextInt(engine::ui::Text& text, int initialValue, int finalValue, float duration,
                                         std::function<std::string(int)> convertor) {
    engine::Ref<engine::ui::Text> target(&text);
    // The callback keeps its own copy of convertor for as long as the count runs; with an empty
    // convertor the count still runs but the text stays unchanged.
    std::shared_ptr<engine::Tweener> counter = engine::Tweens::Counter(
        &text, initialValue, finalValue, duration, [target, convertor](int value) {
            if (target && convertor) target->SetText(convertor(value));
        });
    co_await counter->AsyncWaitForCompletion();
}

engine::Task<> AnimationUtils::SwipeAnimation(engine::GameObject& obj) {
    for (const engine::TweenPtr& running : engine::Tweens::TweensOfTarget(&obj, true)) running->Rewind(true);
    // Collapsed first, so the tween below widens the object from nothing and not from its current
    // width.
    TransformExtension::SetScaleX(obj.transform(), 0.0f);
    std::shared_ptr<engine::Tweener> swipe = engine::Tweens::ScaleX(obj.transform(), 1.0f, 0.5f);
    co_await swipe->AsyncWaitForCompletion();
}

}  // namespace Rhythm
