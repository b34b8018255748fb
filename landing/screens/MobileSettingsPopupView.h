#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace Fizzmoor::Common {

// The mobile part of the settings screen: its learn-more entry is hidden when the configuration
// hides every onboarding prompt.
class MobileSettingsPopupView : public engine::Component {
public:
    engine::Ref<engine::ui::Selectable> learnMoreButton;
    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
