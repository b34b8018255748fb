#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/IEventSystemHandler.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine::ui {

class Graphic;

// State colours of a selectable, multiplied by `colorMultiplier` and applied to its target graphic.
struct ColorBlock {
    glm::vec4 normalColor{1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;  // seconds of unscaled time from one state colour to the next
};

class Selectable;

// Where the arrow keys lead from a selectable: nowhere, by geometry (all four directions, or only
// one axis), or to explicitly named neighbours.
struct Navigation {
    enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
    Mode mode = Mode::Automatic;
    Ref<Selectable> selectOnUp;
    Ref<Selectable> selectOnDown;
    Ref<Selectable> selectOnLeft;
    Ref<Selectable> selectOnRight;
};

// Base of the UI elements that can be selected and pressed: an interactable switch (combined with
// the canvas groups above), colour states on a target graphic (faded over the block's
// `fadeDuration` of unscaled time, advanced in OnLateFrame; at once on activation), and
// arrow-key navigation.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    Transition transition() const { return transition_; }
    void SetTransition(Transition value) { transition_ = value; }
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& value);
    // The graphic the state colours go to; the object's own graphic when none was set.
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    const Navigation& navigation() const { return navigation_; }
    void SetNavigation(const Navigation& value) { navigation_ = value; }

    // Interactable, active and enabled, and allowed by every canvas group above.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    // Makes this the event system's selection.
    void Select();

    Selectable* FindSelectableOnLeft() const;
    Selectable* FindSelectableOnRight() const;
    Selectable* FindSelectableOnUp() const;
    Selectable* FindSelectableOnDown() const;
    // The nearest interactable selectable in a direction (screen axes, y up), by geometry.
    Selectable* FindSelectable(glm::vec2 direction) const;

    static const std::vector<Selectable*>& allSelectablesArray();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnMove(MoveDirection direction) override;

    void OnCreated() override;
    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;
    void OnLateFrame() override;

protected:
    // Aims the tint at the current state's colour; called on every state change and once per frame.
    void DoStateTransition(bool instant = false);
    void Navigate(Selectable* target);

private:
    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    Ref<Graphic> targetGraphic_;
    Navigation navigation_;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
    glm::vec4 tint_{1.0f};        // shown now
    glm::vec4 tintTarget_{1.0f};  // of the current state
    glm::vec4 tintFrom_{1.0f};
    float fadeElapsed_ = 0.0f;
};

}  // namespace engine::ui
