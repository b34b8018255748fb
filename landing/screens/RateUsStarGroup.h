#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "landing/screens/RateUsStarToggle.h"

#include <array>
#include <cstdint>

namespace Fizzmoor::Common {

// The row of five stars: a tap on star i lights stars 0..i and reports the rating i + 1.
class RateUsStarGroup : public engine::Component {
public:
    std::array<engine::Ref<RateUsStarToggle>, 5> toggles;
    engine::Event<int> onRatingUpdate;
    int32_t rating = 0;

    void OnCreated() override;
    void ToggleValueChanged(int index);
};

}  // namespace Fizzmoor::Common
