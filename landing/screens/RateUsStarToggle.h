#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

#include <cstdint>
#include <functional>

namespace Fizzmoor::Common {

// One star of the rating row: its filled picture is shown exactly while it is on; a click reports
// its index.
class RateUsStarToggle : public engine::Component {
public:
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::GameObject> toggleGraphic;
    std::function<void(int)> onClickStar;
    int32_t index = -1;
    bool isOn = false;

    void OnCreated() override;
    void SetActive(bool on);
    void Setup(int32_t value) { index = value; }
    void Redraw();
};

}  // namespace Fizzmoor::Common
