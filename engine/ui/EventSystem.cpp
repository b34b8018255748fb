/*
 * Turns pointer samples, typed text and key presses into handler calls on UI objects. Each frame,
 * OnFrame drains the injected samples through ProcessPointer, adds the engine pointer's change,
 * and only then runs ProcessKeys, so keys go to whatever a press has just selected. ProcessPointer
 * raycasts, updates hover, and carries press, drag and click state in pointer_ from one sample to
 * the next. Targets are held as references that are read again after handlers run, since a handler
 * may destroy objects.
 */
#include "engine/ui/EventSystem.h"

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Pointer.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine::ui {

namespace {
// Ordered by activation, so the last entry is the current system.
std::vector<EventSystem*>& EventSystemRegistry() {
    static std::vector<EventSystem*> systems;
    return systems;
}

bool AnyKeyDown(std::initializer_list<KeyCode> keys) {
    return std::any_of(keys.begin(), keys.end(), [](KeyCode key) { return Input::KeyDown(key); });
}
}  // namespace

EventSystem* EventSystem::current() {
    auto& registry = EventSystemRegistry();
    return registry.empty() ? nullptr : registry.back();
}

GameObject* EventSystem::currentSelectedGameObject() const {
    return selected_.get();
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
    if (selecting_) {
        LogError("Attempting to select " + (selected ? selected->name() : std::string("nothing")) +
                 " while already selecting an object.");
        return;
    }
    GameObject* previous = selected_.get();
    // Selecting the same object again sends no events.
    if (previous == selected) return;
    selecting_ = true;
    Execute<IDeselectHandler>(previous, [](IDeselectHandler& h) { h.OnDeselect(); });
    // Assigned between the two calls: OnDeselect handlers still see the old selection, OnSelect
    // handlers the new one.
    selected_ = selected;
    Execute<ISelectHandler>(selected, [](ISelectHandler& h) { h.OnSelect(); });
    selecting_ = false;
}

void EventSystem::InjectPointer(glm::vec2 screenPosition, bool pressed) {
    samples_.push_back({screenPosition, pressed});
}

void EventSystem::InjectText(std::string utf8) {
    texts_.push_back(std::move(utf8));
}

void EventSystem::OnStarted() {
    // A selection made before the start is kept.
    if (GameObject* first = firstSelected_.get(); first && !selected_) SetSelectedGameObject(first);
}

void EventSystem::OnActivated() {
    auto& registry = EventSystemRegistry();
    // Erasing first avoids a duplicate entry and moves a reactivated system to the back, making it
    // current.
    std::erase(registry, this);
    registry.push_back(this);
}

void EventSystem::OnDeactivated() {
    std::erase(EventSystemRegistry(), this);
}

void EventSystem::OnDestroyed() {
    std::erase(EventSystemRegistry(), this);
}

void EventSystem::OnFrame() {
    while (!samples_.empty()) {
        const PointerSample sample = samples_.front();
        // The sample is copied and removed before handlers run, so one that injects more samples
        // cannot disturb it; those are still handled in this loop.
        samples_.pop_front();
        ProcessPointer(sample);
    }
    if (const Pointer* device = Pointer::Current()) {
        // The engine pointer changes at most once per frame: a press, a release or a move.
        if (device->wasPressedThisFrame()) {
            ProcessPointer({device->position(), true});
        } else if (device->wasReleasedThisFrame()) {
            ProcessPointer({device->position(), false});
        } else if (device->delta() != glm::vec2(0.0f)) {
            ProcessPointer({device->position(), device->isPressed()});
        }
    }
    std::vector<std::string> texts;
    // The queue is emptied even if no field takes the text, so old text never reaches a field
    // focused later. Text injected while keys are processed waits for the next frame.
    texts.swap(texts_);
    if (const Input* input = Input::Current()) {
        texts.insert(texts.end(), input->typedText().begin(), input->typedText().end());
    }
    ProcessKeys(texts);
}

// Compares the old and new ancestor chains. Moving from button A to its sibling B under a panel
// sends exit to A and enter to B; the panel is in both chains and gets neither.
void EventSystem::UpdateHover(GameObject* over) {
    std::vector<Ref<GameObject>> chain;
    for (GameObject* o = over; o; o = o->parent()) chain.emplace_back(o);
    auto contains = [](const std::vector<Ref<GameObject>>& list, const Ref<GameObject>& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    // The loops run over local copies, with the members already updated, so handlers that change
    // the hover state cannot invalidate the iteration.
    const std::vector<Ref<GameObject>> previous = hovered_;
    hovered_ = chain;
    pointer_.pointerEnter = over;
    for (const Ref<GameObject>& left : previous) {
        if (!left || contains(chain, left)) continue;
        Execute<IPointerExitHandler>(left.get(), [&](IPointerExitHandler& h) { h.OnPointerExit(pointer_); });
    }
    for (const Ref<GameObject>& entered : chain) {
        if (!entered || contains(previous, entered)) continue;
        Execute<IPointerEnterHandler>(entered.get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(pointer_); });
    }
}

void EventSystem::ProcessPointer(const PointerSample& sample) {
    // The first sample has no predecessor, so its delta is zero instead of a jump from the initial
    // position.
    pointer_.delta = hasPointer_ ? sample.position - pointer_.position : glm::vec2(0.0f);
    pointer_.position = sample.position;
    hasPointer_ = true;
    const auto hits = UiSystem::RaycastAll(sample.position);
    GameObject* over = hits.empty() ? nullptr : hits.front().gameObject;
    UpdateHover(over);

    if (sample.pressed && !pointer_.pressed) {
        pointer_.pressed = true;
        pointer_.pressPosition = sample.position;
        pointer_.delta = glm::vec2(0.0f);
        pointer_.eligibleForClick = true;
        pointer_.dragging = false;
        pointer_.useDragThreshold = true;
        // Pressing elsewhere than on the selection clears it; a selectable under the pointer
        // selects itself in its down handler.
        if (GetEventHandler<ISelectHandler>(over) != selected_.get()) SetSelectedGameObject(nullptr);
        GameObject* press = ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
        // With no down receiver, the click receiver is remembered instead, so that a release over
        // it still counts as a click.
        if (!press) press = GetEventHandler<IPointerClickHandler>(over);
        pointer_.pointerPress = press;
        pointer_.rawPointerPress = over;
        // Looked up separately from the press target: a button inside a scroll view can get the
        // press while the view gets the drag.
        pointer_.pointerDrag = GetEventHandler<IDragHandler>(over);
        return;
    }

    // Movement with nothing held affects hover only.
    if (!pointer_.pressed) return;

    // Held (moving) or released: the drag follows the pointer first.
    GameObject* drag = pointer_.pointerDrag.get();
    const float threshold = pointer_.useDragThreshold ? pixelDragThreshold_ : 0.0f;
    // With threshold 10, moving from (100, 100) to (106, 108) is a distance of exactly 10 and
    // starts the drag. The inequality test matters when the threshold is 0, where a still pointer
    // would otherwise start one.
    if (drag && !pointer_.dragging && sample.position != pointer_.pressPosition &&
        glm::distance(sample.position, pointer_.pressPosition) >= threshold) {
        pointer_.dragging = true;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
        if (GameObject* press = pointer_.pointerPress.get(); press && press != drag) {
            // A drag taken by another object (a scroll view under a button) ends the press.
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
            // The up event has been sent already; clearing the press as well keeps the release
            // from sending a second up or a click.
            pointer_.eligibleForClick = false;
            pointer_.pointerPress.reset();
        }
    }
    // The target is read again because OnBeginDrag may have destroyed it. The sample that starts a
    // drag also delivers its first OnDrag.
    if (pointer_.dragging && (drag = pointer_.pointerDrag.get()) && pointer_.delta != glm::vec2(0.0f)) {
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(pointer_); });
    }
    if (sample.pressed) return;

    pointer_.pressed = false;
    // Null when a drag took over the press or the object is gone; Execute then does nothing.
    GameObject* press = pointer_.pointerPress.get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
    GameObject* clickTarget = GetEventHandler<IPointerClickHandler>(over);
    // A click needs the release to land on the same receiver as the press; sliding off a button
    // before letting go cancels it.
    if (press && press == clickTarget && pointer_.eligibleForClick) {
        ++pointer_.clickCount;
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
    }
    // On release the order is up, click, end drag, and the press state is cleared only afterwards,
    // so handlers can still read it.
    if (pointer_.dragging) {
        if (GameObject* dragged = pointer_.pointerDrag.get()) {
            Execute<IEndDragHandler>(dragged, [&](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
        }
    }
    pointer_.dragging = false;
    pointer_.eligibleForClick = false;
    pointer_.pointerPress.reset();
    pointer_.rawPointerPress.reset();
    pointer_.pointerDrag.reset();
}

void EventSystem::ProcessKeys(const std::vector<std::string>& texts) {
    GameObject* selected = selected_.get();
    // An inactive selection gets no keys, though it stays stored as the selection.
    if (selected && !selected->activeInHierarchy()) selected = nullptr;
    if (selected) {
        if (auto* field = selected->GetComponent<InputField>(); field && field->isFocused()) {
            field->ProcessFocusedInput(texts);
            // A focused field takes all keys, so Return or the arrows do not also submit or move
            // the selection.
            return;
        }
    }
    if (!sendNavigationEvents_ || !selected) return;
    if (AnyKeyDown({KeyCode::Return, KeyCode::KeypadEnter, KeyCode::JoystickButton0})) {
        Execute<ISubmitHandler>(selected, [](ISubmitHandler& h) { h.OnSubmit(); });
    }
    if (Input::KeyDown(KeyCode::Escape)) {
        Execute<ICancelHandler>(selected, [](ICancelHandler& h) { h.OnCancel(); });
    }
    // The selection may have changed inside the handlers above.
    selected = selected_.get();
    // A submit may have opened a list and selected an item, so a move goes to the new selection,
    // or nowhere if it was cleared.
    if (!selected) return;
    MoveDirection direction = MoveDirection::None;
    // At most one move is sent per frame; with several arrows down, left wins, then right, up and
    // down.
    if (Input::KeyDown(KeyCode::LeftArrow)) direction = MoveDirection::Left;
    else if (Input::KeyDown(KeyCode::RightArrow)) direction = MoveDirection::Right;
    else if (Input::KeyDown(KeyCode::UpArrow)) direction = MoveDirection::Up;
    else if (Input::KeyDown(KeyCode::DownArrow)) direction = MoveDirection::Down;
    if (direction != MoveDirection::None) {
        Execute<IMoveHandler>(selected, [direction](IMoveHandler& h) { h.OnMove(direction); });
    }
}

}  // namespace engine::ui
