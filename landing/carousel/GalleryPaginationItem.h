#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace Fizzmoor::Common {

// One page item of the pagination row: six looks, one shown at a time, each with an optional label.
class GalleryPaginationItem : public engine::Component {
public:
    enum class ItemState { First = 0, Second = 1, Normal = 2, Selected = 3, SecondToLast = 4, Last = 5 };
    enum class TextType { None = 0, Numeric = 1, Title = 2 };

    TextType textType = TextType::Numeric;
    engine::Ref<engine::GameObject> first, second, normal, selected, secondToLast, last;
    engine::Ref<engine::ui::Text> txtFirst, txtSecond, textNormal, textSelected, txtSecondToLast, txtLast;
    ItemState itemState = ItemState::Selected;

    // Nothing when unchanged; else hides every look and shows the state's.
    void SetItemState(ItemState state);
    void SetText(const std::string& value);
};

}  // namespace Fizzmoor::Common
