#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

#include <vector>

namespace Fizzmoor::Common {

// A developer panel of toggles that switch scene objects on and off: one toggle per existing
// target (an empty slot for a missing one), made from toggleTemplate under the panel's first
// layout group and labelled with the target's name. The open button shows the panel and hides
// itself; the close button hides the panel.
class SceneObjectControl : public engine::Component {
public:
    engine::Prefab toggleTemplate;
    engine::Ref<engine::ui::Button> openButton;
    engine::Ref<engine::ui::Button> closeButton;
    engine::Ref<engine::GameObject> panel;
    std::vector<engine::Ref<engine::GameObject>> targets;
    std::vector<engine::Ref<engine::ui::Toggle>> toggles;

    // Refreshes every toggle from its target before showing.
    void SetPanelHidden(bool hidden);

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
