/*
 * Supplies a screen's default fades, back-key answer and keyboard wiring. OnCreated subscribes
 * once; from then on the visibility messages switch the keyboard controller on and off, and its
 * selections flow out through the view's own channel. Both transitions share Fade, which sets the
 * starting alpha at once and then awaits a tween. The keyboard helpers look the controller up on
 * each call and silently do nothing without one.
 */
#include "foundation/views/View.h"

#include "engine/anim/Tweens.h"
#include "engine/base/Log.h"
#include "foundation/focus/KeyboardController.h"
#include "foundation/views/ViewManager.h"

engine::ui::CanvasGroup* View::canvasGroup() {
    if (!mCanvasGroup) mCanvasGroup = GetComponent<engine::ui::CanvasGroup>();
    return mCanvasGroup.get();
}

engine::ui::Canvas* View::canvas() {
    if (!mCanvas) mCanvas = GetComponent<engine::ui::Canvas>();
    return mCanvas.get();
}

// Refuses by default, so the back key closes only screens that override this.
bool View::OnBackPressed() { return false; }

void View::OnCreated() { SetupBindingsWithKeyboardController(); }

engine::Task<void> View::StartEnterTransition() { return Fade(0.0f, 1.0f); }

engine::Task<void> View::StartExitTransition() { return Fade(1.0f, 0.0f); }

engine::Task<void> View::Fade(float from, float to) {
    engine::ui::CanvasGroup* group = canvasGroup();
    // With no group the task logs and completes normally, so an open or close awaiting it carries
    // on without a fade.
    if (!group) {
        engine::LogError(engine::TypeName(*this) + " has no canvas group to fade on " + gameObject().GetSceneObjectPath());
        co_return;
    }
    group->SetAlpha(from);
    // The tween's callbacks hold a weak reference: if the group goes first, the getter yields 0
    // and the setter does nothing.
    engine::Ref<engine::ui::CanvasGroup> weakGroup(group);
    // Targeting the view's object kills the fade (and cancels this await) once the object is gone.
    auto tween = engine::Tweens::Fade(
        &gameObject(), [weakGroup] { return weakGroup ? weakGroup->alpha() : 0.0f; },
        [weakGroup](float alpha) {
            if (weakGroup) weakGroup->SetAlpha(alpha);
        },
        to, kTransitionDuration);
    co_await tween->AsyncWaitForCompletion();
}

KeyboardController* View::keyboardController() const { return GetComponent<KeyboardController>(); }

void View::SetupBindingsWithKeyboardController() {
    KeyboardController* controller = keyboardController();
    if (!controller) return;
    // One token ends all three subscriptions with the view, which is what lets their handlers
    // capture a raw this. The controller may go sooner, hence its weak reference.
    engine::CancellationToken lifetime = destroyCancellationToken();
    engine::Ref<KeyboardController> weakController(controller);
    controller->onKeyboardControlButtonSelected.Subscribe(
        [this](const KeyboardControlSelectable& selected) { onKeyboardControlButtonSelected.Publish(selected); },
        lifetime);
    onViewVisible.Subscribe(
        [this, weakController](const EmptyMessage&) {
            if (!weakController) return;
            weakController->SetEnabled(true);
            ReSelectButtonOnViewVisible();
        },
        lifetime);
    onViewHidden.Subscribe(
        [weakController](const EmptyMessage&) {
            if (weakController) weakController->SetEnabled(false);
        },
        lifetime);
}

ViewManager* View::GetParentViewManager() const {
    engine::GameObject* parent = gameObject().parent();
    return parent ? parent->GetComponent<ViewManager>() : nullptr;
}

engine::TweenPtr View::GetTweenByName(std::string_view name) const {
    for (const engine::TweenPtr& tween : engine::Tweens::TweensOfTarget(&gameObject())) {
        if (tween->id() == name) return tween;
    }
    return nullptr;
}

void View::RegisterButtonToKeyboardController(engine::GameObject* object, int sortOrder) {
    KeyboardController* controller = keyboardController();
    engine::ui::Selectable* selectable = object ? object->GetComponent<engine::ui::Selectable>() : nullptr;
    if (!controller || !selectable) return;
    controller->RegisterSelectable({selectable, sortOrder});
}

void View::RegisterHeaderButtonsToKeyboardController(const std::vector<engine::ui::Selectable*>& buttons) {
    KeyboardController* controller = keyboardController();
    if (!controller) return;
    std::vector<KeyboardControlSelectable> headers;
    int count = static_cast<int>(buttons.size());
    // Three buttons get 0-3, 1-3 and 2-3, that is -3, -2 and -1, below any order of zero or more.
    // The count is a signed int because the same subtraction in size_t would wrap.
    for (int i = 0; i < count; ++i) headers.push_back({buttons[static_cast<size_t>(i)], i - count});
    controller->RegisterHeaderSelectables(headers);
}

void View::SetSelectedButtonBySortOrder(int sortOrder) {
    if (KeyboardController* controller = keyboardController()) controller->SelectSelectableWithSortOrder(sortOrder);
}

void View::ReSelectButtonOnViewVisible() {
    if (KeyboardController* controller = keyboardController()) controller->ReSelectButton();
}

void View::UpdateFontSettings(engine::ui::Text& text, const FontCustomizationConfig::FontCustomizationData& settings) {
    text.SetCharacterSpacing(settings.characterSpacing);
    text.SetLineSpacing(settings.lineSpacing);
    text.SetParagraphSpacing(settings.paragraphSpacing);
    text.SetWordSpacing(settings.wordSpacing);
    // One rebuild after the four setters covers all of them.
    text.ForceMeshUpdate();
}
