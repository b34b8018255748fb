/*
 * Switches a page item between its looks and writes its label, passing over references that are
 * not assigned, so an item may lack some looks or labels.
 */
#include "landing/carousel/GalleryPaginationItem.h"

namespace Fizzmoor::Common {

void GalleryPaginationItem::SetItemState(ItemState state) {
    // The field starts as Selected, so a new item asked for Selected first keeps the looks of its
    // template; GalleryPaginationView sets Normal right after creating one.
    if (state == itemState) return;
    itemState = state;
    for (const auto* look : {&first, &second, &normal, &selected, &secondToLast, &last}) {
        if (*look) (*look)->SetActive(false);
    }
    const engine::Ref<engine::GameObject>* shown = nullptr;
    switch (state) {
        case ItemState::First: shown = &first; break;
        case ItemState::Second: shown = &second; break;
        case ItemState::Normal: shown = &normal; break;
        case ItemState::Selected: shown = &selected; break;
        case ItemState::SecondToLast: shown = &secondToLast; break;
        case ItemState::Last: shown = &last; break;
    }
    if (shown && *shown) (*shown)->SetActive(true);
}

void GalleryPaginationItem::SetText(const std::string& value) {
    // Hidden labels are written too, so a later change of state shows the right text.
    for (const auto* label : {&txtFirst, &txtSecond, &textNormal, &textSelected, &txtSecondToLast, &txtLast}) {
        if (*label) (*label)->SetText(value);
    }
}

}  // namespace Fizzmoor::Common
