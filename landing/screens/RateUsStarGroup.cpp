/*
 * Numbers the stars and hooks up their clicks at creation, then turns each click into a rating
 * sent through onRatingUpdate. An empty slot is skipped but keeps its position, so the other
 * stars' ratings do not shift.
 */
#include "landing/screens/RateUsStarGroup.h"

namespace Fizzmoor::Common {

void RateUsStarGroup::OnCreated() {
    engine::Ref<RateUsStarGroup> self(this);
    for (int i = 0; i < static_cast<int>(toggles.size()); ++i) {
        if (!toggles[static_cast<size_t>(i)]) continue;
        toggles[static_cast<size_t>(i)]->Setup(i);
        toggles[static_cast<size_t>(i)]->onClickStar = [self](int index) {
            if (self) self->ToggleValueChanged(index);
        };
    }
    // Reports the starting rating, 0 by default, before any tap.
    onRatingUpdate.Invoke(rating);
}

void RateUsStarGroup::ToggleValueChanged(int index) {
    for (int i = 0; i < static_cast<int>(toggles.size()); ++i) {
        if (toggles[static_cast<size_t>(i)]) toggles[static_cast<size_t>(i)]->SetActive(i <= index);
    }
    rating = index + 1;
    onRatingUpdate.Invoke(index + 1);
}

}  // namespace Fizzmoor::Common
