#pragma once

#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Graphic;

// An on/off selectable: a click or submit flips `isOn`; `graphic` (the check mark) is shown
// exactly while on.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    // Raised with the new value when it changes, on the main thread.
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    Graphic* graphic() const { return graphic_.get(); }
    void SetGraphic(Graphic* graphic);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit() override;

private:
    void UpdateGraphic();

    bool isOn_ = false;
    Ref<Graphic> graphic_;
};

}  // namespace engine::ui
