/*
 * Draws the star's state and passes on its clicks; onClickStar and index are read at click time,
 * so the group may set them after this star is created.
 */
#include "landing/screens/RateUsStarToggle.h"

namespace Fizzmoor::Common {

void RateUsStarToggle::OnCreated() {
    Redraw();
    if (!button) return;
    engine::Ref<RateUsStarToggle> self(this);
    button->onClick.Add([self] {
        if (self && self->onClickStar) self->onClickStar(self->index);
    }, this);
}

void RateUsStarToggle::SetActive(bool on) {
    isOn = on;
    Redraw();
}

void RateUsStarToggle::Redraw() {
    if (toggleGraphic) toggleGraphic->SetActive(isOn);
}

}  // namespace Fizzmoor::Common
