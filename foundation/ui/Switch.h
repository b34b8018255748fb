#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reactive/ReactiveProperty.h"
#include "engine/ui/Button.h"

// An on/off switch: each click of its object's button negates `value`; `onObject` shows exactly
// while the value is true and `offObject` exactly while it is false, from start for as long as
// the switch lives. Owners read, write and subscribe to `value`.
class Switch : public engine::Component {
public:
    engine::ReactiveProperty<bool> value{false};
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::GameObject> onObject;
    engine::Ref<engine::GameObject> offObject;

    void OnStarted() override;
};
