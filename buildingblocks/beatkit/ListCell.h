#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"
#include "engine/ui/IEventSystemHandler.h"

namespace Rhythm {

// One cell of a list view: a click on it raises Clicked with the cell. Selection only sets the
// flag; how a selected cell looks is the subclass's or the scene's concern.
class ListCell : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    bool selected = false;
    engine::Event<ListCell*> Clicked;

    void SetSelected(bool value) { selected = value; }
    bool IsSelected() const { return selected; }

    void OnPointerClick(engine::ui::PointerEventData&) override { Clicked.Invoke(this); }
};

}  // namespace Rhythm
