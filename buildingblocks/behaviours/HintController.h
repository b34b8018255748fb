#pragma once

#include "foundation/localisation/LocalizedStringKey.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace Fizzmoor::Common {

// Shows a hint at its start (the localised text, or hintText without a reference) and removes
// its own object `duration` seconds of scaled time later ("DestroySelf"). Main thread.
class HintController : public engine::Component {
public:
    static constexpr const char* kDestroySelf = "DestroySelf";

    // Empty key: no reference.
    LocalizedStringKey::LocalizationStringEntry localizedHintText;
    std::string hintText;
    float duration = 3.0f;
    engine::Ref<engine::ui::Text> textField;
    engine::Ref<engine::GameObject> container;

    HintController();

    void DestroySelf();

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
