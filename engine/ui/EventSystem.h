#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/IEventSystemHandler.h"
#include "engine/ui/PointerEventData.h"

#include <glm/glm.hpp>

#include <deque>
#include <string>
#include <vector>

namespace engine::ui {

// The UI's input hub: the current selection, pointer events on the topmost raycast target and
// key events on the selection. Each frame (its OnFrame) it applies the pointer samples injected
// since the last frame in order (press, moves, release; a press and release in one frame is a
// click), then this frame's change of the engine pointer (engine::Pointer), then, while
// `sendNavigationEvents` is on, the keys that went down this frame: Return, keypad Enter and
// joystick button 0 (the remote's OK) submit, Escape cancels, the arrows move. While the
// selection is a focused input field, typed text (injected, then the engine input's) and keys go
// to that field instead. Pointer
// events go to the nearest receiver at or above the hit graphic; a press clears the selection
// unless it lands on the selected element, and a selectable selects itself when pressed. The
// most recently activated event system is `current()`. Main-thread type.
class EventSystem final : public Component {
public:
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const;
    // Sends deselect to the old selection and select to the new one; nullptr clears it. A call made
    // from inside a select or deselect handler is refused with an error log.
    void SetSelectedGameObject(GameObject* selected);
    GameObject* firstSelectedGameObject() const { return firstSelected_.get(); }
    // Selected when the event system starts.
    void SetFirstSelectedGameObject(GameObject* object) { firstSelected_ = object; }
    bool alreadySelecting() const { return selecting_; }
    bool sendNavigationEvents() const { return sendNavigationEvents_; }
    void SetSendNavigationEvents(bool value) { sendNavigationEvents_ = value; }
    // Pixels the pointer must travel from the press before a drag begins.
    float pixelDragThreshold() const { return pixelDragThreshold_; }
    void SetPixelDragThreshold(float pixels) { pixelDragThreshold_ = pixels; }

    // Pointer samples and typed text for the next frame (screen pixels from the bottom-left, y up;
    // UTF-8), applied before the engine pointer's own changes of that frame. Tests script these;
    // the window feeds the engine pointer (engine::Pointer) and the engine input's typed text.
    void InjectPointer(glm::vec2 screenPosition, bool pressed);
    void InjectText(std::string utf8);
    // Press and release at one point.
    void InjectClick(glm::vec2 screenPosition) {
        InjectPointer(screenPosition, true);
        InjectPointer(screenPosition, false);
    }

    const PointerEventData& pointer() const { return pointer_; }
    bool IsPointerOverGameObject() const { return static_cast<bool>(pointer_.pointerEnter); }

    // The first object from `object` upwards with an active receiver of kind H; nullptr when none.
    template <class H>
    static GameObject* GetEventHandler(GameObject* object);
    // Calls `call` on every active receiver of kind H on `object`; false when there was none.
    template <class H, class F>
    static bool Execute(GameObject* object, F&& call);
    // Execute on GetEventHandler<H>(object); returns the object that received it.
    template <class H, class F>
    static GameObject* ExecuteHierarchy(GameObject* object, F&& call) {
        GameObject* target = GetEventHandler<H>(object);
        if (target) Execute<H>(target, call);
        return target;
    }

    void OnStarted() override;
    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;
    void OnFrame() override;

private:
    struct PointerSample {
        glm::vec2 position;
        bool pressed;
    };

    void ProcessPointer(const PointerSample& sample);
    void UpdateHover(GameObject* over);
    void ProcessKeys(const std::vector<std::string>& texts);

    Ref<GameObject> selected_;
    Ref<GameObject> firstSelected_;
    bool selecting_ = false;
    bool sendNavigationEvents_ = true;
    float pixelDragThreshold_ = 10.0f;
    std::deque<PointerSample> samples_;
    std::vector<std::string> texts_;
    PointerEventData pointer_;
    bool hasPointer_ = false;
    std::vector<Ref<GameObject>> hovered_;  // the entered object and its ancestors, leaf first
};

template <class H>
GameObject* EventSystem::GetEventHandler(GameObject* object) {
    for (GameObject* o = object; o; o = o->parent()) {
        for (const auto& component : o->components()) {
            if (component->IsAlive() && component->isActiveAndEnabled() && dynamic_cast<H*>(component.get())) return o;
        }
    }
    return nullptr;
}

template <class H, class F>
bool EventSystem::Execute(GameObject* object, F&& call) {
    if (!object) return false;
    std::vector<Ref<Component>> receivers;
    for (const auto& component : object->components()) {
        if (dynamic_cast<H*>(component.get())) receivers.emplace_back(component.get());
    }
    bool any = false;
    for (const Ref<Component>& receiver : receivers) {
        Component* component = receiver.get();
        if (!component || !component->isActiveAndEnabled()) continue;
        any = true;
        call(*dynamic_cast<H*>(component));
    }
    return any;
}

}  // namespace engine::ui
