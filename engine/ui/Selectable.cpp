/*
 * Tracks pointer and selection flags, derives one visual state from them and fades a graphic's
 * tint towards that state's colour. Event handlers only change flags and call DoStateTransition,
 * which picks the target; OnLateFrame advances the fade. Active selectables also sit in a shared
 * registry, which FindSelectable scans to find a neighbour for arrow-key moves. The registry holds
 * plain pointers, so activation adds an element and deactivation or destruction must remove it.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine::ui {

namespace {
// A local static is built on first use, so registration does not depend on the initialisation
// order of other globals.
std::vector<Selectable*>& SelectableRegistry() {
    static std::vector<Selectable*> selectables;
    return selectables;
}

glm::vec2 WorldCenter(const RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    // Corners 0 and 2 are diagonal opposites, so their midpoint is the centre even when the
    // element is rotated.
    return glm::vec2((corners[0] + corners[2]) * 0.5f);
}
}  // namespace

const std::vector<Selectable*>& Selectable::allSelectablesArray() {
    return SelectableRegistry();
}

void Selectable::SetInteractable(bool value) {
    interactable_ = value;
    DoStateTransition();
}

void Selectable::SetColors(const ColorBlock& value) {
    colors_ = value;
    DoStateTransition(true);
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    targetGraphic_ = graphic;
    DoStateTransition(true);
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* graphic = targetGraphic_.get()) return graphic;
    return GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

// The order of the tests is the priority. A held press outranks selection, and selection outranks
// hovering; a pointer that leaves while held still shows Pressed, because OnPointerExit does not
// clear pointerDown_.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(bool instant) {
    if (transition_ != Transition::ColorTint) return;
    Graphic* graphic = targetGraphic();
    if (!graphic) return;
    glm::vec4 tint = colors_.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal: tint = colors_.normalColor; break;
        case SelectionState::Highlighted: tint = colors_.highlightedColor; break;
        case SelectionState::Pressed: tint = colors_.pressedColor; break;
        case SelectionState::Selected: tint = colors_.selectedColor; break;
        case SelectionState::Disabled: tint = colors_.disabledColor; break;
    }
    tint *= colors_.colorMultiplier;
    // A new target restarts the fade from the colour now shown, so interrupting a fade causes no
    // jump. An unchanged target leaves the clock alone, which lets this run each frame without
    // restarting the fade.
    if (tint != tintTarget_) {
        tintFrom_ = tint_;
        tintTarget_ = tint;
        fadeElapsed_ = 0.0f;
    }
    // A duration of zero must finish here, because OnLateFrame advances only positive durations.
    if (instant || colors_.fadeDuration <= 0.0f) tint_ = tintTarget_;
    graphic->CrossFadeColor(tint_);
}

void Selectable::Select() {
    EventSystem* system = EventSystem::current();
    // The alreadySelecting check keeps a call made during a selection change from starting another
    // one.
    if (!system || system->alreadySelecting()) return;
    system->SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
    // Navigation mode None also keeps a press from selecting the element. The pressed flag below
    // is set even when not interactable, but currentSelectionState tests Disabled first.
    if (IsInteractable() && navigation_.mode != Navigation::Mode::None) Select();
    pointerDown_ = true;
    DoStateTransition();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    DoStateTransition();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    DoStateTransition();
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    DoStateTransition();
}
void Selectable::OnSelect() {
    hasSelection_ = true;
    DoStateTransition();
}
void Selectable::OnDeselect() {
    hasSelection_ = false;
    DoStateTransition();
}

Selectable* Selectable::FindSelectable(glm::vec2 direction) const {
    const auto* own = gameObject().GetComponent<RectTransform>();
    if (!own) return nullptr;
    // The direction must not be zero, since normalising divides by its length. Unit length makes
    // the dot product below a distance along the direction.
    direction = glm::normalize(direction);
    // From the edge of this element in that direction, so neighbours overlapping the centre line
    // score by their distance from the edge.
    const Rect r = own->rect();
    const glm::vec2 localEdge = r.center() + direction * glm::vec2(r.width, r.height) * 0.5f;
    const glm::vec2 from = glm::vec2(transform().TransformPoint({localEdge.x, localEdge.y, 0.0f}));
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* other : SelectableRegistry()) {
        // Elements that are disabled or opt out of navigation can't be reached by geometry.
        if (other == this || !other->IsInteractable() || other->navigation_.mode == Navigation::Mode::None) continue;
        const auto* rect = other->gameObject().GetComponent<RectTransform>();
        if (!rect) continue;
        const glm::vec2 offset = WorldCenter(*rect) - from;
        const float along = glm::dot(direction, offset);
        // Drops candidates behind or exactly beside the start point. It also excludes a zero
        // offset, which would divide by zero in the score.
        if (along <= 0.0f) continue;
        // Favours candidates that are both near and well aligned: the score is the cosine of the
        // angle divided by the distance. Facing right, an offset of (100, 0) scores 0.01, while
        // (100, 100) scores 0.005.
        const float score = along / glm::dot(offset, offset);
        // With a strict comparison, a tie goes to the element registered earlier.
        if (score > bestScore) {
            bestScore = score;
            best = other;
        }
    }
    return best;
}

Selectable* Selectable::FindSelectableOnLeft() const {
    // An explicit neighbour is returned as named, even if null or not interactable, with no
    // fallback to geometry. The other three directions follow the same pattern, with Up and Down
    // answering to Vertical instead of Horizontal.
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnLeft.get();
    if (navigation_.mode == Navigation::Mode::Automatic || navigation_.mode == Navigation::Mode::Horizontal) {
        return FindSelectable({-1.0f, 0.0f});
    }
    return nullptr;
}
Selectable* Selectable::FindSelectableOnRight() const {
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnRight.get();
    if (navigation_.mode == Navigation::Mode::Automatic || navigation_.mode == Navigation::Mode::Horizontal) {
        return FindSelectable({1.0f, 0.0f});
    }
    return nullptr;
}
Selectable* Selectable::FindSelectableOnUp() const {
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnUp.get();
    if (navigation_.mode == Navigation::Mode::Automatic || navigation_.mode == Navigation::Mode::Vertical) {
        return FindSelectable({0.0f, 1.0f});
    }
    return nullptr;
}
Selectable* Selectable::FindSelectableOnDown() const {
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnDown.get();
    if (navigation_.mode == Navigation::Mode::Automatic || navigation_.mode == Navigation::Mode::Vertical) {
        return FindSelectable({0.0f, -1.0f});
    }
    return nullptr;
}

void Selectable::Navigate(Selectable* target) {
    // Explicit neighbours skip the filters of FindSelectable, so activity is checked here. With no
    // target the selection stays where it is.
    if (target && target->isActiveAndEnabled()) target->Select();
}

void Selectable::OnMove(MoveDirection direction) {
    switch (direction) {
        case MoveDirection::Left: Navigate(FindSelectableOnLeft()); break;
        case MoveDirection::Right: Navigate(FindSelectableOnRight()); break;
        case MoveDirection::Up: Navigate(FindSelectableOnUp()); break;
        case MoveDirection::Down: Navigate(FindSelectableOnDown()); break;
        case MoveDirection::None: break;
    }
}

void Selectable::OnCreated() {
    // FindSelectable needs a rectangle both for the starting element and for its candidates.
    RectTransform::Of(gameObject());
}

void Selectable::OnActivated() {
    auto& registry = SelectableRegistry();
    // The search keeps an element from being listed twice.
    if (std::find(registry.begin(), registry.end(), this) == registry.end()) registry.push_back(this);
    DoStateTransition(true);
}

void Selectable::OnDeactivated() {
    std::erase(SelectableRegistry(), this);
    // Clearing both pointer flags keeps an old hover or press from showing when the element is
    // activated again.
    pointerInside_ = false;
    pointerDown_ = false;
    DoStateTransition(true);
}

void Selectable::OnDestroyed() {
    // Erasing is harmless if deactivation has already removed the element.
    std::erase(SelectableRegistry(), this);
}

void Selectable::OnLateFrame() {
    if (tint_ != tintTarget_ && colors_.fadeDuration > 0.0f) {
        fadeElapsed_ += Time::unscaledDeltaTime();
        // With a duration of 0.1, 0.025 seconds gives a quarter of the way. Capping at 1 lands
        // exactly on the target, so the inequality above then ends the fade.
        tint_ = glm::mix(tintFrom_, tintTarget_, std::min(1.0f, fadeElapsed_ / colors_.fadeDuration));
    }
    // Running each frame applies the advanced tint and also picks up changes that send this
    // element no event, such as a canvas group above it being switched off.
    DoStateTransition();
}

}  // namespace engine::ui
